/*
 * Runs the file helpers against real files: existence, permissions, copying, moving, folders, text
 * files, name rules and the work folder. The fixture gives each test a folder of its own, and
 * results are mostly checked through the platform layer, so a helper is not judged by its own
 * reading back. Paths go in both as UTF-16 and as Windows-1252 text, and both must reach the same
 * UTF-8 names on disk.
 */
#include "shared/FileUtil.h"

#include "platform/fs/Fs.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = platform::fs;

namespace {

class FileUtilTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Named after the running test, so tests do not meet each other's files.
    dir_ = std::string(FW_TEST_BINARY_DIR) + "/files-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an aborted earlier run may have left, since TearDown would not have run then.
    fs::RemoveTree(dir_);
    ASSERT_TRUE(fs::MakeFolders(dir_));
    wdir_ = Utf8ToWide(dir_);
  }
  void TearDown() override { fs::RemoveTree(dir_); }
  // Makes the parent folders too, so a name may contain slashes. An existing file is overwritten.
  std::string Make(const std::string& name, const std::string& text = "x") {
    std::string path = dir_ + "/" + name;
    fs::MakeFolders(path.substr(0, path.rfind('/')));
    std::ofstream(path) << text;
    return path;
  }
  // Returns the raw bytes, so line ends and the code page show as they were stored;
  // LoadFileToString would convert them. A file that cannot be read gives an empty string.
  std::string Read(const std::string& path) {
    std::string text;
    fs::ReadFile(path, &text);
    return text;
  }
  std::string dir_;
  std::u16string wdir_;
};

TEST_F(FileUtilTest, ExistenceAndSizes) {
  std::string file = Make("f.txt", "12345");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_TRUE(FolderExists(dir_));
  EXPECT_FALSE(FolderExists(file));
  EXPECT_TRUE(PathExists(file) && PathExists(dir_));
  EXPECT_FALSE(PathExists(dir_ + "/none"));
  EXPECT_EQ(GetFileSizeBytes(file), 5);
  // A missing file gives -1, which keeps it apart from an empty one with size 0.
  EXPECT_EQ(GetFileSizeBytes(dir_ + "/none"), -1);
  uint64_t free = 0;
  EXPECT_TRUE(GetFreeDiskSpace(wdir_, &free));
  EXPECT_FALSE(GetFreeDiskSpace(dir_ + "/none", &free));
}

TEST_F(FileUtilTest, NonLatinPaths) {
  // A UTF-16 path with characters no 8-bit code page holds, and an 8-bit
  // path in Windows-1252: both reach the same native names.
  std::u16string wide = wdir_ + u"/\u4E2D\u6587.txt";
  ASSERT_TRUE(WriteTextFile(wide, u"text", false));
  // E4 B8 AD and E6 96 87 are the UTF-8 forms of U+4E2D and U+6587.
  EXPECT_TRUE(fs::IsFile(dir_ + "/\xE4\xB8\xAD\xE6\x96\x87.txt"));
  std::u16string back;
  EXPECT_TRUE(LoadFileToString(wide, &back));
  EXPECT_EQ(back, u"text");
  // The folder passes through WideToAnsi, so this step needs a build path that Windows-1252 can
  // hold. The byte E9 in the name becomes C3 A9 on disk.
  ASSERT_TRUE(WriteTextFile(WideToAnsi(wdir_) + "/caf\xE9.txt", std::string("x"), false));
  EXPECT_TRUE(fs::IsFile(dir_ + "/caf\xC3\xA9.txt"));
}

TEST_F(FileUtilTest, WriteStateAndPermissions) {
  std::string file = Make("ro.txt");
  EXPECT_EQ(GetFileWriteState(file), kFileWritable);
  // The argument is the full set of permissions wanted: read alone takes writing away, and both
  // flags together give it back.
  EXPECT_TRUE(SetFileWritable(file, kReadPermission));
  EXPECT_EQ(GetFileWriteState(file), kFileReadOnly);
  EXPECT_TRUE(SetFileWritable(file, kReadPermission));  // already so
  EXPECT_TRUE(SetFileWritable(file, kReadPermission | kWritePermission));
  EXPECT_EQ(GetFileWriteState(file), kFileWritable);
  EXPECT_EQ(GetFileWriteState(dir_ + "/none"), kFileMissing);
  EXPECT_FALSE(SetFileWritable(dir_ + "/none", kWritePermission));
  // A read-only file is deleted all the same.
  SetFileWritable(file, kReadPermission);
  EXPECT_TRUE(DeleteFileForced(file));
  EXPECT_FALSE(PathExists(file));
  // The file is already gone, and deleting a missing file counts as failure. A folder is refused
  // as well.
  EXPECT_FALSE(DeleteFileForced(file));
  EXPECT_FALSE(DeleteFileForced(dir_));
}

TEST_F(FileUtilTest, CopyAndMove) {
  std::string a = Make("a.txt", "A"), b = Make("b.txt", "B");
  // The flag here means fail if the target exists. MoveFileTo's flag has the opposite sense, where
  // true means overwrite, so the two are easily mixed up.
  EXPECT_FALSE(CopyFileTo(a, b, true));
  EXPECT_EQ(Read(b), "B");
  EXPECT_TRUE(CopyFileTo(a, b, false));
  EXPECT_EQ(Read(b), "A");
  std::string c = Make("c.txt", "C");
  EXPECT_FALSE(MoveFileTo(c, b, false));  // target exists
  EXPECT_EQ(Read(c), "C");
  EXPECT_TRUE(MoveFileTo(c, b, true));
  EXPECT_EQ(Read(b), "C");
  EXPECT_FALSE(PathExists(c));
  // A move that fails leaves the target in place, also with overwrite.
  EXPECT_FALSE(MoveFileTo(c, b, true));
  EXPECT_EQ(Read(b), "C");
  // A missing target folder is made when its parent exists.
  EXPECT_TRUE(MoveFileTo(b, dir_ + "/new/b.txt", false));
  EXPECT_EQ(Read(dir_ + "/new/b.txt"), "C");
  // Two levels are missing here, x and y. Only the last one would be made, so the move fails and
  // the source stays.
  EXPECT_FALSE(MoveFileTo(a, dir_ + "/x/y/a.txt", false));
  EXPECT_TRUE(PathExists(a));
}

TEST_F(FileUtilTest, Folders) {
  EXPECT_TRUE(CreateFolder(dir_ + "/one", false));
  EXPECT_FALSE(CreateFolder(dir_ + "/one", false));  // exists
  // Without the flag only the last folder is made, so a missing parent is a failure; with it the
  // whole chain is made.
  EXPECT_FALSE(CreateFolder(dir_ + "/x/y/z", false));
  EXPECT_TRUE(CreateFolder(dir_ + "/x/y/z", true));
  EXPECT_TRUE(FolderExists(dir_ + "/x/y/z"));
  EXPECT_FALSE(CreateFolder(std::string(), true));
  Make("x/y/f.txt");
  // The folder is not empty, so removal without the recursive flag fails and leaves it there.
  EXPECT_FALSE(RemoveFolder(dir_ + "/x", false));
  EXPECT_TRUE(RemoveFolder(dir_ + "/x", true));
  EXPECT_FALSE(FolderExists(dir_ + "/x"));
  EXPECT_FALSE(RemoveFolder(std::string(), true));
  // An empty path is refused instead of being taken as the current or root folder.
  EXPECT_FALSE(EmptyFolder(std::string()));
  EXPECT_FALSE(EmptyFolder(dir_ + "/none"));
}

TEST_F(FileUtilTest, EmptyFolderKeepsWhatLinksPointTo) {
  std::string keep = Make("outside/keep.txt", "keep");
  Make("work/a/b.txt");
  // One link points to a folder from inside a subfolder, the other to a file at the top. Emptying
  // must remove the links themselves: following the first would delete keep.txt.
  ASSERT_EQ(symlink((dir_ + "/outside").c_str(), (dir_ + "/work/a/link").c_str()), 0);
  ASSERT_EQ(symlink(keep.c_str(), (dir_ + "/work/file-link").c_str()), 0);
  EXPECT_TRUE(EmptyFolder(dir_ + "/work"));
  std::vector<fs::Entry> left;
  fs::ListFolder(dir_ + "/work", &left);
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(Read(keep), "keep");
}

TEST_F(FileUtilTest, TextFiles) {
  std::string path = dir_ + "/t.txt";
  EXPECT_TRUE(WriteTextFile(path, std::string("a\nb"), false));
  EXPECT_TRUE(WriteTextFile(path, std::string("\nc"), true));
  // Each "\n" is stored as "\r\n", also at the seam where the second write was appended.
  EXPECT_EQ(Read(path), "a\r\nb\r\nc");
  EXPECT_TRUE(WriteTextFile(Utf8ToWide(path), u"caf\u00E9", false));
  EXPECT_EQ(Read(path), "caf\xE9");
  EXPECT_FALSE(WriteTextFile(dir_ + "/none/t.txt", std::string("x"), false));
  // The length of 5 gets the zero byte into the file; loading ends there and drops "cd".
  std::ofstream(path) << std::string("ab\0cd", 5);
  std::string text = "stale";
  EXPECT_TRUE(LoadFileToString(path, &text));
  EXPECT_EQ(text, "ab");
  EXPECT_FALSE(LoadFileToString(dir_ + "/none", &text));
  // A failed load clears the output, so the caller does not go on with stale text.
  EXPECT_EQ(text, "");
}

TEST_F(FileUtilTest, ReplaceTextInFile) {
  std::string path = Make("r.txt", "aaa-x-aaa");
  EXPECT_TRUE(ReplaceTextInFile(path, std::string("aa"), std::string("a")));
  // In "aaa" the first two letters become one "a" and the third is kept, giving "aa".
  EXPECT_EQ(Read(path), "aa-x-aa");  // left to right, not searched again
  // The replacement contains the search text, so searching the result again would never end.
  EXPECT_TRUE(ReplaceTextInFile(path, std::string("x"), std::string("xx")));
  EXPECT_EQ(Read(path), "aa-xx-aa");
  // Empty search text counts as success and changes nothing.
  EXPECT_TRUE(ReplaceTextInFile(path, std::string(), std::string("y")));
  EXPECT_EQ(Read(path), "aa-xx-aa");
  EXPECT_FALSE(ReplaceTextInFile(dir_ + "/none", std::string("a"), std::string("b")));
  std::vector<fs::Entry> entries;
  fs::ListFolder(dir_, &entries);
  EXPECT_EQ(entries.size(), 1u);  // no temporary file left behind
}

TEST(FileNames, IsValidFileName) {
  for (const char16_t* good : {u"a.txt", u"a*b", u"50%2fx", u"r\u00E9sum\u00E9.ppt", u"a b", u"x"})
    EXPECT_TRUE(IsValidFileName(std::u16string(good))) << WideToUtf8(good);
  // Refused are empty names, a leading dot, a trailing dot or space, separators and control
  // characters. Accented Latin letters pass, but U+4E2D does not.
  for (const char16_t* bad : {u"", u".", u"..", u".hidden", u"name.", u"name ", u"a:b", u"50%2Fx", u"a%5Cb",
                              u"a/b", u"a\\b", u"what?", u"tab\there", u"line\nbreak", u"\u4E2D.txt"})
    EXPECT_FALSE(IsValidFileName(std::u16string(bad))) << WideToUtf8(bad);
  EXPECT_TRUE(IsValidFileName(std::string("\xE9t\xE9")));
  EXPECT_FALSE(IsValidFileName(std::string("a\x01")));
  EXPECT_EQ(SafeFileName(std::string("a/b.txt")), "file.txt");
  // A refused name is replaced by "file" plus its extension. "x:y" has none, so only the dot
  // remains; valid names come back unchanged.
  EXPECT_EQ(SafeFileName(std::string("x:y")), "file.");
  EXPECT_EQ(SafeFileName(u"ok.doc"), u"ok.doc");
}

TEST_F(FileUtilTest, UniqueNames) {
  EXPECT_EQ(MakeUniqueFileName(dir_, "a.wav", "_"), "a.wav");
  Make("a.wav");
  Make("a_000.wav");
  // The plain name is tried first, then the separator and a three-digit number from 000 before the
  // extension. a.wav and a_000.wav are taken, so 001 is next.
  EXPECT_EQ(MakeUniqueFileName(dir_, "a.wav", "_"), "a_001.wav");
  EXPECT_EQ(MakeUniqueFileName(dir_, "a.wav", ""), "a000.wav");
  Make("noext");
  EXPECT_EQ(MakeUniqueFileName(dir_, "noext", "-"), "noext-000");
  // A name or separator that contains a slash is refused, and the empty result stands for failure.
  EXPECT_EQ(MakeUniqueFileName(dir_, "../a.wav", "_"), "");
  EXPECT_EQ(MakeUniqueFileName(dir_, "a.wav", "/"), "");
  // Takes all the numbers from 000 to 999. With full.txt taken too, no name is left and the result
  // is empty.
  for (int n = 0; n < 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "full%03d.txt", n);
    Make(name, "");
  }
  Make("full.txt");
  EXPECT_EQ(MakeUniqueFileName(dir_, "full.txt", ""), "");
}

// These functions share one current work folder, so the steps build on each other and their order
// matters. The folder lies in the real temporary folder, not below dir_.
TEST_F(FileUtilTest, WorkFolder) {
  std::u16string temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'/');
  ASSERT_TRUE(CreateWorkFolder(u"publish"));
  std::u16string work = GetWorkFolder();
  EXPECT_EQ(work, temp + u"Vandrelite_Fenwright/publish");
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(fs::Mode(NativePath(work)), 0700);
  EXPECT_EQ(GetWorkFolderParent(), temp + u"Vandrelite_Fenwright/");
  // A new path in it, then the folder made again is empty.
  std::u16string file = MakeUniqueWorkFilePath(u"copy.ppt");
  EXPECT_EQ(file, work + u"/copy.ppt");
  ASSERT_TRUE(WriteTextFile(file, u"x", false));
  // The number follows the name with no separator.
  EXPECT_EQ(MakeUniqueWorkFilePath(u"copy.ppt"), work + u"/copy000.ppt");
  ASSERT_TRUE(CreateWorkFolder(u"publish"));
  EXPECT_FALSE(FileExists(file));
  // The name must be a single folder name; one that leads out of the parent is refused.
  EXPECT_FALSE(CreateWorkFolder(u"../escape"));
  // Deleted on disk: the temporary folder stands in.
  ASSERT_TRUE(CreateWorkFolder(u"publish"));
  EXPECT_TRUE(DeleteWorkFolder());
  EXPECT_FALSE(FolderExists(work));
  EXPECT_EQ(GetWorkFolder(), temp);
  SetWorkFolder(wdir_);
  EXPECT_EQ(GetWorkFolder(), wdir_);
}

}  // namespace
