/*
 * Supplies random bytes and cancellable pauses, handing either to a test's function when one is
 * set. Both calls copy that function under one mutex and run it after unlocking, so a long wait,
 * or a function that sets a seam itself, does not hold up the other calls.
 */
#include "upload/UploadSeams.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace {

std::mutex g_seamMutex;
std::function<void(uint8_t*, size_t)> g_randomSource;
std::function<void(int)> g_wait;

void SystemRandomBytes(uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from done; another error leaves the rest to the fallbacks.
    const ssize_t n = getrandom(bytes + done, count - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (done == count) return;
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (urandom.read(reinterpret_cast<char*>(bytes + done), static_cast<std::streamsize>(count - done))) return;
  // A failed read leaves done unchanged, so this rewrites the whole unfilled remainder.
  std::random_device device;  // the last resort
  for (; done < count; ++done) bytes[done] = static_cast<uint8_t>(device());
}

}  // namespace

void FillRandomBytes(uint8_t* bytes, size_t count) {
  std::function<void(uint8_t*, size_t)> source;
  {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    source = g_randomSource;
  }
  if (source) {
    source(bytes, count);
  } else {
    SystemRandomBytes(bytes, count);
  }
}

void SetRandomSourceForTesting(std::function<void(uint8_t*, size_t)> source) {
  std::lock_guard<std::mutex> lock(g_seamMutex);
  g_randomSource = std::move(source);
}

void UploadWait(int ms, const std::atomic<bool>& cancel) {
  std::function<void(int)> wait;
  {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    wait = g_wait;
  }
  if (wait) {
    wait(ms);
    return;
  }
  // Short steps, so that Abort does not wait for the end of a pause.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // With ms = 120 the sleeps are about 50, 50 and 20.
  while (!cancel && std::chrono::steady_clock::now() < end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
  }
}

void SetUploadWaitForTesting(std::function<void(int)> wait) {
  std::lock_guard<std::mutex> lock(g_seamMutex);
  g_wait = std::move(wait);
}
