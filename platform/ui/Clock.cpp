#include "platform/ui/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
struct Timer {
  Window* window = nullptr;  // null for a free timer
  int id = 0;
  int64_t periodMs = 0;
  int64_t due = 0;
  // Shared, so that a firing keeps the callback when the timer goes meanwhile.
  std::shared_ptr<const std::function<void()>> callback;
  uint64_t serial = 0;  // ties are fired in the order the timers were set
};

// Any thread may set and kill timers while another fires them: the list and
// its counters change under g_mutex only, and a timer's handler runs with the
// lock released, so that it may set, kill and fire timers itself.
std::mutex g_mutex;
std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manualNow{0};
std::list<Timer> g_timers;
uint64_t g_serial = 0;
int g_nextFreeId = 1;

int64_t SystemNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The list helpers below run with g_mutex held.
std::list<Timer>::iterator Find(const Window* w, int id) {
  return std::find_if(g_timers.begin(), g_timers.end(),
                      [&](const Timer& t) { return t.window == w && t.id == id; });
}

std::list<Timer>::iterator EarliestDue(int64_t limit) {
  auto best = g_timers.end();
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    if (it->due > limit) continue;
    if (best == g_timers.end() || it->due < best->due || (it->due == best->due && it->serial < best->serial))
      best = it;
  }
  return best;
}

// What a timer that fell due calls once the lock is released.
struct Firing {
  Window* window = nullptr;
  int id = 0;
  std::shared_ptr<const std::function<void()>> callback;
  void Run() const {
    if (window)
      window->OnTimer(id);
    else if (callback && *callback)
      (*callback)();
  }
};

// Reschedules a timer that fell due before its handler runs, so that the
// handler may kill or restart it. The list entry is not used afterwards: the
// timer may be gone by the time the handler runs. A free timer killed on
// another thread meanwhile still runs this one call; its owner sees to it
// that such a late call does nothing (window timers belong to the ui thread).
Firing Take(std::list<Timer>::iterator it) {
  it->due += std::max<int64_t>(it->periodMs, 1);
  it->serial = ++g_serial;
  return Firing{it->window, it->id, it->callback};
}
}  // namespace

int64_t NowMs() { return g_manual ? g_manualNow.load() : SystemNow(); }

void UseManualClock(bool manual) {
  g_manual = manual;
  g_manualNow = 0;
  ResetTimers();
}

bool IsManualClock() { return g_manual; }

void AdvanceClock(int64_t ms) {
  if (ms < 0) return;
  if (!g_manual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    FireDueTimers();
    return;
  }
  std::unique_lock<std::mutex> hold(g_mutex);
  const int64_t target = g_manualNow + ms;
  while (true) {
    auto it = EarliestDue(target);
    if (it == g_timers.end()) break;
    g_manualNow = std::max(g_manualNow.load(), it->due);
    const Firing firing = Take(it);
    hold.unlock();
    firing.Run();
    hold.lock();
  }
  g_manualNow = target;
}

int FireDueTimers() {
  int fired = 0;
  const int64_t now = NowMs();
  // A timer fires at most once per call, as a message loop coalesces ticks.
  std::vector<std::pair<const Window*, int>> done;
  std::unique_lock<std::mutex> hold(g_mutex);
  while (true) {
    auto it = EarliestDue(now);
    if (it == g_timers.end()) break;
    std::pair<const Window*, int> key(it->window, it->id);
    if (std::find(done.begin(), done.end(), key) != done.end()) {
      it->due = now + std::max<int64_t>(it->periodMs, 1);
      continue;
    }
    done.push_back(key);
    const Firing firing = Take(it);
    hold.unlock();
    firing.Run();
    hold.lock();
    ++fired;
  }
  return fired;
}

int64_t MsUntilNextTimer() {
  std::lock_guard<std::mutex> hold(g_mutex);
  if (g_timers.empty()) return -1;
  int64_t next = g_timers.front().due;
  for (const Timer& t : g_timers) next = std::min(next, t.due);
  return std::max<int64_t>(next - NowMs(), 0);
}

void SetWindowTimer(Window* window, int id, int periodMs) {
  std::lock_guard<std::mutex> hold(g_mutex);
  auto it = Find(window, id);
  if (it == g_timers.end()) it = g_timers.insert(g_timers.end(), Timer{});
  it->window = window;
  it->id = id;
  it->periodMs = std::max(periodMs, 0);
  it->due = NowMs() + it->periodMs;
  it->serial = ++g_serial;
}

bool KillWindowTimer(Window* window, int id) {
  std::list<Timer> gone;  // the callback goes after the lock is released
  std::lock_guard<std::mutex> hold(g_mutex);
  auto it = Find(window, id);
  if (it == g_timers.end()) return false;
  gone.splice(gone.end(), g_timers, it);
  return true;
}

void KillWindowTimers(Window* window) {
  if (!window) return;
  std::lock_guard<std::mutex> hold(g_mutex);
  g_timers.remove_if([&](const Timer& t) { return t.window == window; });
}

bool HasWindowTimer(const Window* window, int id) {
  std::lock_guard<std::mutex> hold(g_mutex);
  return Find(window, id) != g_timers.end();
}

int SetFreeTimer(int periodMs, std::function<void()> callback) {
  Timer t;
  t.periodMs = std::max(periodMs, 0);
  t.callback = std::make_shared<const std::function<void()>>(std::move(callback));
  std::lock_guard<std::mutex> hold(g_mutex);
  const int id = g_nextFreeId++;
  t.id = id;
  t.due = NowMs() + t.periodMs;
  t.serial = ++g_serial;
  g_timers.push_back(std::move(t));
  return id;
}

bool KillFreeTimer(int id) { return KillWindowTimer(nullptr, id); }

void ResetTimers() {
  std::list<Timer> gone;  // the callbacks go after the lock is released
  std::lock_guard<std::mutex> hold(g_mutex);
  gone.swap(g_timers);
}

}  // namespace platform::ui
