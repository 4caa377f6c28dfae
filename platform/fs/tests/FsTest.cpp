/*
 * Exercises the platform::fs functions against real files, links, folders and a forked child. The
 * fixture gives each test a folder named after it under FW_TEST_BINARY_DIR, cleared before and
 * removed after, and its Write and Read helpers set up and check content. Most tests do a step,
 * then look at the result through other functions of the same library, so a fault in ReadFile or
 * ListFolder can show up in several of them. The last two tests also touch process-wide state: the
 * temporary root and environment variables.
 */
#include "platform/fs/Fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = platform::fs;

namespace {

class FsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::string(FW_TEST_BINARY_DIR) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what a run that stopped before TearDown may have left. The result is ignored because
    // a missing folder, the usual case, returns false.
    fs::RemoveTree(dir_);
    ASSERT_TRUE(fs::MakeFolders(dir_));
  }
  void TearDown() override { fs::RemoveTree(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the path is returned.
    std::ofstream(path) << text;
    return path;
  }
  // A failed read gives an empty text, because ReadFile leaves its output alone on failure.
  // Comparing with a non-empty text therefore also checks that the read worked.
  std::string Read(const std::string& path) {
    std::string text;
    fs::ReadFile(path, &text);
    return text;
  }
  std::string dir_;
};

TEST_F(FsTest, Types) {
  std::string file = Write("f", "x");
  std::string link = dir_ + "/link";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  std::string dangling = dir_ + "/dangling";
  ASSERT_EQ(symlink("/no/such/target", dangling.c_str()), 0);
  EXPECT_TRUE(fs::IsFile(file));
  EXPECT_TRUE(fs::IsFile(link));
  EXPECT_EQ(fs::TypeOf(link, false), fs::EntryType::Symlink);
  EXPECT_TRUE(fs::IsFolder(dir_));
  EXPECT_FALSE(fs::IsFolder(file));
  // Exists looks at the link itself, while IsFile follows it to a target that is not there.
  EXPECT_TRUE(fs::Exists(dangling));
  EXPECT_FALSE(fs::IsFile(dangling));
  EXPECT_FALSE(fs::Exists(dir_ + "/none"));
  EXPECT_EQ(fs::FileSize(file), 1);
  EXPECT_EQ(fs::FileSize(dir_ + "/none"), -1);
  uint64_t free = 0;
  EXPECT_TRUE(fs::FreeSpace(dir_, &free));
  EXPECT_GT(free, 0u);
  std::vector<fs::Entry> entries;
  ASSERT_TRUE(fs::ListFolder(dir_, &entries));
  // ListFolder gives the file system's order, so sorting is needed before indexing: "dangling",
  // "f", "link".
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "dangling");
  EXPECT_EQ(entries[0].type, fs::EntryType::Symlink);
  EXPECT_EQ(entries[1].type, fs::EntryType::File);
  EXPECT_FALSE(fs::ListFolder(file, &entries));
}

TEST_F(FsTest, RemoveTreeNeverFollowsLinks) {
  // Outside the tree: a folder and a file that links inside the tree point to.
  std::string outside = dir_ + "/outside";
  ASSERT_TRUE(fs::MakeFolder(outside));
  std::string keep = outside + "/keep.txt";
  std::ofstream(keep) << "keep";
  std::string tree = dir_ + "/tree";
  // One call makes tree, tree/a and tree/a/b, so EmptyTree has to recurse two levels. The links
  // sit at different levels, one to a folder and one to a file.
  ASSERT_TRUE(fs::MakeFolders(tree + "/a/b"));
  std::ofstream(tree + "/a/b/f.txt") << "x";
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/a/to-folder").c_str()), 0);
  ASSERT_EQ(symlink(keep.c_str(), (tree + "/to-file").c_str()), 0);
  ASSERT_TRUE(fs::EmptyTree(tree));
  std::vector<fs::Entry> entries;
  ASSERT_TRUE(fs::ListFolder(tree, &entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(Read(keep), "keep");
  // The tree itself given as a link: the link goes, the target stays.
  std::string link = dir_ + "/link-to-outside";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  // EmptyTree opens with O_NOFOLLOW and so refuses a link, whereas RemoveTree sees the link's own
  // type and unlinks it.
  EXPECT_FALSE(fs::EmptyTree(link));
  EXPECT_TRUE(fs::RemoveTree(link));
  EXPECT_FALSE(fs::Exists(link));
  EXPECT_EQ(Read(keep), "keep");
  EXPECT_TRUE(fs::RemoveTree(tree));
  EXPECT_FALSE(fs::Exists(tree));
}

TEST_F(FsTest, WriteFileAtomic) {
  std::string path = dir_ + "/atomic.txt";
  ASSERT_TRUE(fs::WriteFileAtomic(path, "one", 0600));
  EXPECT_EQ(fs::Mode(path), 0600);
  // The explicit length 9 covers three letters, the zero byte and five letters; without it the
  // string would end at "two". Omitting the mode asks for the existing 0600.
  ASSERT_TRUE(fs::WriteFileAtomic(path, std::string("two\0three", 9)));
  EXPECT_EQ(Read(path), std::string("two\0three", 9));
  EXPECT_EQ(fs::Mode(path), 0600);  // the mode is kept
  std::vector<fs::Entry> entries;
  fs::ListFolder(dir_, &entries);
  EXPECT_EQ(entries.size(), 1u);  // no temporary file left
  // The temporary file cannot be made in a missing folder, and parents are not created.
  EXPECT_FALSE(fs::WriteFileAtomic(dir_ + "/missing/x", "x"));
  EXPECT_TRUE(fs::AppendFile(path, "+"));
  EXPECT_EQ(Read(path).back(), '+');
  std::string small;
  // The file now holds 9 + 1 = 10 bytes, which is over the limit of 3.
  EXPECT_FALSE(fs::ReadFile(path, &small, 3));
  EXPECT_FALSE(fs::ReadFile(dir_, &small));
}

TEST_F(FsTest, CopyFile) {
  std::string source = Write("source.txt", "content");
  // 0640 differs from the 0600 of a fresh temporary file, so finding it on the target shows that
  // the mode was copied.
  fs::SetMode(source, 0640);
  int64_t sourceTime = 0;
  ASSERT_TRUE(fs::ModifiedTime(source, &sourceTime));
  std::string target = dir_ + "/target.txt";
  ASSERT_TRUE(fs::CopyFile(source, target, true));
  EXPECT_EQ(Read(target), "content");
  EXPECT_EQ(fs::Mode(target), 0640);
  int64_t targetTime = 0;
  ASSERT_TRUE(fs::ModifiedTime(target, &targetTime));
  // Compared to the nanosecond, so a copy that kept whole seconds only would normally fail here.
  EXPECT_EQ(targetTime, sourceTime);
  std::ofstream(source) << "new";
  EXPECT_FALSE(fs::CopyFile(source, target, true));  // kept
  EXPECT_EQ(Read(target), "content");
  EXPECT_TRUE(fs::CopyFile(source, target, false));  // replaced
  EXPECT_EQ(Read(target), "new");
  EXPECT_FALSE(fs::CopyFile(dir_ + "/none", target, false));
  EXPECT_FALSE(fs::CopyFile(dir_, dir_ + "/folder-copy", false));  // folders are not files
  EXPECT_FALSE(fs::CopyFile(source, dir_ + "/missing/x", false));
  EXPECT_EQ(Read(target), "new");
}

TEST_F(FsTest, MoveFileNeverReplaces) {
  std::string a = Write("a", "A"), b = Write("b", "B");
  // Both names are in one folder, so the refusal comes from the rename itself and the copying
  // branch is not entered.
  EXPECT_FALSE(fs::MoveFile(a, b));
  EXPECT_EQ(Read(b), "B");
  EXPECT_TRUE(fs::MoveFile(a, dir_ + "/c"));
  EXPECT_FALSE(fs::Exists(a));
  EXPECT_EQ(Read(dir_ + "/c"), "A");
  EXPECT_FALSE(fs::MoveFile(dir_ + "/none", dir_ + "/d"));
  std::string e = Write("e", "E");
  EXPECT_TRUE(fs::MoveFile(dir_ + "/c", e, true));
  EXPECT_EQ(Read(e), "A");
  EXPECT_FALSE(fs::MoveFile(dir_ + "/c", e, true));  // a missing source leaves the target alone
  EXPECT_EQ(Read(e), "A");
  EXPECT_FALSE(fs::RemoveFile(dir_));
  EXPECT_TRUE(fs::RemoveFile(b));
}

TEST_F(FsTest, Folders) {
  EXPECT_TRUE(fs::MakeFolders(dir_ + "/x/y/z"));
  EXPECT_TRUE(fs::IsFolder(dir_ + "/x/y/z"));
  EXPECT_FALSE(fs::MakeFolder(dir_ + "/x"));  // exists
  // x still holds y, and rmdir takes only empty folders.
  EXPECT_FALSE(fs::RemoveEmptyFolder(dir_ + "/x"));
  EXPECT_TRUE(fs::RemoveEmptyFolder(dir_ + "/x/y/z"));
  Write("file", "");
  // The parent exists but is a regular file, so neither mkdir nor the IsFolder check after it
  // succeeds.
  EXPECT_FALSE(fs::MakeFolders(dir_ + "/file/sub"));
}

TEST_F(FsTest, TempRootIsPrivateAndOurs) {
  std::string root = fs::TempRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(fs::TempRoot(), root);
  struct stat st;
  // lstat rather than stat, so a link standing in for the folder would be noticed.
  ASSERT_EQ(lstat(root.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  std::string a = fs::MakePrivateFolder("work"), b = fs::MakePrivateFolder("work");
  EXPECT_NE(a, b);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(a.rfind(root + "/work", 0), 0u);
  EXPECT_EQ(fs::Mode(a), 0700);
  // A child process that ends leaves its parent's folder alone, and gets a
  // folder of its own.
  pid_t pid = fork();
  // The child reports through its exit code, since expectations failing in it would not reach the
  // parent. Its first TempRoot call sees another pid as owner and makes a new folder; the second
  // returns that one.
  if (pid == 0) _exit(fs::TempRoot() != root && !fs::TempRoot().empty() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so a child ended by a signal fails the
  // test.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::IsFolder(root));
}

TEST_F(FsTest, KnownFolders) {
  setenv("XDG_DATA_HOME", "/data-home", 1);
  EXPECT_EQ(fs::DataHome(), "/data-home");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  // Relies on HomeFolder finding a home; without one DataHome returns an empty text.
  EXPECT_EQ(fs::DataHome(), fs::HomeFolder() + "/.local/share");
  unsetenv("XDG_DATA_HOME");
  setenv("XDG_DATA_DIRS", "/a/share:/b/share", 1);
  EXPECT_EQ(fs::CommonDataFolder(), "/a/share");
  // The variable belongs to the whole process, and the built-in default shows only once it is
  // gone.
  unsetenv("XDG_DATA_DIRS");
  EXPECT_EQ(fs::CommonDataFolder(), "/usr/local/share");
  EXPECT_FALSE(fs::CurrentFolder().empty());
}

}  // namespace
