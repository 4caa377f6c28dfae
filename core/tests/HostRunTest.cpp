// The whole start-up as PowerPoint runs it: the host program loads the
// add-in loader, which loads the core by file name from the installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/powerpoint/PowerPoint.h"
#include "platform/process/Process.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class HostRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("FENWRIGHT_HOME", (home_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "user").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home_ / "common").c_str(), 1);
    WriteAddInSetting(u"InstallPath", u"" FW_TEST_TREE);
    ResetSettingsCaches();
  }
  void WriteConfig() {
    fs::path f = home_ / "user/Vandrelite/Fenwright/4.0/config.xml";
    fs::create_directories(f.parent_path());
    std::ofstream(f) << "<xml>\n\t<serverIP>localhost</serverIP>\n</xml>\n";
  }
  std::vector<std::string> RunHost(const std::string& deck, const std::string& actions) {
    fs::path script = home_ / "script.txt";
    std::ofstream(script) << "open " << deck << "\n" << actions << "quit\n";
    platform::process::RunResult r =
        platform::process::Run({FW_TEST_TREE "/bin/QvHost", "--register", FW_TEST_TREE "/bin/QvShim.so",
                                "--script", script.string()},
                               {}, 120000);
    EXPECT_TRUE(r.started) << r.error;
    output_ = r.output;
    return Lines(r.output);
  }
  std::string SampleCopy() {
    fs::path copy = home_ / "sample.ppt";
    fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples" / "sample.ppt", copy);
    return copy.string();
  }

  fs::path home_;
  std::string output_;
};

TEST_F(HostRunTest, TheCoresMenuStandsAfterSlideShowOverACorpusDeck) {
  fs::path corpus = fs::path(FW_CORPUS_DIR) / "ppt";
  std::vector<fs::path> decks;
  if (fs::is_directory(corpus))
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".ppt") decks.push_back(e.path());
  if (decks.empty()) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "the corpus is missing under CI";
    GTEST_SKIP() << "no corpus at " << corpus;
  }
  std::sort(decks.begin(), decks.end());
  fs::path deck = home_ / "deck.ppt";
  fs::copy_file(decks.front(), deck);
  WriteConfig();
  std::vector<std::string> lines =
      RunHost(deck.string(),
              "menu\nslide 1\nwait 1000\nclick Vandrelite/Edit Quiz or Survey...\n"
              "click &Vandrelite/&Publish...\n");
  EXPECT_EQ(CountPrefix(lines, "shown:"), 0u) << output_;
  auto slideShow = std::find(lines.begin(), lines.end(), "menu: Sli&de Show");
  ASSERT_NE(slideShow, lines.end()) << output_;
  ASSERT_GT(lines.end() - slideShow, 19) << output_;
  EXPECT_EQ(slideShow[1], "menu: &Vandrelite") << output_;
  EXPECT_EQ(slideShow[2], "menu:   &Publish... [picture]");
  EXPECT_EQ(slideShow[12], "menu:   E&dit Quiz or Survey... [disabled]");
  EXPECT_EQ(slideShow[18], "menu:   &About Fenwright");
  EXPECT_EQ(slideShow[19], "menu: &Window");
  EXPECT_EQ(CountPrefix(lines, "menu:   "), 17u);
  EXPECT_EQ(CountPrefix(lines, "click: failed: the item is disabled"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "click: &Vandrelite/&Publish..."), 1u) << output_;
}

TEST_F(HostRunTest, WithoutSettingsTheMessageShowsOnceAndTheMenuIsThere) {
  std::vector<std::string> lines = RunHost(SampleCopy(), "click Vandrelite/Options...\nmenu\n");
  EXPECT_EQ(CountPrefix(lines, "shown: Vandrelite Fenwright (XMessageBox)"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines,
                        "Message box \"Vandrelite Fenwright\": Fenwright Addin cannot start due to an error "
                        "in configuration."),
            1u)
      << output_;
  EXPECT_EQ(CountPrefix(lines, "shown:"), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "click: Vandrelite/Options..."), 1u) << output_;
  EXPECT_EQ(CountPrefix(lines, "menu: &Vandrelite"), 1u) << output_;
}

TEST_F(HostRunTest, PowerPointsSaveAsTakesTheAssetsFolderAlong) {
  WriteConfig();
  const fs::path talk = home_ / "A" / "Talk.ppt";
  fs::create_directories(talk.parent_path());
  fs::copy_file(SampleCopy(), talk);
  {
    // Tags the file keeps: narration of slide 1 and the background audio.
    auto app = std::make_shared<platform::powerpoint::Application>();
    auto p = app->Open(platform::ui::FromUtf8(talk.string()), false, false);
    p->Slides()[0]->GetTags().Set(u"_QVSLNARR_", u"n1.wav");
    p->CustomProperties().push_back({u"_QVCBAUDFILE_", platform::com::Variant::Text(u"bg.wav"), 4});
    platform::com::ErrorInfo e;
    ASSERT_EQ(p->Save(&e), platform::com::S_OK) << platform::ui::ToUtf8(e.description);
  }
  const fs::path a = home_ / "A" / "Talk_assets";
  fs::create_directories(a / "xoassets");
  for (const char* f : {"n1.wav", "bg.wav", "stray.wav", "xoassets/q.xml"}) std::ofstream(a / f) << f;
  fs::create_directories(home_ / "B");
  std::vector<std::string> lines =
      RunHost(talk.string(), "saveas " + (home_ / "B" / "Talk2.ppt").string() + "\n");
  EXPECT_EQ(CountPrefix(lines, "shown:"), 0u) << output_;
  std::vector<std::string> copied;
  for (const auto& e : fs::recursive_directory_iterator(home_ / "B" / "Talk2_assets"))
    if (e.is_regular_file()) copied.push_back(fs::relative(e.path(), home_ / "B" / "Talk2_assets").string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"bg.wav", "n1.wav", "xoassets/q.xml"})) << output_;
}

}  // namespace
