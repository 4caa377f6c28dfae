// The asset list of a presentation: ids, copies into xoassets, the file
// layout, other elements kept, and names from the file kept inside the
// folder.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "interact/XoAssetList.h"
#include "interact/tests/InteractTestSupport.h"
#include "shared/PPTController.h"

namespace itest {
namespace {

// SetUp runs before each test, so each one starts with its own opened deck and controller. The
// xoassets path is only computed there, and the folder need not exist yet.
class XoAssetListTest : public InteractTest {
protected:
  void SetUp() override {
    InteractTest::SetUp();
    OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", 1);
    xoassets = dir / "Deck_assets" / "xoassets";
    c = std::make_unique<PPTController>();
  }
  // Creates missing parent folders first, so a test can put files into xoassets before a list has
  // made it. The stream is a temporary that closes at the end of its statement, which leaves the
  // file complete for the next call.
  void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::unique_ptr<PPTController> c;  // made once the application is there
  fs::path xoassets;
};

// The ids 1, 7 and 3 tell the rules apart: the highest plus one gives 8, while the count plus one
// or the last id plus one would give 4.
TEST_F(XoAssetListTest, IdsFollowTheHighest) {
  XoAssetList list(c.get());
  EXPECT_EQ(list.NextId(), 1);
  for (long id : {1L, 7L, 3L}) list.Add(XoAsset(id, 3, u"f", u""));
  EXPECT_EQ(list.NextId(), 8);
  // GetAsset takes a position, not an id. Three entries fill positions 0 to 2, so 5 and -1 lie
  // beyond either end.
  EXPECT_EQ(list.GetAsset(5).GetId(), -1) << "outside: the default asset";
  EXPECT_EQ(list.GetAsset(-1).GetTypeName(), u"unknown");
}

TEST_F(XoAssetListTest, FilesAreCopiedUnderUniqueNamesAndSavedInListOrder) {
  WriteText(dir / "photo.png", "png");
  XoAssetList list(c.get());
  list.Load(u"");
  const long first = list.AddFile(W(dir / "photo.png"));
  const long second = list.AddFile(W(dir / "photo.png"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(list.GetAssetPath(first), W(xoassets / "_ast_photo.png"));
  const std::u16string secondPath = list.GetAssetPath(second);
  EXPECT_NE(secondPath, list.GetAssetPath(first));
  EXPECT_TRUE(fs::exists(NativePath(secondPath)));
  // A file already in xoassets is named, not copied.
  WriteText(xoassets / "mine.jpg", "jpg");
  const long third = list.AddFile(W(xoassets / "mine.jpg"));
  EXPECT_EQ(list.GetAssetPath(third), W(xoassets / "mine.jpg"));
  // The three files are the two copies and mine.jpg. The count has to come before Save, which adds
  // xo-assets.xml to the same folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(xoassets), fs::directory_iterator()), 3);
  list.Save(u"");
  EXPECT_EQ(c->GetCustomProperty(u"_QVCSOASSETS_"), u"xo-assets.xml");

  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile((xoassets / "xo-assets.xml").c_str()), tinyxml2::XML_SUCCESS);
  auto* assets = doc.FirstChildElement("XML")->FirstChildElement("xo-assets");
  ASSERT_NE(assets, nullptr);
  EXPECT_STREQ(assets->Attribute("basepath"), xoassets.c_str());
  auto* a = assets->FirstChildElement("xo-asset");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->Attribute("id"), "1");
  EXPECT_STREQ(a->Attribute("type"), "image");
  EXPECT_STREQ(a->Attribute("filename"), "_ast_photo.png");
  EXPECT_STREQ(a->FirstAttribute()->Name(), "id");

  // A second list reads back what Save wrote, so these checks do not lean on what the first list
  // holds in memory.
  XoAssetList again(c.get());
  again.Load(u"");
  ASSERT_EQ(again.GetCount(), 3);
  EXPECT_EQ(again.GetAsset(2).fileName, u"mine.jpg");
}

TEST_F(XoAssetListTest, ReadingTypesAndKeepingOtherElements) {
  c->SetCustomProperty(u"_QVCSOASSETS_", u"other.xml");
  // The upper-case IMAGE must still read as type 3. An unknown type reads as 0 and an id that is
  // no number as -1, and the entry is kept.
  WriteText(xoassets / "other.xml",
            "<XML><keep a=\"1\"/><xo-assets><xo-asset id=\"4\" type=\"IMAGE\" filename=\"a.png\"/>"
            "<xo-asset id=\"x\" type=\"sculpture\"/></xo-assets></XML>");
  WriteText(xoassets / "a.png", "png");
  XoAssetList list(c.get());
  list.Load(u"");
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAsset(0).type, 3);
  EXPECT_EQ(list.GetAsset(1).type, 0);
  EXPECT_EQ(list.GetAsset(1).GetId(), -1);
  list.Save(u"");
  const std::string text = ReadText(xoassets / "other.xml");
  EXPECT_NE(text.find("<keep a=\"1\"/>"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(xoassets / "xo-assets.xml"));

  // Without "xo-assets" in the root the new element is appended.
  WriteText(xoassets / "other.xml", "<XML><keep/></XML>");
  // The list still holds its two entries, but the file was replaced after Load, so Save has to
  // take the other elements from the file as it is now.
  list.Save(u"");
  EXPECT_NE(ReadText(xoassets / "other.xml").find("<keep/>"), std::string::npos);
  EXPECT_NE(ReadText(xoassets / "other.xml").find("xo-assets"), std::string::npos);
}

TEST_F(XoAssetListTest, NamesFromThePresentationStayInsideTheFolder) {
  WriteText(dir / "outside.xml", "<XML><xo-assets><xo-asset id=\"1\" filename=\"a\"/></xo-assets></XML>");
  // Two steps up from Deck_assets/xoassets lead to dir, so this name points at a file that exists.
  // The empty list therefore shows a refusal, not a missing file.
  c->SetCustomProperty(u"_QVCSOASSETS_", u"../../outside.xml");
  XoAssetList list(c.get());
  list.Load(u"");
  EXPECT_EQ(list.GetCount(), 0) << "a list name with a folder part is not read";
  list.Save(u"");
  EXPECT_NE(ReadText(dir / "outside.xml").find("filename=\"a\""), std::string::npos) << "nor written";

  WriteText(dir / "secret.txt", "s");
  c->SetCustomProperty(u"_QVCSOASSETS_", u"xo-assets.xml");
  // The file name leads to the existing secret.txt, so the empty path below comes from the folder
  // rule. The entry itself still loads and counts.
  WriteText(xoassets / "xo-assets.xml",
            "<XML><xo-assets><xo-asset id=\"1\" filename=\"../../secret.txt\"/></xo-assets></XML>");
  list.Load(u"");
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAssetPath(1), u"") << "an asset file outside xoassets has no path";
}

}  // namespace
}  // namespace itest
