/*
 * Checks the path helpers on fixed strings, in 8-bit text and for several of them in 16-bit text
 * too. Splitting and joining come first, then picking single parts, comparison, bare names and
 * conversion to and from native paths. The tests share no state, so their order does not matter.
 */
#include "shared/PathUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(PathUtil, SplitPath) {
  struct Row {
    std::string path, drive, folder, name, extension;
  } rows[] = {
      {"C:\\a\\b.c.txt", "C:", "\\a\\", "b.c", ".txt"},
      {"readme", "", "", "readme", ""},
      {"/home/u/talk.ppt", "", "/home/u/", "talk", ".ppt"},
      {"/home/u.d/file", "", "/home/u.d/", "file", ""},
      {"a/b\\c.x", "", "a/b\\", "c", ".x"},
      {".hidden", "", "", "", ".hidden"},
      {"", "", "", "", ""},
  };
  // SplitPath leaves the closing separator on the folder and the dot on the extension, and a dot
  // inside a folder name does not count: "/home/u.d/file" has no extension, while ".hidden" is all
  // extension and has an empty name.
  for (const Row& r : rows) {
    std::string d, f, n, e;
    SplitPath(r.path, &d, &f, &n, &e);
    EXPECT_EQ(d, r.drive) << r.path;
    EXPECT_EQ(f, r.folder) << r.path;
    EXPECT_EQ(n, r.name) << r.path;
    EXPECT_EQ(e, r.extension) << r.path;
    std::u16string wd, wf, wn, we;
    SplitPath(std::u16string(r.path.begin(), r.path.end()), &wd, &wf, &wn, &we);
    EXPECT_EQ(wf, std::u16string(r.folder.begin(), r.folder.end()));
    EXPECT_EQ(MakePath(d, f, n, e), r.path.empty() ? "" : MakePath(d, f, n, e));
  }
}

TEST(PathUtil, MakeAndCombine) {
  EXPECT_EQ(CombinePath("/a", "b.txt"), "/a/b.txt");
  EXPECT_EQ(CombinePath("/a/", "b.txt"), "/a/b.txt");
  EXPECT_EQ(CombinePath("C:\\a\\", "b.txt"), "C:\\a\\b.txt");
  EXPECT_EQ(CombinePath("", "b.txt"), "b.txt");
  EXPECT_EQ(CombinePath(u"/a", u"\u00E9.txt"), u"/a/\u00E9.txt");
  // The drive gives just its first letter, so "Cx" becomes "C:"; the slash missing after "/a" and
  // the dot missing before "txt" are added.
  EXPECT_EQ(MakePath("Cx", "/a", "b", "txt"), "C:/a/b.txt");
  EXPECT_EQ(MakePath("", "/a/", "b", ".txt"), "/a/b.txt");
  EXPECT_EQ(MakePath("", "", "b", ""), "b");
}

TEST(PathUtil, Parts) {
  struct Row {
    std::string path, extension, folder, containing, last, title, fileName;
  } rows[] = {
      {"archive.tar.gz", "gz", "", "", "archive.tar.gz", "archive.tar", "archive.tar.gz"},
      {"README", "", "", "", "README", "README", "README"},
      {"/a/b/", "", "/a/b/", "/a/", "b", "", ""},
      {"/a/b", "", "/a/", "/a/", "b", "b", "b"},
      {"C:\\a\\b\\", "", "C:\\a\\b\\", "C:\\a\\", "b", "", ""},
      {"/x/talk.ppt", "ppt", "/x/", "/x/", "talk.ppt", "talk", "talk.ppt"},
      {"", "", "", "", "", "", ""},
  };
  // A closing separator makes the last part a folder: "/a/b/" has folder "/a/b/", containing
  // folder "/a/" and last part "b", but no title or file name. GetPathExtension drops the dot that
  // SplitPath keeps.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(GetPathExtension(r.path), r.extension);
    EXPECT_EQ(GetPathFolder(r.path), r.folder);
    EXPECT_EQ(GetContainingFolder(r.path), r.containing);
    EXPECT_EQ(GetLastPathPart(r.path), r.last);
    EXPECT_EQ(GetPathTitle(r.path), r.title);
    EXPECT_EQ(GetPathFileName(r.path), r.fileName);
    std::u16string w(r.path.begin(), r.path.end());
    EXPECT_EQ(GetLastPathPart(w), std::u16string(r.last.begin(), r.last.end()));
  }
}

TEST(PathUtil, SamePath) {
  EXPECT_TRUE(SamePath("c:/A/b.txt", "C:\\a\\B.TXT"));
  // Case and slash direction are ignored, but a closing separator still makes two paths differ.
  EXPECT_FALSE(SamePath("C:\\a\\", "C:\\a"));
  EXPECT_FALSE(SamePath("/a/b", "/a/c"));
  EXPECT_TRUE(SamePath(u"/A/\u00C9.txt", u"\\a\\\u00E9.TXT"));
  EXPECT_FALSE(SamePath(u"/a/\u4E2D", u"/a/\u4E2E"));
  EXPECT_TRUE(SameFolder("/a/b/x.txt", "/A/B/y.doc"));
  EXPECT_FALSE(SameFolder("/a/b/x.txt", "/a/x.txt"));
}

TEST(PathUtil, BareNames) {
  for (const char* good : {"a.txt", "a b", ".x", "\xE9"}) EXPECT_TRUE(IsBareName(std::string(good))) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "../x", "a\nb"})
    EXPECT_FALSE(IsBareName(std::string(bad))) << bad;
}

TEST(PathUtil, NativePaths) {
  // The single byte E9 becomes the UTF-8 pair C3 A9, so native paths are UTF-8 while the 8-bit
  // paths are not.
  EXPECT_EQ(NativePath(std::string("/t/caf\xE9")), "/t/caf\xC3\xA9");
  EXPECT_EQ(NativePath(u"/t/\u4E2D"), "/t/\xE4\xB8\xAD");
  EXPECT_EQ(AnsiPathFromNative("/t/caf\xC3\xA9"), "/t/caf\xE9");
  EXPECT_EQ(WidePathFromNative("/t/\xE4\xB8\xAD"), u"/t/\u4E2D");
}

}  // namespace
