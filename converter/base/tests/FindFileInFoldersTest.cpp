#include <gtest/gtest.h>

#include <filesystem>

#include "converter/base/FindFileInFolders.h"
#include "converter/base/tests/TestFiles.h"
#include "shared/TextConversion.h"

namespace {

TEST(FindFileInFoldersTest, FirstFolderWithAFileOfTheNameWins) {
  std::string root = Scratch("find");
  std::filesystem::remove_all(root);
  for (const char* d : {"/a/logo.png", "/b", "/c", "/d"}) std::filesystem::create_directories(root + d);
  WriteAll(root + "/c/logo.png", "c");
  WriteAll(root + "/d/logo.png", "d");
  const std::u16string a = Utf8ToWide(root + "/a"), b = Utf8ToWide(root + "/b"), c = Utf8ToWide(root + "/c"),
                       d = Utf8ToWide(root + "/d");
  std::u16string path = u"stale";
  // a holds a folder of that name, b nothing: c comes before d.
  EXPECT_TRUE(converter::FindFileInFolders(u"logo.png", {a, b, c, d}, path));
  EXPECT_EQ(path, c + u"/logo.png");
  EXPECT_FALSE(converter::FindFileInFolders(u"logo.png", {a, b}, path));
  EXPECT_EQ(path, u"");
  path = u"stale";
  EXPECT_FALSE(converter::FindFileInFolders(u"logo.png", {}, path));
  EXPECT_EQ(path, u"");
}

}  // namespace
