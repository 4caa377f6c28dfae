// The narration's sound devices over the file back end: recorded blocks
// joined, the player's ranges, the editor's output thread and its engine,
// the input thread, and the peak levels.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "narration/CDuplexSoundEngine.h"
#include "narration/CSoundIn.h"
#include "narration/CSoundOut.h"
#include "narration/CWave.h"
#include "narration/CWavePlayer.h"
#include "narration/CWaveRecorder.h"
#include "narration/SoundDevices.h"
#include "narration/tests/NarrationTestSupport.h"
#include "platform/ui/Clock.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"

using namespace narrtest;
namespace ui = platform::ui;

namespace {

class SoundDeviceTest : public NarrationTest {
protected:
  void SetUp() override {
    NarrationTest::SetUp();
    setenv("FENWRIGHT_HOME", (dir / "settings").c_str(), 1);
    ResetSettingsCaches();
    ui::UseManualClock(true);
    driver = new ui::ScriptedDriver();
    scope = std::make_unique<ui::ScopedDriver>(std::unique_ptr<ui::UiDriver>(driver));
  }
  void TearDown() override {
    scope.reset();
    ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    NarrationTest::TearDown();
  }
  // The microphone plays n ramp samples (mono, 16 bits) at the rate.
  void Microphone(size_t n, int rate) {
    WriteBytes(dir / "mic.wav", RiffImage({{"fmt ", FmtBody(1, rate, 16)}, {"data", Ramp16(n)}}));
    WriteAddInSetting(u"AudioInput", W(dir / "mic.wav"));
  }
  void Speaker() { WriteAddInSetting(u"AudioOutput", W(dir / "out.wav")); }
  std::string Played() { return ReadBytes(dir / "out.wav").substr(44); }
  ui::ScriptedDriver* driver = nullptr;
  std::unique_ptr<ui::ScopedDriver> scope;
};

WaveFormat Mono16(int rate) {
  CWave w;
  w.SetFormat(1, rate, 16);
  return w.GetFormat();
}

TEST_F(SoundDeviceTest, RecorderJoinsTheBlocksAndLeavesThePauseOut) {
  Microphone(8000, 8000);
  CWaveRecorder recorder;
  recorder.SetFormat(Mono16(8000));
  ASSERT_TRUE(recorder.Open());
  ASSERT_TRUE(recorder.Start(4096));  // 2048 frames a buffer
  ui::AdvanceClock(500);
  ASSERT_TRUE(recorder.Pause());
  ui::AdvanceClock(300);
  ASSERT_TRUE(recorder.Resume());
  ui::AdvanceClock(200);
  ASSERT_TRUE(recorder.Close());
  EXPECT_GT(recorder.BlockCount(), 2u);
  const CWave wave = recorder.GetWave();
  ASSERT_EQ(wave.GetFrameCount(), 5600u);  // 700 ms at 8 kHz
  // The microphone's samples in order, nothing lost at the joins.
  const std::string expected = Ramp16(5600);
  EXPECT_EQ(std::memcmp(wave.GetData(), expected.data(), expected.size()), 0);
  EXPECT_EQ(PeakLevelLeft, 5600 / 128);
}

TEST_F(SoundDeviceTest, RecorderWithoutFramesGivesAnEmptySoundAndRefusesAMissingDevice) {
  Microphone(100, 8000);
  CWaveRecorder recorder;
  recorder.SetFormat(Mono16(8000));
  ASSERT_TRUE(recorder.Open());
  ASSERT_TRUE(recorder.Start(4096));
  ASSERT_TRUE(recorder.Close());  // both buffers come back with 0 bytes
  EXPECT_EQ(recorder.BlockCount(), 0u);
  const CWave empty = recorder.GetWave();
  EXPECT_EQ(empty.GetFormat().formatTag, 1);
  EXPECT_EQ(empty.GetFormat().channels, 0);
  EXPECT_EQ(empty.GetFrameCount(), 0u);

  WriteAddInSetting(u"AudioInput", W(dir / "none.wav"));
  CWaveRecorder missing;
  missing.SetFormat(Mono16(8000));
  EXPECT_FALSE(missing.Open());
  CWaveRecorder otherId;
  otherId.SetDevice(3);
  otherId.SetFormat(Mono16(8000));
  EXPECT_FALSE(otherId.Open());
}

TEST_F(SoundDeviceTest, PlayerPlaysTheWholeSoundOrARangeAndRefusesAnEndBeforeTheStart) {
  Speaker();
  CWave sound;
  sound.SetFormat(1, 8000, 16);
  const std::string ramp = Ramp16(40000);  // 80000 bytes, 5 s: eight chunks
  sound.Attach(std::vector<uint8_t>(ramp.begin(), ramp.end()), 40000, false);
  {
    CWavePlayer player;
    player.SetWave(sound);
    ASSERT_TRUE(player.Open());
    EXPECT_FALSE(player.Play(600, 500));
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(player.Play(0, -1));
    EXPECT_TRUE(player.IsPlaying());
    ui::AdvanceClock(4000);
    EXPECT_TRUE(player.IsPlaying());
    ui::AdvanceClock(1100);
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(player.Stop());
  }
  EXPECT_EQ(Played(), ramp);
  {
    CWavePlayer player;
    player.SetWave(sound);
    ASSERT_TRUE(player.Open());
    ASSERT_TRUE(player.Play(250, 500));  // bytes 20000 .. 40000
    ui::AdvanceClock(3000);
    ASSERT_TRUE(player.Stop());
  }
  EXPECT_EQ(Played(), ramp.substr(20000, 20000));
}

TEST_F(SoundDeviceTest, OutputBuffersGrowAboveHalfCdRate) {
  WriteAddInSetting(u"AudioOutput", u"null");
  struct Source {
    static void Fill(CSoundBuffer* b, void*) { b->SetSize(b->Capacity()); }
  };
  int user = 0;
  for (auto [rate, frames] : {std::pair{22050, 1000u}, std::pair{22051, 3000u}, std::pair{44100, 3000u}}) {
    CSoundOut out;
    out.SetCallbacks(&Source::Fill, nullptr, &user);
    const WaveFormat f = Mono16(rate);
    ASSERT_TRUE(out.start(&f));
    EXPECT_EQ(out.GetSamplesPerBuffer(), frames) << rate;
    EXPECT_EQ(out.GetQueuedBytes(), int64_t(4 * frames * 2));
    out.stop();
  }
  CSoundOut refuses;
  EXPECT_FALSE(refuses.start(nullptr));  // no callbacks
}

TEST_F(SoundDeviceTest, EngineRangeStopsAtTheFirstRefillPastTheEnd) {
  Speaker();
  const std::string ramp = Ramp16(44100);  // 2 s at 22050 Hz
  WriteBytes(dir / "s.wav", RiffImage({{"fmt ", FmtBody(1, 22050, 16)}, {"data", ramp}}));
  CWaveFile sound(W(dir / "s.wav"), true);
  ASSERT_EQ(sound.GetError(), 0);
  {
    CDuplexSoundEngine engine;
    ASSERT_TRUE(engine.Play(&sound, 0.0, 0.25));  // the end byte is 22050
    EXPECT_TRUE(engine.IsBusy());
    for (int i = 0; i < 200 && engine.IsBusy(); ++i) {
      ui::AdvanceClock(10);
      engine.Output().WaitIdle();
    }
    EXPECT_FALSE(engine.IsBusy());
    EXPECT_FALSE(engine.HasStream());
    EXPECT_FALSE(engine.Play(nullptr, 0, 1));
  }
  // Buffers of 2000 bytes: the one queued when the counter stood at 22000
  // is the last, and it is heard to its end.
  EXPECT_EQ(Played(), ramp.substr(0, 24000));
}

// The output thread closes and drops its device when the last buffer comes
// back, while the clock thread goes on ticking and may still be handing
// buffers back: sound after sound, each with its one end notice.
TEST_F(SoundDeviceTest, OutputThreadDropsItsDeviceWhileTheClockTicks) {
  WriteAddInSetting(u"AudioOutput", u"null");
  struct Source {
    std::atomic<int> ends{0};
    // Nothing after the first buffers: they play out and the device closes.
    static void Fill(CSoundBuffer* b, void*) { b->SetSize(0); }
    static void End(void* user) { ++static_cast<Source*>(user)->ends; }
  };
  Source source;
  CSoundOut out;
  out.SetCallbacks(&Source::Fill, &Source::End, &source);
  const WaveFormat f = Mono16(8000);
  for (int cycle = 0; cycle < 500; ++cycle) {
    ASSERT_TRUE(out.start(&f)) << cycle;
    // The first tick plays the buffers; the rest meet the thread closing.
    for (int i = 0; i < 5; ++i) ui::AdvanceClock(10);
    out.WaitIdle();
    ASSERT_FALSE(out.IsBusy()) << cycle;
    ASSERT_EQ(source.ends, cycle + 1);
  }
}

TEST_F(SoundDeviceTest, InputThreadHandsBuffersToItsCallbackAndStopsQuietly) {
  Microphone(100000, 8000);
  struct Sink {
    static void Take(CSoundBuffer* b, void* user) { *static_cast<size_t*>(user) += b->Size(); }
  };
  size_t got = 0;
  CSoundIn in;
  in.SetCallback(&Sink::Take, &got);
  const WaveFormat f = Mono16(8000);
  ASSERT_TRUE(in.Start(&f));
  EXPECT_FALSE(in.Start(&f));      // already recording
  for (int i = 0; i < 100; ++i) {  // time passes as the thread works
    ui::AdvanceClock(10);
    in.WaitIdle();
  }
  EXPECT_EQ(got, 16000u);  // 8 buffers of 1000 frames
  in.Stop();
  EXPECT_EQ(in.QueuedBuffers(), 0);
  EXPECT_TRUE(driver->Opened().empty());  // no warning box
}

TEST(PeakLevels, SilenceFullScaleChannelsAndTheLastStretch) {
  std::vector<uint8_t> silence8(3000, 0x80);
  MeasurePeakLevels(silence8.data(), 3000, 1, 1);
  EXPECT_EQ(PeakLevelLeft, 0);
  EXPECT_EQ(PeakLevelRight, 0);

  std::vector<int16_t> full(2000, 32767);
  MeasurePeakLevels(full.data(), 2000, 2, 1);
  EXPECT_EQ(PeakLevelLeft, 255);

  // Stereo: left loud, right at a quarter.
  std::vector<int16_t> stereo;
  for (int i = 0; i < 400; ++i) stereo.insert(stereo.end(), {int16_t(12800), int16_t(3200)});
  MeasurePeakLevels(stereo.data(), 400, 2, 2);
  EXPECT_EQ(PeakLevelLeft, 100);
  EXPECT_EQ(PeakLevelRight, 25);

  // 1500 values: the levels are those of the last 500.
  std::vector<int16_t> fading(1500, 0);
  std::fill(fading.begin(), fading.begin() + 1000, int16_t(25600));
  std::fill(fading.begin() + 1000, fading.end(), int16_t(1280));
  MeasurePeakLevels(fading.data(), 1500, 2, 1);
  EXPECT_EQ(PeakLevelLeft, 10);

  PeakLevelLeft = 7;
  MeasurePeakLevels(full.data(), 0, 2, 1);
  EXPECT_EQ(PeakLevelLeft, 7);  // no samples: nothing changes
}

}  // namespace
