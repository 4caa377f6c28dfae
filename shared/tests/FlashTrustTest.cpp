/*
 * Checks the list of trusted folders kept for Flash Player: how the file is first written, how a
 * folder is matched against its lines, and which folders are refused. AddFlashTrustPath writes the
 * file and IsFlashPathTrusted reads it. The file's place depends on the environment, so the
 * fixture points the home and data folders into a test folder and puts the old values back
 * afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/Fs.h"
#include "shared/FlashTrust.h"
#include "shared/PathUtil.h"

namespace fs = platform::fs;

namespace {

class FlashTrustTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::string(FW_TEST_BINARY_DIR) + "/trust-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::RemoveTree(root_);
    fs::MakeFolders(root_ + "/home");
    // The old values are saved before they are replaced. An unset variable is kept as nullopt,
    // which differs from one set to an empty string.
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
      const char* old = getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // Must come before any call into the trust functions, or they would work on the real user's
    // file.
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset before is removed again, not left empty.
    for (auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    fs::RemoveTree(root_);
  }
  // Asks for the folder on each call, so it follows the environment set by SetUp.
  std::string File() { return NativePath(GetFlashTrustFileFolder()) + "/VandreliteFenwrightTrust.cfg"; }
  std::string Contents() {
    std::string s;
    fs::ReadFile(File(), &s);
    return s;
  }
  std::string root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FlashTrustTest, AFirstFolderMakesTheFileWithItsHeader) {
  EXPECT_EQ(GetFlashTrustFileName(), u"VandreliteFenwrightTrust.cfg");
  // With no file there yet, nothing is trusted, and asking is not an error.
  EXPECT_FALSE(IsFlashPathTrusted(u"/courses/out"));
  ASSERT_TRUE(AddFlashTrustPath(u"/courses/out"));
  EXPECT_EQ(Contents(),
            "# VandreliteFenwrightTrust.cfg\r\n# \r\n"
            "# This file was automatically created by Vandrelite Fenwright\r\n"
            "# This file directs Macromedia Flash Player to provide local\r\n"
            "# security rules for local .SWF files.\r\n# \r\n\r\n/courses/out\r\n");
  EXPECT_TRUE(IsFlashPathTrusted(u"/courses/out"));
  ASSERT_TRUE(AddFlashTrustPath(u"/courses/out"));
  ASSERT_TRUE(AddFlashTrustPath(u"/courses/two"));
  std::string c = Contents();
  // The first and last places found are the same, so the second call for this folder added no
  // line.
  EXPECT_EQ(c.find("/courses/out"), c.rfind("/courses/out")) << "listed once";
  EXPECT_NE(c.find("/courses/two\r\n"), std::string::npos);
}

TEST_F(FlashTrustTest, ListedFoldersCompareAsPathsAndCommentsListNothing) {
  // The folder does not exist yet, and the file is written here directly rather than through
  // AddFlashTrustPath.
  fs::MakeFolders(NativePath(GetFlashTrustFileFolder()));
  fs::WriteFileAtomic(File(), "# C:\\Courses\\Other\r\n  c:/courses/out  \r\n\r\n");
  // The stored line has a small drive letter, forward slashes and blanks around it, and still
  // matches.
  EXPECT_TRUE(IsFlashPathTrusted(u"C:\\Courses\\Out"));
  EXPECT_FALSE(IsFlashPathTrusted(u"C:\\Courses\\Other"));
  std::string before = Contents();
  EXPECT_TRUE(AddFlashTrustPath(u"C:\\Courses\\Out"));
  // A folder already listed, even in another spelling, counts as success and leaves the file as it
  // was, byte for byte.
  EXPECT_EQ(Contents(), before);
}

TEST_F(FlashTrustTest, RootsTheHomeFolderAndOddNamesAreNeverTrusted) {
  const std::u16string home = WidePathFromNative(root_ + "/home");
  // The refused kinds are file system, drive and share roots, empty and relative paths, the home
  // folder in several spellings, a leading blank, and "." or ".." segments. A line break is
  // refused because each line of the file is an entry, so "/etc" would become a second one.
  for (const std::u16string& folder : {std::u16string(u"/"),
                                       std::u16string(u"//"),
                                       std::u16string(u"\\"),
                                       std::u16string(u"C:"),
                                       std::u16string(u"C:\\"),
                                       std::u16string(u"c:/"),
                                       std::u16string(u"\\\\server\\share"),
                                       std::u16string(u"\\\\server"),
                                       std::u16string(u""),
                                       std::u16string(u"relative/out"),
                                       home,
                                       home + u"/",
                                       std::u16string(u"/courses/out\r\n/etc"),
                                       std::u16string(u" /courses/out"),
                                       std::u16string(u"/courses/.."),
                                       std::u16string(u"C:\\courses\\..\\"),
                                       home + u"/.",
                                       home + u"/courses/..",
                                       std::u16string(u"/courses/../etc"),
                                       WidePathFromNative(root_ + "//home//")}) {
    EXPECT_FALSE(AddFlashTrustPath(folder)) << NativePath(folder);
  }
  // Not even the header was written, so a folder is checked before the file is made.
  EXPECT_FALSE(fs::Exists(File())) << "nothing was written";
  // The limit applies to the home folder and the share root themselves; a folder below either is
  // accepted.
  EXPECT_TRUE(AddFlashTrustPath(home + u"/courses"));
  EXPECT_TRUE(AddFlashTrustPath(u"\\\\server\\share\\courses"));
}

}  // namespace
