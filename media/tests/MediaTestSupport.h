#pragma once
// Helpers of the media import tests: a driver whose steps may look at the
// dialog before they answer, small picture and sound files written by the
// test, and a fixture with a settings home and a presentation open in the
// PowerPoint stand-in.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiDriver.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "platform/testing/TestSupport.h"

namespace mtest {

namespace fs = std::filesystem;
namespace pp = platform::powerpoint;
namespace ui = platform::ui;
using ui::UiStep;

inline std::u16string W(const fs::path& p) { return WidePathFromNative(p.string()); }

// Steps taken in order; the texts of message boxes are kept too.
class StepDriver : public uitest::ActDriver {
public:
  std::vector<std::u16string> messages;  // the texts of the message boxes, in order
  std::vector<std::u16string> captions;  // and their captions

protected:
  void Observe(ui::Dialog& d) override {
    if (d.Name() == u"DImportWizard") return;
    std::u16string text;
    for (const auto& c : d.Controls())
      if (c->Kind() == ui::ControlKind::kStatic && c->Text().size() > text.size()) text = c->Text();
    messages.push_back(text);
    captions.push_back(d.Text());
  }
};

// A PNG of the size, with its resolution at 72 pixels an inch, so that a
// pixel is a point.
inline void WritePicture(const fs::path& path, int width, int height) {
  platform::imaging::Image image(width, height, platform::imaging::PixelFormat::Rgb24);
  std::vector<uint8_t> png = platform::imaging::EncodePng(image);
  // pHYs after IHDR (8 bytes signature + 25 bytes IHDR chunk).
  std::vector<uint8_t> chunk = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
  for (int i = 0; i < 2; ++i)
    for (uint8_t b : {0x00, 0x00, 0x0B, 0x13}) chunk.push_back(b);  // 2835 per metre
  chunk.push_back(1);
  uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(uint8_t(crc >> s));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An uncompressed wave file: the data chunk of dataBytes bytes, the format
// giving byteRate bytes a second.
inline void WriteWave(const fs::path& path, uint32_t dataBytes, uint32_t byteRate) {
  std::string b;
  auto u32 = [&](uint32_t v) { platform::base::Put32(b, v); };
  auto u16 = [&](uint16_t v) { platform::base::Put16(b, v); };
  b += "RIFF";
  u32(36 + dataBytes);
  b += "WAVEfmt ";
  u32(16);
  u16(1), u16(2), u32(byteRate / 4), u32(byteRate), u16(4), u16(16);
  b += "data";
  u32(dataBytes);
  b.append(dataBytes, '\0');
  WriteBytes(path, b);
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

class MediaTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    auto d = std::make_unique<StepDriver>();
    driver = d.get();
    ui::SetDriver(std::move(d));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir =
        fs::path(FW_TEST_BINARY_DIR) / "media" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "files");
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
  }
  void TearDown() override {
    if (deck) app->Close(deck.get());
    deck.reset();
    ui::ResetTimers();
    UiTest::TearDown();
  }
  // A copy of a small deck as dir/Deck.ppt, open and active, holding the
  // given number of title-only slides titled "Title <n>".
  void NewDeck(int slides, double width = 720, double height = 540) {
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", dir / "Deck.ppt",
                  fs::copy_options::overwrite_existing);
    fs::permissions(dir / "Deck.ppt", fs::perms::owner_read | fs::perms::owner_write);
    deck = app->Open(W(dir / "Deck.ppt"), false, true);
    while (!deck->Slides().empty()) deck->RemoveSlide(deck->Slides().back().get());
    deck->slideWidth = width;
    deck->slideHeight = height;
    for (int i = 1; i <= slides; ++i) {
      auto s = deck->AddSlide(i, 11);
      for (const auto& shape : s->Shapes())
        if (shape->isTitle) shape->text = u"Title " + Utf8ToWide(std::to_string(i));
    }
  }
  // A copy of the first corpus deck that the stand-in opens and saves and
  // Apache POI reads, as dir/Deck.ppt, open and active; false (the test
  // failed) where none does. A test that calls it first says
  // FW_NEED_CORPUS_AND_TOOL(fw_test::PoiInstalled(), ...).
  bool OpenCorpusDeck() {
    std::vector<fs::path> decks;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fw_test::CorpusFolder(), ec))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    // Whether the stand-in opens and saves a copy of source as dir/Deck.ppt,
    // which then stays open.
    auto openAndSave = [this](const fs::path& source) {
      fs::copy_file(source, dir / "Deck.ppt", fs::copy_options::overwrite_existing);
      fs::permissions(dir / "Deck.ppt", fs::perms::owner_read | fs::perms::owner_write);
      try {
        deck = app->Open(W(dir / "Deck.ppt"), false, true);
      } catch (const platform::com::ComError&) {
        return false;
      }
      platform::com::ErrorInfo e;
      if (deck->Save(&e) == platform::com::S_OK && !deck->Slides().empty()) return true;
      app->Close(deck.get());
      deck.reset();
      return false;
    };
    // POI is asked of eight decks at a time, each eight in one Java start:
    // the first deck it reads is nearly always among the first eight.
    const std::string tool = std::string(FW_SOURCE_DIR) + "/powerpoint/tests/tools/PptTagCheck.java";
    for (size_t from = 0; from < decks.size(); from += 8) {
      std::vector<std::vector<std::string>> runs;
      for (size_t i = from; i < decks.size() && i < from + 8; ++i) runs.push_back({decks[i].string()});
      const std::vector<fw_test::JavaRun> poi = fw_test::PoiRuns({tool}, "PptTagCheck", runs);
      for (size_t k = 0; k < poi.size(); ++k) {
        if (poi[k].rc < 0) {
          ADD_FAILURE() << poi[k].output;  // the tool did not compile, or Java stopped
          return false;
        }
        if (poi[k].rc == 0 && openAndSave(decks[from + k])) return true;
      }
    }
    ADD_FAILURE() << "no corpus deck opens and saves";
    return false;
  }
  fs::path Assets() const { return dir / "Deck_assets"; }
  fs::path File(const std::string& name) const { return dir / "files" / name; }
  template <typename F>
  F Export(const char* name) {
    void* module = dlopen(FW_MEDIA_MODULE, RTLD_NOW);
    EXPECT_NE(module, nullptr) << dlerror();
    return module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
  }
  void RunImages() { Export<void (*)()>("StartImageImport")(); }
  void RunAudio() { Export<void (*)()>("StartAudioImport")(); }
  void ExpectDriverDone() {
    EXPECT_EQ(driver->Left(), 0u);
    for (const auto& p : driver->problems) ADD_FAILURE() << WideToUtf8(p);
    for (const auto& e : driver->Errors()) ADD_FAILURE() << WideToUtf8(e);
  }
  std::u16string SlideTag(int slide, const std::u16string& name) {
    return deck->Slides()[size_t(slide - 1)]->GetTags().Get(name);
  }

  StepDriver* driver = nullptr;
  fs::path dir;
  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
};

}  // namespace mtest
