#pragma once
// Helpers of the narration tests: a private work folder per test, and small
// wave files written byte by byte.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "narration/CClipFile.h"
#include "narration/CWave.h"
#include "powerpoint/Animations.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "platform/process/Process.h"
#include "platform/base/ByteOrder.h"
#include "platform/testing/TestSupport.h"

namespace narrtest {

namespace fs = std::filesystem;

using platform::base::Put16;
using platform::base::Put32;

struct Chunk {
  std::string tag;
  std::string body;
};

// A RIFF/WAVE image of the chunks given, pad bytes after odd sizes.
inline std::string RiffImage(const std::vector<Chunk>& chunks) {
  std::string inner = "WAVE";
  for (const auto& c : chunks) {
    inner += c.tag;
    Put32(inner, uint32_t(c.body.size()));
    inner += c.body;
    if (c.body.size() & 1) inner.push_back('\0');
  }
  std::string s = "RIFF";
  Put32(s, uint32_t(inner.size()));
  return s + inner;
}

inline std::string FmtBody(int channels, int rate, int bits, size_t size = 16) {
  std::string b;
  Put16(b, 1);
  Put16(b, uint16_t(channels));
  Put32(b, uint32_t(rate));
  Put32(b, uint32_t(rate * channels * bits / 8));
  Put16(b, uint16_t(channels * bits / 8));
  Put16(b, uint16_t(bits));
  b.resize(size, '\0');
  return b;
}

// n 16-bit mono samples counting up from 1.
inline std::string Ramp16(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) Put16(s, uint16_t(i + 1));
  return s;
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}
inline std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline size_t CountFiles(const fs::path& dir, const std::string& prefix) {
  size_t n = 0;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// A fresh folder for the test, made the scratch folder of the clips.
class NarrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(FW_TEST_BINARY_DIR) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetClipScratchFolder(dir.string());
    SetWorkFolder(WidePathFromNative(dir.string()));
  }
  void TearDown() override { SetClipScratchFolder(""); }
  std::u16string W(const fs::path& p) const { return WidePathFromNative(p.string()); }
  // Deck.ppt here: the one-sound test deck emptied and given blank slides,
  // opened in the application with a window.
  std::shared_ptr<platform::powerpoint::Presentation> OpenBlankDeck(platform::powerpoint::Application& app,
                                                                    int slides) const {
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", dir / "Deck.ppt");
    fs::permissions(dir / "Deck.ppt", fs::perms::owner_read | fs::perms::owner_write);
    auto deck = app.Open(W(dir / "Deck.ppt"), false, true);
    while (!deck->Slides().empty()) deck->RemoveSlide(deck->Slides().back().get());
    for (int i = 1; i <= slides; ++i) deck->AddSlide(i, 12);
    return deck;
  }
  fs::path dir;
};

// A mono 16-bit 44.1 kHz wave of the length, not silent; the period (in
// frames) tells files apart.
inline void WriteTone(const fs::path& path, double seconds, int period = 50) {
  CWave wave;
  wave.SetFormat(1, 44100, 16);
  const size_t frames = size_t(std::lround(seconds * 44100));
  std::vector<uint8_t> bytes(frames * 2);
  for (size_t i = 0; i < frames; ++i) bytes[2 * i + 1] = (i / size_t(period)) % 2 ? 0x20 : 0xE0;
  wave.Attach(std::move(bytes), frames, false);
  wave.SaveToFile(WidePathFromNative(path.string()));
}

// What a tool (soxi, ffprobe) prints, or "\x01" when it cannot run or fails.
inline std::string Tool(std::vector<std::string> argv) {
  platform::process::Options options;
  options.output = platform::process::OutputMode::Capture;
  options.errors = platform::process::ErrorMode::Discard;
  auto r = platform::process::Run(argv, options, 60000);
  return r.started && r.exitCode == 0 ? r.output : std::string("\x01");
}

// An effect that starts on a click, of the length in seconds.
inline std::shared_ptr<platform::powerpoint::TimingEffect> Click(
    const std::shared_ptr<platform::powerpoint::Shape>& shape, double duration = 0.5) {
  auto e = std::make_shared<platform::powerpoint::TimingEffect>();
  e->shape = shape;
  e->trigger = 1;
  e->duration = duration;
  return e;
}

// Keeps the static texts of every dialog it answers (message boxes).
struct TextDriver : platform::ui::ScriptedDriver {
  platform::ui::UiStep NextStep(platform::ui::Dialog& d) override {
    for (const auto& c : d.Controls())
      if (c->Kind() == platform::ui::ControlKind::kStatic && !c->Text().empty()) texts.push_back(c->Text());
    return ScriptedDriver::NextStep(d);
  }
  bool Shown(const std::u16string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::vector<std::u16string> texts;
};

}  // namespace narrtest
