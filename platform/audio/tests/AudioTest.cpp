/*
 * Runs wave devices and mixers through their public interface, checking buffers, bytes and result
 * codes. The fixture puts the ui clock under manual control, so file and null devices move data
 * when a test advances it, and frame counts follow from the milliseconds passed. Done callbacks
 * arrive on another thread and are gathered under a mutex. One test closes devices from a further
 * thread while buffers are coming back. The test that uses a real sound card waits in real time
 * and is skipped where the card cannot be queried for both directions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/base/ByteOrder.h"
#include "platform/ui/Clock.h"

using platform::base::Le16;
using platform::base::Put16;
using platform::base::Put32;

using namespace platform::audio;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// Samples are 16-bit and interleaved by channel; for an 8-bit format the high byte is kept and
// shifted to unsigned, so 2000 becomes 7 + 128 = 135. The header takes 44 bytes, and its RIFF size
// is the data size plus 36: 300 16-bit samples give 600 and 636.
std::vector<uint8_t> WavBytes(const WaveFormat& f, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  const uint32_t data = uint32_t(samples.size() * (f.bitsPerSample / 8));
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36 + data);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, f.channels);
  Put32(out, f.samplesPerSec);
  Put32(out, f.AvgBytesPerSec());
  Put16(out, f.BlockAlign());
  Put16(out, f.bitsPerSample);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data);
  for (int16_t s : samples) {
    if (f.bitsPerSample == 8)
      out.push_back(uint8_t((s >> 8) + 128));
    else
      Put16(out, uint16_t(s));
  }
  return out;
}

class AudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui::UseManualClock(true);
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("fw-audio-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ui::UseManualClock(false);
    fs::remove_all(dir_);
    // Mixer lines and levels belong to the process, so a test that changed them would otherwise
    // leak into the next one.
    SetFileMixerLines(DefaultFileMixerLines());
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string p = (dir_ / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  fs::path dir_;
};

// Collects what comes back from a device, with the thread it came on.
struct Returned {
  std::mutex m;
  std::vector<std::pair<WaveBuffer*, uint32_t>> buffers;
  std::vector<std::thread::id> threads;
  void operator()(WaveBuffer* b) {
    std::lock_guard<std::mutex> hold(m);
    // The byte count is copied at the moment of return, so later use of the header does not alter
    // the record.
    buffers.push_back({b, b->bytesDone});
    threads.push_back(std::this_thread::get_id());
  }
};

TEST_F(AudioTest, FileInputDeliversTheFileAtTheClocksPaceOnTheDeviceThread) {
  WaveFormat f;
  // At 1000 frames a second one millisecond is one frame, and sample i holds i * 10, so a value
  // tells which frame it came from.
  f.samplesPerSec = 1000;
  std::vector<int16_t> samples(300);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 10);
  const std::string path = Write("in.wav", WavBytes(f, samples));
  ASSERT_EQ(QueryWaveIn(path, f), kOk);
  EXPECT_EQ(QueryWaveIn((dir_ / "missing.wav").string(), f), kBadDeviceId);

  Returned got;
  std::unique_ptr<WaveIn> in;
  // The lambda refers to the collector rather than copying it: a mutex cannot be copied, and the
  // test reads this very object.
  ASSERT_EQ(OpenWaveIn(
                path, f, [&](WaveBuffer* b) { got(b); }, in),
            kOk);
  std::vector<uint8_t> a(200), b(200);  // 100 frames each
  WaveBuffer ha{a.data(), 200}, hb{b.data(), 200};
  ASSERT_EQ(in->AddBuffer(&ha), kUnprepared);
  in->Prepare(&ha);
  in->Prepare(&hb);
  ASSERT_EQ(in->AddBuffer(&ha), kOk);
  ASSERT_EQ(in->AddBuffer(&hb), kOk);
  ASSERT_EQ(in->Start(), kOk);
  ui::AdvanceClock(90);
  EXPECT_TRUE(got.buffers.empty());  // 90 frames: the first buffer is not full yet
  // The clock now stands at 110 ms: 100 frames fill the first buffer and 10 go into the second,
  // which Stop later returns with 20 bytes.
  ui::AdvanceClock(20);
  ASSERT_EQ(got.buffers.size(), 1u);
  EXPECT_EQ(got.buffers[0].first, &ha);
  EXPECT_EQ(got.buffers[0].second, 200u);
  EXPECT_NE(got.threads[0], std::this_thread::get_id());
  EXPECT_TRUE(ha.flags & kBufferDone);
  int16_t first, last;
  std::memcpy(&first, a.data(), 2);
  // Bytes 198 and 199 hold frame 99, whose sample is 990.
  std::memcpy(&last, a.data() + 198, 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 990);
  // Stopping returns the partly filled buffer with what it holds.
  ASSERT_EQ(in->Stop(), kOk);
  ASSERT_EQ(got.buffers.size(), 2u);
  EXPECT_EQ(got.buffers[1].second, 20u);
  EXPECT_EQ(in->Unprepare(&ha), kOk);
  EXPECT_EQ(in->Close(), kOk);
}

// The file has twice the device's rate, so output frame k takes source frame 2k and 100 source
// frames last for 50. Left 1000 and right 3000 average to 2000, stored in 8 bits as 135.
TEST_F(AudioTest, FileInputConvertsToTheOpenedFormatAndResetReturnsEveryBuffer) {
  WaveFormat file;
  file.channels = 2;
  file.samplesPerSec = 2000;
  file.bitsPerSample = 16;
  std::vector<int16_t> samples;
  for (int i = 0; i < 100; ++i) {
    samples.push_back(int16_t(1000));
    samples.push_back(int16_t(3000));
  }
  const std::string path = Write("stereo.wav", WavBytes(file, samples));
  WaveFormat mono8;
  mono8.channels = 1;
  mono8.bitsPerSample = 8;
  mono8.samplesPerSec = 1000;
  Returned got;
  std::unique_ptr<WaveIn> in;
  ASSERT_EQ(OpenWaveIn(
                path, mono8, [&](WaveBuffer* b) { got(b); }, in),
            kOk);
  // At one byte a frame the first buffer fills after 10 ms; the second takes the other 190 of 200
  // frames and is still queued when Close is tried, which is why Close is refused until Reset.
  std::vector<uint8_t> a(10), b(500);
  WaveBuffer ha{a.data(), 10}, hb{b.data(), 500};
  in->Prepare(&ha);
  in->Prepare(&hb);
  in->AddBuffer(&ha);
  in->AddBuffer(&hb);
  in->Start();
  ui::AdvanceClock(200);  // 200 frames: 50 from the file (100 source frames), then silence
  EXPECT_EQ(in->Close(), kStillPlaying);
  ASSERT_EQ(in->Reset(), kOk);
  ASSERT_EQ(got.buffers.size(), 2u);
  EXPECT_EQ(a[0], uint8_t((2000 >> 8) + 128));  // the mean of both channels
  EXPECT_EQ(got.buffers[1].second, 190u);
  // Index 39 here is output frame 49, the last one the file supplies; index 100 is frame 110, well
  // past its end.
  EXPECT_EQ(b[39], uint8_t((2000 >> 8) + 128));
  EXPECT_EQ(b[100], 0x80);  // 8-bit silence after the file's end
  EXPECT_EQ(in->Close(), kOk);
}

TEST_F(AudioTest, FileOutputWritesWhatItPlaysAndNullDropsIt) {
  WaveFormat f;
  f.samplesPerSec = 8000;
  const std::string path = (dir_ / "out.wav").string();
  Returned got;
  std::unique_ptr<WaveOut> out;
  ASSERT_EQ(OpenWaveOut(
                path, f, [&](WaveBuffer* b) { got(b); }, out),
            kOk);
  std::vector<uint8_t> a(1600, 0x11), b(1600, 0x22);  // 50 ms each
  WaveBuffer ha{a.data(), 1600}, hb{b.data(), 1600};
  out->Prepare(&ha);
  out->Prepare(&hb);
  out->Write(&ha);
  out->Write(&hb);
  // At 8000 two-byte frames a second, 16 bytes go out per millisecond. These 150 ms move 2400
  // bytes: all of the first buffer and half of the second.
  ui::AdvanceClock(150);
  ASSERT_EQ(got.buffers.size(), 1u);
  EXPECT_EQ(out->Unprepare(&hb), kStillPlaying);
  out->Pause();
  ui::AdvanceClock(500);
  EXPECT_EQ(got.buffers.size(), 1u);  // paused: nothing moves
  out->Restart();
  // The missing 800 bytes need just 50 ms, so the 500 ms spent paused neither played anything nor
  // left a backlog.
  ui::AdvanceClock(50);
  ASSERT_EQ(got.buffers.size(), 2u);
  // The sizes in the wave header are rewritten when the sink finishes, so the file is read back
  // after closing.
  EXPECT_EQ(out->Close(), kOk);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 44u + 3200u);
  // Two bytes of the four-byte data size are enough to compare, as 3200 fits in 16 bits.
  EXPECT_EQ(Le16(&bytes[40]), 3200);
  EXPECT_EQ(bytes[44], 0x11);
  EXPECT_EQ(bytes[44 + 1600], 0x22);

  std::unique_ptr<WaveOut> null;
  ASSERT_EQ(OpenWaveOut("null", f, nullptr, null), kOk);
  null->Prepare(&ha);
  null->Write(&ha);
  ui::AdvanceClock(100);
  EXPECT_TRUE(ha.flags & kBufferDone);
  EXPECT_EQ(null->Close(), kOk);
}

TEST_F(AudioTest, ResetReturnsUnplayedOutputAndRefusedFormats) {
  WaveFormat f;
  Returned got;
  std::unique_ptr<WaveOut> out;
  ASSERT_EQ(OpenWaveOut(
                "null", f, [&](WaveBuffer* b) { got(b); }, out),
            kOk);
  // Far more data than 10 ms can play, so the buffer is still unfinished when Reset has to hand it
  // back.
  std::vector<uint8_t> a(88200);
  WaveBuffer ha{a.data(), 88200};
  out->Prepare(&ha);
  out->Write(&ha);
  ui::AdvanceClock(10);
  EXPECT_TRUE(got.buffers.empty());
  out->Reset();
  ASSERT_EQ(got.buffers.size(), 1u);
  EXPECT_TRUE(ha.flags & kBufferDone);

  WaveFormat bad;
  // The null device has no file that could be at fault, so the refusal comes from the sample size
  // alone.
  bad.bitsPerSample = 24;
  std::unique_ptr<WaveIn> in;
  EXPECT_EQ(QueryWaveIn("null", bad), kBadFormat);
  EXPECT_EQ(OpenWaveIn("null", bad, nullptr, in), kBadFormat);
  // A file that is not a wave file is no device.
  const std::string junk = Write("junk.wav", {'R', 'I', 'F', 'F', 0, 0});
  // Six bytes are fewer than the 12 of a RIFF/WAVE head. The file does open, so the result is
  // kBadFormat and not the kBadDeviceId of a missing path.
  EXPECT_EQ(OpenWaveIn(junk, f, nullptr, in), kBadFormat);
}

// A thread that closes a device when asked, as the thread owning a device
// does when a buffer it waited for comes back. Asking never waits for the
// closing: done callbacks ask.
class Closer {
public:
  explicit Closer(std::function<void()> close)
      : thread_([this, close] {
          std::unique_lock<std::mutex> hold(m_);
          cv_.wait(hold, [&] { return asked_; });
          // The lock is dropped while closing: callbacks still being delivered call Ask, which
          // needs this mutex, and closing waits for that delivery. Holding it would leave the two
          // threads waiting for each other.
          hold.unlock();
          close();
          hold.lock();
          closed_ = true;
          cv_.notify_all();
        }) {}
  ~Closer() {
    // Without asking first, the join would wait forever for a thread nobody had woken. The close
    // function therefore also runs when a test ends early.
    Ask();
    thread_.join();
  }
  void Ask() {
    {
      std::lock_guard<std::mutex> hold(m_);
      asked_ = true;
    }
    cv_.notify_all();
  }
  bool Asked() {
    std::lock_guard<std::mutex> hold(m_);
    return asked_;
  }
  bool WaitClosed() {
    std::unique_lock<std::mutex> hold(m_);
    // After 30 seconds without a close this gives false, which lets the caller report a failure.
    return cv_.wait_for(hold, std::chrono::seconds(30), [&] { return closed_; });
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool asked_ = false;
  bool closed_ = false;
  // Declared last, so the mutex, condition and flags it uses are built before the thread starts.
  std::thread thread_;
};

// The first buffer back has another thread reset, close and destroy the
// device while the clock thread is still handing back the rest of what one
// tick finished (many one-byte buffers): the device goes only after that
// delivery, every buffer comes back once, and nothing touches the device
// after it is gone. Cycles, since the threads meet differently each time.
TEST_F(AudioTest, DeviceGoesOnAnotherThreadWhileTheClockHandsBuffersBack) {
  WaveFormat f;
  f.samplesPerSec = 192000;
  f.bitsPerSample = 8;  // a 10 ms tick moves 1920 bytes
  // More buffers than the 1920 bytes of one tick, so 80 are still queued after the first tick and
  // come back through a later tick or Reset.
  constexpr int kBuffers = 2000;
  for (const bool output : {true, false}) {
    for (int cycle = 0; cycle < 40; ++cycle) {
      SCOPED_TRACE(std::string(output ? "output" : "input") + " cycle " + std::to_string(cycle));
      std::vector<uint8_t> bytes(kBuffers);
      std::vector<WaveBuffer> headers(kBuffers);
      std::vector<int> returns(kBuffers);  // written on the device thread only
      std::unique_ptr<WaveOut> out;
      std::unique_ptr<WaveIn> in;
      // Declared after the devices and buffers, so it is destroyed, and its thread joined, before
      // they are. It looks at the pointers when it runs, not when it is made; if opening failed,
      // both are null and it returns.
      Closer closer([&] {
        WaveDevice* device = output ? static_cast<WaveDevice*>(out.get()) : in.get();
        if (!device) return;
        EXPECT_EQ(device->Reset(), kOk);
        EXPECT_EQ(device->Close(), kOk);
        out.reset();
        in.reset();
      });
      auto done = [&](WaveBuffer* b) {
        // The headers lie side by side in one vector that is not resized, so the pointer's
        // distance from the start is the buffer's number.
        ++returns[b - headers.data()];
        closer.Ask();
      };
      ASSERT_EQ(output ? OpenWaveOut("null", f, done, out) : OpenWaveIn("null", f, done, in), kOk);
      for (int i = 0; i < kBuffers; ++i) {
        headers[i].data = &bytes[i];
        headers[i].length = 1;
        if (output) {
          out->Prepare(&headers[i]);
          ASSERT_EQ(out->Write(&headers[i]), kOk);
        } else {
          in->Prepare(&headers[i]);
          ASSERT_EQ(in->AddBuffer(&headers[i]), kOk);
        }
      }
      // Output begins with the buffers written, while input needs an explicit start.
      if (!output) {
        ASSERT_EQ(in->Start(), kOk);
      }
      // Ticking ends once a callback has asked for the close; the limit of ten keeps a device that
      // returns nothing from looping forever.
      for (int tick = 0; tick < 10 && !closer.Asked(); ++tick) ui::AdvanceClock(10);
      ASSERT_TRUE(closer.WaitClosed());
      EXPECT_FALSE(out || in);
      int once = 0;
      // Counts buffers that came back exactly once and carry the done flag, so a lost or doubled
      // return makes the total fall short.
      for (int i = 0; i < kBuffers; ++i) once += returns[i] == 1 && (headers[i].flags & kBufferDone);
      EXPECT_EQ(once, kBuffers);
    }
  }
}

TEST_F(AudioTest, AlsaDeviceThatDoesNotExistFailsToOpen) {
  // In ALSA's naming this is device 0 of card 99, which the test relies on no machine having.
  SetAlsaDeviceName("hw:99,0");
  WaveFormat f;
  std::unique_ptr<WaveIn> in;
  std::unique_ptr<WaveOut> out;
  std::unique_ptr<Mixer> mixer;
  EXPECT_NE(QueryWaveIn("default", f), kOk);
  EXPECT_NE(OpenWaveIn("default", f, nullptr, in), kOk);
  EXPECT_NE(OpenWaveOut("default", f, nullptr, out), kOk);
  EXPECT_EQ(WaveInName("default"), "");
  EXPECT_NE(OpenMixer("default", "default", nullptr, mixer), kOk);
  SetAlsaDeviceName("");
}

TEST_F(AudioTest, AlsaCardRecordsAndPlaysWhereThereIsOne) {
  WaveFormat f;
  if (QueryWaveIn("default", f) != kOk || QueryWaveOut("default", f) != kOk)
    GTEST_SKIP() << "no sound card: this machine has none (CI machines have none), so the ALSA back end "
                    "is not exercised here";
  Returned got;
  std::unique_ptr<WaveIn> in;
  ASSERT_EQ(OpenWaveIn(
                "default", f, [&](WaveBuffer* b) { got(b); }, in),
            kOk);
  std::vector<uint8_t> a(4410);  // 50 ms
  WaveBuffer ha{a.data(), uint32_t(a.size())};
  in->Prepare(&ha);
  in->AddBuffer(&ha);
  ASSERT_EQ(in->Start(), kOk);
  // The card runs in real time, not on the manual clock, so the test polls the flag for up to 200
  // * 10 ms, about two seconds.
  for (int i = 0; i < 200 && !(ha.flags & kBufferDone); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  in->Reset();
  EXPECT_TRUE(ha.flags & kBufferDone);
  EXPECT_EQ(in->Close(), kOk);
  std::unique_ptr<WaveOut> out;
  ASSERT_EQ(OpenWaveOut(
                "default", f, [&](WaveBuffer* b) { got(b); }, out),
            kOk);
  std::vector<uint8_t> silence(4410);
  WaveBuffer hs{silence.data(), uint32_t(silence.size())};
  out->Prepare(&hs);
  out->Write(&hs);
  for (int i = 0; i < 200 && !(hs.flags & kBufferDone); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  out->Reset();
  EXPECT_TRUE(hs.flags & kBufferDone);
  EXPECT_EQ(out->Close(), kOk);
}

TEST_F(AudioTest, FileMixerKeepsLevelsAndTellsEveryOpenMixer) {
  std::atomic<int> heardA{0}, heardB{0};
  std::unique_ptr<Mixer> a, b;
  ASSERT_EQ(OpenMixer(
                "null", "null", [&](uint32_t) { ++heardA; }, a),
            kOk);
  // A different device name, yet both mixers work on the same process-wide lines, which the checks
  // through b depend on.
  ASSERT_EQ(OpenMixer(
                "in.wav", "null", [&](uint32_t) { ++heardB; }, b),
            kOk);
  ASSERT_EQ(a->DestinationCount(), 2u);
  MixerLine wavein, mic;
  // Destinations count from 0 in line order: the speakers, then wave-in, whose one source is the
  // microphone.
  ASSERT_EQ(a->LineByDestination(1, wavein), kOk);
  EXPECT_EQ(wavein.componentType, kLineDstWaveIn);
  ASSERT_EQ(wavein.connections, 1u);
  ASSERT_EQ(a->LineBySource(1, 0, mic), kOk);
  EXPECT_EQ(mic.componentType, kLineSrcMicrophone);
  MixerControl c;
  ASSERT_EQ(a->ControlByType(mic.lineId, kControlVolume, c), kOk);
  EXPECT_EQ(c.type & kControlClassMask, kControlClassFader);
  EXPECT_EQ(a->SetValues(c.controlId, {70000}), kOk);  // kept inside the bounds
  std::vector<uint32_t> v;
  // The level set through a is read through b. The empty vector asks for the line's own channel
  // count, one here, and 70000 has been cut to the upper bound 65535.
  ASSERT_EQ(b->GetValues(c.controlId, v), kOk);
  EXPECT_EQ(v, std::vector<uint32_t>{65535});
  // The callbacks have run by the time SetValues returns, so the counts can be checked at once;
  // the mixer that made the change hears it too.
  EXPECT_EQ(heardA, 1);
  EXPECT_EQ(heardB, 1);
  // An empty list is kept as set, without the defaults coming back, so there is no mixer left to
  // open.
  SetFileMixerLines({});
  std::unique_ptr<Mixer> none;
  EXPECT_EQ(OpenMixer("null", "null", nullptr, none), kBadDeviceId);
}

}  // namespace
