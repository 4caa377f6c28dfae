/*
 * Pins how a file that a presentation refers to is located. A linked path is cut down to its last
 * component, the folders to search come from the presentation's own path, and the lookup takes the
 * first folder with a real file of that bare name. Each test covers one of these steps, and only
 * the lookup works on disk, in a tree it builds itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "converter/base/FindFileInFolders.h"
#include "converter/base/tests/TestFiles.h"
#include "shared/TextConversion.h"

namespace {

TEST(FindFileInFoldersTest, FirstFolderWithAFileOfTheNameWins) {
  std::string root = Scratch("find");
  // A pipe left by an earlier run would make mkfifo fail and end the test there.
  std::filesystem::remove_all(root);
  for (const char* d : {"/a/logo.png", "/b", "/c", "/d"}) std::filesystem::create_directories(root + d);
  WriteAll(root + "/c/logo.png", "c");
  WriteAll(root + "/d/logo.png", "d");
  ASSERT_EQ(mkfifo((root + "/b/logo.png").c_str(), 0600), 0);  // would block a reader
  const std::u16string a = Utf8ToWide(root + "/a"), b = Utf8ToWide(root + "/b"), c = Utf8ToWide(root + "/c"),
                       d = Utf8ToWide(root + "/d");
  std::u16string path = u"stale";
  // a holds a folder of that name, b a pipe: c comes before d.
  EXPECT_TRUE(converter::FindFileInFolders(u"logo.png", {a, b, c, d}, path));
  EXPECT_EQ(path, c + u"/logo.png");
  // The path still holds c's result here, so an empty value afterwards shows that a failed search
  // clears it.
  EXPECT_FALSE(converter::FindFileInFolders(u"logo.png", {a, b}, path));
  EXPECT_EQ(path, u"");
  path = u"stale";
  EXPECT_FALSE(converter::FindFileInFolders(u"logo.png", {}, path));
  EXPECT_EQ(path, u"");
  // Only a bare name is looked for: never a path that climbs out of the folders.
  for (const char16_t* name : {u"../c/logo.png", u"c/logo.png", u"..", u""}) {
    // From b, "../c/logo.png" leads to a file that does exist, so merely joining folder and name
    // would find it.
    EXPECT_FALSE(converter::FindFileInFolders(name, {b}, path)) << WideToUtf8(name);
    EXPECT_EQ(path, u"");
  }
}

TEST(FindFileInFoldersTest, LinkedFileNameIsTheLastComponentOrNothing) {
  // Slash, backslash and drive colon all end a component. The \x01 literal is split in two because
  // the hex escape would otherwise swallow the "b" after it.
  const struct {
    const char16_t* documentPath;
    const char16_t* name;
  } cases[] = {
      {u"C:\\Users\\someone\\voice.mp3", u"voice.mp3"},
      {u"/etc/movies/intro.swf", u"intro.swf"},
      {u"../../outside/intro.swf", u"intro.swf"},
      {u"..\\intro.swf", u"intro.swf"},
      {u"C:intro.swf", u"intro.swf"},
      {u"intro.swf", u"intro.swf"},
      {u"", u""},
      {u"..", u""},
      {u"movies/..", u""},
      {u"C:\\movies\\", u""},
      {u"movies/.", u""},
      {u"C:", u""},
      {u"a\x01"
       u"b.swf",
       u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(converter::LinkedFileName(c.documentPath), std::u16string(c.name))
        << WideToUtf8(c.documentPath);
}

TEST(FindFileInFoldersTest, LinkedFilesAreSearchedBesideThePresentation) {
  // The order counts, since the lookup takes the first match: the presentation's own folder comes
  // first.
  const std::vector<std::u16string> expected = {u"/decks/", u"/decks/externalTemp", u"/decks/external",
                                                u"/decks/converted"};
  EXPECT_EQ(converter::LinkedFileFolders(u"/decks/talk.ppt"), expected);
  EXPECT_TRUE(converter::LinkedFileFolders(u"").empty());
}

}  // namespace
