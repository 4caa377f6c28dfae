// The record tree: what the readers walk, and what the save code parses,
// edits and writes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "formats/ppt/RecordTree.h"
#include "formats/ppt/RecordTypes.h"
#include "formats/ppt/tests/PptBytes.h"

using namespace formats::ppt;
using namespace ppt_bytes;

namespace {

Node ParseWhole(const Bytes& bytes, std::string* damage = nullptr) {
  size_t used = 0;
  std::optional<Node> r = Parse(bytes.data(), bytes.size(), used, 0, damage);
  EXPECT_TRUE(r);
  EXPECT_EQ(used, bytes.size());
  return r ? *r : Node();
}

Bytes Written(const Node& r) {
  Bytes out;
  Write(r, out);
  return out;
}

// A container nested this deep around one atom.
Bytes Nested(int depth) {
  Bytes deep = Rec(0xF128, Bytes(4, 0));
  for (int i = 0; i < depth; ++i) deep = Rec(0xF125, deep, 0, 0xF);
  return deep;
}

}  // namespace

TEST(RecordTree, BuildsNestedContainersInFileOrder) {
  Bytes body = Cat(
      {Rec(0x0FF1, Bytes(28, 1)), Cont(0xF125, {Rec(0xF128, Bytes(16, 2)), Rec(0xF127, Bytes(32, 3))}, 1)});
  std::string damage;
  Node root = ParseContainer(0xF144000Fu, uint32_t(body.size()), body.data(), body.size(), &damage);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(root.type, 0xF144);
  ASSERT_EQ(root.kids.size(), 2u);
  EXPECT_FALSE(root.kids[0].container);
  EXPECT_EQ(root.kids[0].body, Bytes(28, 1));
  const Node& cond = root.kids[1];
  ASSERT_TRUE(cond.container);
  EXPECT_EQ(cond.type, 0xF125);
  EXPECT_EQ(cond.Instance(), 1);
  EXPECT_EQ(cond.HeaderWord(), 0xF125001Fu);
  ASSERT_EQ(cond.kids.size(), 2u);
  EXPECT_EQ(cond.kids[1].type, 0xF127);
  EXPECT_EQ(cond.kids[1].Length(), 32u);
  EXPECT_EQ(cond.Length(), 8u + 16 + 8 + 32);
  EXPECT_EQ(root.Child(0xF125), &root.kids[1]);
  EXPECT_EQ(root.Child(0xF127), nullptr);  // children only, not grandchildren
}

TEST(RecordTree, DamageIsReportedNotRead) {
  // A child longer than its parent ends the children; the body is not read
  // past.
  Bytes longChild = Rec(0xF127, Bytes(8, 0));
  longChild[4] = 200;
  Bytes body = Cat({Rec(0xF128, Bytes(4, 0)), longChild});
  std::string damage;
  Node root = ParseContainer(0xF144000Fu, uint32_t(body.size()), body.data(), body.size(), &damage);
  EXPECT_EQ(root.kids.size(), 1u);
  EXPECT_EQ(damage, "record 0xF127 at offset 12: length runs past its parent: 200");

  // A declared length beyond the bytes that exist: the bytes that exist are
  // read.
  std::string cut;
  Node partial = ParseContainer(0xF144000Fu, 1000, body.data(), 12, &cut);
  EXPECT_NE(cut.find("past the bytes that exist"), std::string::npos);
  EXPECT_EQ(partial.kids.size(), 1u);

  // Nesting deeper than the cap stops there: the container at the cap is
  // kept unopened, and only the first fault is told.
  Bytes deep = Nested(kMaxDepth + 5);
  std::string tooDeep;
  Node top = ParseContainer(0xF144000Fu, uint32_t(deep.size()), deep.data(), deep.size(), &tooDeep);
  EXPECT_NE(tooDeep.find("nested deeper than 64"), std::string::npos);
  const Node* n = &top;
  int depth = 0;
  while (n->container) n = &n->kids.at(0), ++depth;
  EXPECT_EQ(depth, kMaxDepth);
  EXPECT_TRUE(n->Unopened());
}

// Whatever the records hold, damage included, a parse writes back the bytes
// it read: the save code copies the records it does not change this way.
TEST(RecordTree, WritesBackTheBytesItParsed) {
  Bytes overlong = Rec(0x0FBA, Bytes(2, 0));
  overlong[4] = 99;
  struct Case {
    const char* name;
    Bytes bytes;
    bool damaged;
  } cases[] = {
      {"nested containers", Cont(0x03EE, {Rec(0x03EF, Bytes(24, 5), 0, 2), Cont(0x040C, {Cont(0xF002, {})})}),
       false},
      {"an empty container", Cont(0x1388, {}), false},
      {"stray bytes after the children", Rec(0x03EE, Cat({Rec(0x03EF, Bytes(4, 1)), Bytes{1, 2, 3}}), 0, 0xF),
       false},
      {"a child that runs past its parent", Rec(0x03E8, Cat({Rec(0x03E9, Bytes(4, 1)), overlong}), 0, 0xF),
       true},
      {"containers nested past the cap", Nested(kMaxDepth + 6), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damage;
    Node r = ParseWhole(c.bytes, &damage);
    EXPECT_EQ(!damage.empty(), c.damaged) << damage;
    EXPECT_EQ(r.Length(), c.bytes.size() - 8);
    EXPECT_EQ(Written(r), c.bytes);
  }
  // The stray bytes stay after the children they followed.
  Node stray = ParseWhole(cases[2].bytes);
  EXPECT_EQ(stray.kids.size(), 1u);
  EXPECT_EQ(stray.body, (Bytes{1, 2, 3}));
}

TEST(RecordTree, ARecordCutShortDoesNotParse) {
  Bytes atom = Rec(0x0FA0, Bytes(10, 'a'));
  size_t used = 0;
  EXPECT_FALSE(Parse(atom.data(), 7, used, 0));               // not even a header
  EXPECT_FALSE(Parse(atom.data(), atom.size() - 1, used, 0));  // the body runs past
  ASSERT_TRUE(Parse(atom.data(), atom.size(), used, 0));
  EXPECT_EQ(used, atom.size());
}

TEST(RecordTree, EditsAreWrittenWithTheLengthsTheyMake) {
  Bytes slide = Cont(0x03EE, {Rec(0x03EF, Bytes(24, 0), 0, 2), Cont(0x040C, {Cont(0xF002, {})})});
  Node r = ParseWhole(slide);
  r.Child(0x040C)->Child(0xF002)->kids.push_back(Atom(0x0FA0, Bytes(6, 'x'), 3));
  r.kids.push_back(Box(0x1388, {Atom(0x0FBA, Bytes(4, 'n'))}, 2));
  Bytes out = Written(r);
  EXPECT_EQ(out.size(), slide.size() + 8 + 6 + 8 + 8 + 4);
  Node back = ParseWhole(out);
  EXPECT_EQ(back.Length(), out.size() - 8);
  const Node* text = back.Child(0x040C)->Child(0xF002)->Child(0x0FA0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Instance(), 3);
  EXPECT_EQ(text->body, Bytes(6, 'x'));
  const Node* tags = back.Child(0x1388);
  ASSERT_NE(tags, nullptr);
  EXPECT_TRUE(tags->container);
  EXPECT_EQ(tags->verInst, 0x2F);
  EXPECT_EQ(tags->kids.at(0).body, Bytes(4, 'n'));
}

TEST(RecordTypes, NamesAndCodesFromOneTable) {
  struct Row {
    uint16_t code;
    const char* name;  // null: not in the table
  } rows[] = {{rt::kUserEditAtom, "UserEditAtom"},
              {0x100D, "ExMIDIAudioContainer"},
              {rt::kOfficeArtFBSE, "OfficeArtFBSE"},
              {rt::kOfficeArtBlipPNG, "OfficeArtBlipPNG"},
              {rt::kGuideAtom_2EEB, "GuideAtom"},  // a name of two codes
              {0x03FB, "GuideAtom"},
              {0x0000, nullptr},
              {0x1234, nullptr},
              {0xFFFF, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", r.code);
    EXPECT_EQ(RecordTypeName(r.code), r.name ? std::string(hex) + " " + r.name : std::string(hex));
    EXPECT_EQ(RecordTypeLabel(r.code) == nullptr, r.name == nullptr);
  }
}
