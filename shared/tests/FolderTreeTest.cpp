/*
 * Exercises the functions that list, copy, move and zip whole folders. The first fixture builds
 * small trees on disk and the tests compare lists or file contents afterwards, with symbolic links
 * placed to show that they are neither listed nor followed. A depth limit runs through many of the
 * functions: 0 means the folder's own files, and each further step adds one level. The second
 * fixture adds private settings, because ZipFolder finds its library through the InstallPath
 * setting.
 */
#include "shared/FolderTree.h"

#include "platform/fs/Fs.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = platform::fs;

namespace {

class FolderTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::string(FW_TEST_BINARY_DIR) + "/tree-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::RemoveTree(dir_);
    ASSERT_TRUE(fs::MakeFolders(dir_));
  }
  void TearDown() override { fs::RemoveTree(dir_); }
  // Makes the parent folders as well, so a single call can build a whole branch.
  void Make(const std::string& name, const std::string& text = "x") {
    std::string path = dir_ + "/" + name;
    fs::MakeFolders(path.substr(0, path.rfind('/')));
    std::ofstream(path) << text;
  }
  void Link(const std::string& target, const std::string& name) {
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
    // failure recorded.
    ASSERT_EQ(symlink(target.c_str(), (dir_ + "/" + name).c_str()), 0);
  }
  std::string Read(const std::string& name) {
    std::string text;
    fs::ReadFile(dir_ + "/" + name, &text);
    return text;
  }
  bool Has(const std::string& name) { return fs::Exists(dir_ + "/" + name); }
  std::u16string W(const std::string& name) { return Utf8ToWide(dir_ + "/" + name); }
  // Paths of a list relative to the test folder, sorted.
  std::vector<std::string> Relative(const FileList& list) {
    std::vector<std::string> out;
    // Cuts off the test folder and the slash after it, so each path in the list must begin with
    // dir_.
    for (const auto& p : list) out.push_back(WideToUtf8(p).substr(dir_.size() + 1));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string dir_;
};

TEST_F(FolderTreeTest, FindFilesByDepth) {
  Make("src/a.txt");
  Make("src/sub/c.txt");
  Make("src/sub/deep/d.txt");
  Make("outside/secret.txt");
  // Both links lead to real content outside src. If either were followed or listed, it would show
  // up in the lists below.
  Link(dir_ + "/outside", "src/linked-folder");
  Link(dir_ + "/outside/secret.txt", "src/linked-file.txt");
  using V = std::vector<std::string>;
  EXPECT_EQ(Relative(FindFiles(W("src"), u"", false, 0)), V{"src/a.txt"});
  // Depth 1 reaches src/sub but not src/sub/deep, so d.txt appears only with a larger limit.
  EXPECT_EQ(Relative(FindFiles(W("src"), u"", false, 1)), (V{"src/a.txt", "src/sub/c.txt"}));
  EXPECT_EQ(Relative(FindFiles(W("src"), u"", false, 100)),
            (V{"src/a.txt", "src/sub/c.txt", "src/sub/deep/d.txt"}));
  // Subfolders are listed by name along with the files, but the two links are left out.
  EXPECT_EQ(Relative(ListFolderEntries(W("src"))), (V{"src/a.txt", "src/sub"}));
  FileList list;
  // This form starts at src/sub and reports folders too: deep itself is listed, while depth 0
  // keeps its d.txt out.
  FindFiles(W("src"), W("src/sub"), u"", false, true, &list, 0);
  EXPECT_EQ(Relative(list), (V{"src/sub/c.txt", "src/sub/deep"}));
  // A filter is a whole path, compared ignoring case.
  EXPECT_EQ(Relative(FindFiles(W("src"), Utf8ToWide(dir_) + u"/SRC/SUB/C.TXT", false, 1)),
            V{"src/sub/c.txt"});
  EXPECT_TRUE(FindFiles(W("src"), W("src/sub/none.txt"), false, 1).empty());
  // A missing folder gives an empty list, the same as a folder without files.
  EXPECT_TRUE(FindFiles(W("none"), u"", false, 5).empty());
}

TEST_F(FolderTreeTest, CopyAndMoveFolderFiles) {
  Make("src/a.txt", "new a");
  Make("src/b.txt", "new b");
  Make("src/sub/c.txt");
  Make("dst/a.txt", "old a");
  // Copying replaces files of the same name, whereas MoveFolderFiles below leaves an existing
  // target and its source alone.
  CopyFolderFiles(W("src"), W("dst"));
  EXPECT_EQ(Read("dst/a.txt"), "new a");  // replaced
  EXPECT_EQ(Read("dst/b.txt"), "new b");
  EXPECT_FALSE(Has("dst/sub"));  // own files only
  Make("dst2/a.txt", "old a");
  MoveFolderFiles(W("src"), W("dst2"));
  EXPECT_EQ(Read("dst2/a.txt"), "old a");  // kept, and so is the source
  EXPECT_EQ(Read("src/a.txt"), "new a");
  EXPECT_EQ(Read("dst2/b.txt"), "new b");
  EXPECT_FALSE(Has("src/b.txt"));
}

TEST_F(FolderTreeTest, CopyFolderTreeCountsProgress) {
  Make("src/a.txt");
  Make("src/sub/b.txt");
  Make("src/sub/deep/c.txt");
  // Makes dst before the copy starts; the file itself does not matter.
  Make("dst/placeholder");
  std::vector<double> seen;
  // The caller supplies the total, here 3. The callback is a plain function without captures, so
  // the vector reaches it through the context pointer.
  CopyProgress progress{
      0, 3, [](void* ctx, double f) { static_cast<std::vector<double>*>(ctx)->push_back(f); }, &seen};
  CopyFolderTree(W("src"), W("dst"), false, &progress, 1);
  EXPECT_TRUE(Has("dst/a.txt") && Has("dst/sub/b.txt"));
  EXPECT_FALSE(Has("dst/sub/deep"));
  // Depth 1 leaves out c.txt, so only two of the three announced files are copied and the last
  // fraction is 2/3, not 1.
  EXPECT_EQ(progress.filesDone, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[1], 2.0 / 3);
}

TEST_F(FolderTreeTest, CopyFolderWithProgress) {
  Make("src/a.txt");
  Make("src/b.txt");
  Make("src/x/c.txt");
  Make("src/x/y/d.txt");
  std::vector<double> seen;
  auto record = [](void* ctx, double f) { static_cast<std::vector<double>*>(ctx)->push_back(f); };
  // Neither out nor out/deeper exists yet; both are made.
  CopyFolderWithProgress(W("src"), W("out/deeper"), record, &seen);
  std::sort(seen.begin(), seen.end());
  // The total of four files is counted by the function itself, so the steps are quarters, which a
  // double holds exactly. Sorting beforehand means the order of the calls is not tested.
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  EXPECT_TRUE(Has("out/deeper/x/y/d.txt"));
  seen.clear();
  Make("empty/.keep-no-files/");
  fs::RemoveTree(dir_ + "/empty");
  fs::MakeFolders(dir_ + "/empty");
  CopyFolderWithProgress(W("empty"), W("out2"), record, &seen);
  // Without files there is no fraction to report, so the callback is not called at all.
  EXPECT_TRUE(seen.empty());
  // The third argument is a depth here, not a callback, so only the folder's own files are copied.
  CopyFolderWithProgress(W("src"), W("shallow"), 0);
  EXPECT_TRUE(Has("shallow/a.txt"));
  EXPECT_FALSE(Has("shallow/x"));
}

TEST_F(FolderTreeTest, CopyPairs) {
  Make("src/a.txt");
  Make("src/sub/b.txt");
  // Only works out source and target paths. The part below src is carried over to the target, so
  // sub/b.txt becomes /target/sub/b.txt.
  CopyPairList pairs = CollectCopyPairs(W("src"), u"/target/", 5);
  // Pairs sort by source path first, which puts a.txt before sub/b.txt.
  std::sort(pairs.begin(), pairs.end());
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].second, u"/target/a.txt");
  EXPECT_EQ(pairs[1].second, u"/target/sub/b.txt");
  EXPECT_EQ(CollectCopyPairs(W("src"), u"/t", 0).size(), 1u);
}

TEST_F(FolderTreeTest, CopyFolderRecursiveMovesSubfolders) {
  Make("src/top.txt", "top");
  Make("src/sub/a.txt", "a");
  Make("src/sub/deep/b.txt", "b");
  Make("outside/secret.txt", "secret");
  Link(dir_ + "/outside", "src/sub/link-to-outside");
  // Despite the function's name, only the top folder's own files are copied. Files in subfolders
  // are moved, and a source subfolder is removed once it is empty.
  ASSERT_TRUE(CopyFolderRecursive(W("src"), W("dst")));
  EXPECT_EQ(Read("dst/top.txt"), "top");
  EXPECT_EQ(Read("src/top.txt"), "top");  // own files are copied and stay
  EXPECT_EQ(Read("dst/sub/a.txt"), "a");
  EXPECT_EQ(Read("dst/sub/deep/b.txt"), "b");
  EXPECT_FALSE(Has("src/sub/a.txt"));
  EXPECT_FALSE(Has("src/sub/deep"));
  // The link was neither followed nor copied; it stays, and so does its folder.
  EXPECT_FALSE(Has("dst/sub/link-to-outside"));
  EXPECT_FALSE(Has("dst/sub/secret.txt"));
  EXPECT_TRUE(Has("src/sub/link-to-outside"));
  EXPECT_EQ(Read("outside/secret.txt"), "secret");
  // A missing source folder is reported as failure.
  EXPECT_FALSE(CopyFolderRecursive(W("none"), W("dst3")));
}

// The copy fails half-way: a target file exists already, and a target
// subfolder cannot be made because a file has its name. Nothing that was
// not placed is lost.
TEST_F(FolderTreeTest, CopyFolderRecursiveThatFailsHalfWayLosesNothing) {
  Make("src/sub/keep.txt", "source keep");
  Make("src/sub/moves.txt", "moves");
  Make("src/sub/blocked/inner.txt", "inner");
  Make("dst/sub/keep.txt", "target keep");
  Make("dst/sub/blocked", "a file where a folder should go");
  // The result is true although keep.txt and the blocked folder stayed behind, so a caller cannot
  // take it to mean that everything was placed.
  ASSERT_TRUE(CopyFolderRecursive(W("src"), W("dst")));
  EXPECT_EQ(Read("dst/sub/moves.txt"), "moves");
  EXPECT_FALSE(Has("src/sub/moves.txt"));
  EXPECT_EQ(Read("dst/sub/keep.txt"), "target keep");
  EXPECT_EQ(Read("src/sub/keep.txt"), "source keep");  // not placed: stays
  // The target folder could not be made, so its contents were not touched in the source.
  EXPECT_EQ(Read("src/sub/blocked/inner.txt"), "inner");
  EXPECT_EQ(Read("dst/sub/blocked"), "a file where a folder should go");
}

class ZipFolderTest : public FolderTreeTest {
protected:
  void SetUp() override {
    FolderTreeTest::SetUp();
    // Needs dir_, so the base class must be set up first. The caches are then dropped, or values
    // read for an earlier test would still be used.
    setenv("FENWRIGHT_HOME", (dir_ + "/settings").c_str(), 1);
    ResetSettingsCaches();
  }
  void TearDown() override {
    // Undone before the base class deletes the folder the settings lie in.
    unsetenv("FENWRIGHT_HOME");
    ResetSettingsCaches();
    FolderTreeTest::TearDown();
  }
};

TEST_F(ZipFolderTest, WithoutTheUtilityLibrary) {
  Make("pub/index.html");
  // Points to a folder that does not exist. The second half of the test tries an empty setting
  // instead.
  WriteAddInSetting(u"InstallPath", W("no-installation"));
  EXPECT_FALSE(ZipFolder(W("pub"), W("pub.zip")));
  EXPECT_FALSE(Has("pub.zip"));
  // Forgets the first path, so the empty setting is really read.
  ResetSettingsCaches();
  WriteAddInSetting(u"InstallPath", u"");
  EXPECT_FALSE(ZipFolder(W("pub"), W("pub.zip")));
}

TEST_F(ZipFolderTest, WithoutTheExport) {
  // A library of that name that lacks compressFolder: the C library this
  // program runs with, wherever the machine keeps it.
  Dl_info libc{};
  // dlsym finds a function of the running C library and dladdr names the file it came from. The
  // function belongs to glibc, so the test needs that library.
  void* probe = dlsym(RTLD_DEFAULT, "gnu_get_libc_version");
  ASSERT_TRUE(probe && dladdr(probe, &libc) && libc.dli_fname && fs::IsFile(libc.dli_fname));
  Make("pub/index.html");
  // The file only serves to create inst/bin, where the link is placed next.
  Make("inst/bin/readme.txt");
  Link(libc.dli_fname, "inst/bin/QvTools.so");
  WriteAddInSetting(u"InstallPath", W("inst"));
  // Proves that the library loads through the link, so the failure below comes from the missing
  // export and not from a missing file.
  ASSERT_NE(GetBinProcAddress(u"QvTools.so", "gnu_get_libc_version"), nullptr);
  EXPECT_FALSE(ZipFolder(W("pub"), W("pub.zip")));
  EXPECT_FALSE(Has("pub.zip"));
}

TEST_F(ZipFolderTest, PassesItsArguments) {
  // The test library's compressFolder writes what it was given.
  Make("pub/index.html");
  // The empty u"" joins with the macro's literal and makes the whole a UTF-16 string.
  WriteAddInSetting(u"InstallPath", u"" FW_SHARED_TEST_TREE);
  ASSERT_TRUE(ZipFolder(W("pub"), W("pub.zip")));
  EXPECT_EQ(Read("pub.zip"), dir_ + "/pub|9|Vandrelite Fenwright ZIP|1|1");
  ASSERT_TRUE(ZipFolder(dir_ + "/pub", dir_ + "/pub8.zip"));
  // The last field tells the two forms apart: 1 for the UTF-16 call above, 0 for this 8-bit one.
  EXPECT_EQ(Read("pub8.zip"), dir_ + "/pub|9|Vandrelite Fenwright ZIP|1|0");
  EXPECT_FALSE(ZipFolder(W("missing"), W("m.zip")));  // the export's failure comes through
}

}  // namespace
