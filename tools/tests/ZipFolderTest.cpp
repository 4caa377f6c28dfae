// The shared folder-zip helper reaches compressFolder by loading the built
// QvTools.so from the installation's bin folder.
#include "shared/FolderTree.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "tools/tests/ToolsTestSupport.h"

#include <cstdlib>

namespace {

using namespace tools_test;

// Each test gets its own settings folder and a small published course, with one file at the top
// and one in a subfolder. The library is found through the InstallPath setting, which a test can
// point elsewhere.
class ZipFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    scratch_ = ScratchFolder();
    // Has to come before UseInstallPath, which writes a setting.
    setenv("FENWRIGHT_HOME", (scratch_ / "settings").c_str(), 1);
    UseInstallPath(FW_TEST_TREE);
    source_ = scratch_ / "published";
    WriteFile(source_ / "start.html", "<html></html>");
    WriteFile(source_ / "Presentation_Files" / "index.html", "index");
    archive_ = scratch_ / "course.zip";
  }
  // The caches are dropped after the variable is gone, so later tests do not see values cached
  // from this folder.
  void TearDown() override {
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
  }

  void UseInstallPath(const fs::path& path) {
    WriteAddInSetting(u"InstallPath", Utf8ToWide(path.string()));
    // Without this a path cached earlier could hide the one just written.
    ResetSettingsCaches();
  }

  fs::path scratch_, source_, archive_;
};

TEST_F(ZipFolderTest, ZipsThroughTheInstalledLibrary) {
  ASSERT_TRUE(fs::exists(fs::path(FW_TEST_TREE) / "bin" / "QvTools.so"));
  ASSERT_TRUE(ZipFolder(Utf8ToWide(source_.string()), Utf8ToWide(archive_.string())));
  const std::string bytes = ReadFile(archive_);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  const std::string comment = "Vandrelite Fenwright ZIP";
  // Keeps the subtraction below from wrapping around on a short file.
  ASSERT_GT(bytes.size(), comment.size());
  // The archive comment is the last field of a ZIP file, so it has to match the final bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - comment.size()), comment);
  EXPECT_NE(bytes.find("Presentation_Files/index.html"), std::string::npos);

  // The 8-bit form reaches the same export with the wide-text flag 0.
  fs::remove(archive_);
  EXPECT_TRUE(ZipFolder(source_.string(), archive_.string()));
  // Equal bytes mean that neither the text form of the paths nor the moment of zipping may show in
  // the archive.
  EXPECT_EQ(ReadFile(archive_), bytes);
}

TEST_F(ZipFolderTest, FailureOfTheZipIsFalse) {
  EXPECT_FALSE(ZipFolder(Utf8ToWide((scratch_ / "absent").string()), Utf8ToWide(archive_.string())));
  EXPECT_FALSE(fs::exists(archive_));
}

TEST_F(ZipFolderTest, MissingLibraryIsFalse) {
  // The bin folder exists but holds no library, so loading has to fail.
  fs::create_directories(scratch_ / "empty install" / "bin");
  UseInstallPath(scratch_ / "empty install");
  EXPECT_FALSE(ZipFolder(Utf8ToWide(source_.string()), Utf8ToWide(archive_.string())));
  EXPECT_FALSE(fs::exists(archive_));
}

}  // namespace
