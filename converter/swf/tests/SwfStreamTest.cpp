/*
 * Checks the exact bytes the SWF writer produces, from single bit fields up to saved movies. The
 * stream tests write into a SwfStream and compare its bytes as hex text, or against a plain
 * one-bit-at-a-time model. The movie tests save to a scratch file, read it back and check header
 * fields and tags at fixed offsets. Character ids come from a counter that outlives a single
 * movie, so tests that create movies or tags use a fixture that resets it before and after.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfSoundTags.h"
#include "converter/swf/tests/SwfTestBytes.h"
#include "platform/fs/tests/TestScratch.h"

using namespace swftest;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so callers compare the whole
// content or assert the size before indexing.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Scratch(const std::string& name) { return fw_test::ScratchPath(name); }

class SwfMovieTest : public ::testing::Test {
protected:
  // Base, counter and restore switch are shared state; resetting on both sides keeps one test's
  // SetCharacterIDBase or SetCharacterIDRestore(false) from changing the ids another test expects.
  void SetUp() override { ResetCharacterIDState(); }
  void TearDown() override { ResetCharacterIDState(); }
};

}  // namespace

TEST(SwfStreamTest, BitsFillFromTheHighEndAndFlushWithZeros) {
  // Eleven bits, 101 then 11111111, give 1011 1111 111; the flush adds five zeros, so the second
  // byte is E0.
  EXPECT_EQ(Written([](SwfStream& s) {
              s.WriteBits(0b101, 3);
              s.WriteBits(0xFF, 8);
              s.FlushBits();
            }),
            "BF E0");
  // A zero-width field must leave no byte behind, even when the value has bits set.
  EXPECT_EQ(Written([](SwfStream& s) { s.WriteBits(0xFFFFFFFF, 0); }), "");
  EXPECT_EQ(Written([](SwfStream& s) { s.WriteBits(0x89ABCDEF, 32); }), "89 AB CD EF");
  // A field wider than the value: the high bits are zeros (no shift past 31).
  EXPECT_EQ(Written([](SwfStream& s) { s.WriteBits(0x89ABCDEF, 40); }), "00 89 AB CD EF");
  // Whole integers go out low byte first, unlike bit fields, which go out high bit first.
  EXPECT_EQ(Written([](SwfStream& s) {
              s.WriteUI16(0x1234);
              s.WriteUI32(0xA1B2C3D4);
            }),
            "34 12 D4 C3 B2 A1");
}

// Fields of every width from 0 to 40 at every offset inside a byte, against
// a writer that sets one bit at a time.
TEST(SwfStreamTest, FieldsOfAnyWidthAtAnyOffsetPackAsSingleBitsWould) {
  std::vector<std::uint8_t> expected;
  int bit = 0;
  // Opens a new zero byte at each multiple of eight bits, so the unused tail of the last byte is
  // already what FlushBits should leave.
  auto put = [&](bool on) {
    if (bit % 8 == 0) expected.push_back(0);
    if (on) expected.back() |= std::uint8_t(0x80 >> (bit % 8));
    ++bit;
  };
  SwfStream s;
  std::uint32_t value = 0x9E3779B9;
  for (int round = 0; round < 3; ++round)
    for (int n = 0; n <= 40; ++n) {
      // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run and a
      // failure can be repeated.
      value = value * 1664525u + 1013904223u;
      s.WriteBits(value, n);
      // Bits 32 and up are expected as zeros; testing i < 32 first also keeps the model from
      // shifting a 32-bit value too far, which is undefined.
      for (int i = n - 1; i >= 0; --i) put(i < 32 && ((value >> i) & 1));
      // Mixes in a whole byte after widths 3, 10, 17, 24, 31 and 38. The model adds its eight bits
      // with no padding, so WriteUI8 must carry on from a partly filled byte.
      if (n % 7 == 3) {
        s.WriteUI8(value >> 8);
        for (int i = 7; i >= 0; --i) put((value >> (8 + i)) & 1);
      }
    }
  s.FlushBits();
  EXPECT_EQ(s.ToBytes(), expected);
}

TEST(SwfStreamTest, TagHeaderFormDependsOnLengthAndCode) {
  // The short header is code << 6 | length, low byte first: code 2 with length 62 is 128 + 62 =
  // 0xBE. A length field of 63 marks the long form, where a 32-bit length follows.
  struct Case {
    int code;
    std::size_t length;
    const char* header;
  } cases[] = {
      {1, 0, "40 00"},
      {2, 62, "BE 00"},              // 62 still fits the short form
      {2, 63, "BF 00 3F 00 00 00"},  // 63 takes the long form
      {19, 0, "FF 04 00 00 00 00"},  // SoundStreamBlock: always long
      {19, 4, "FF 04 04 00 00 00"},
  };
  // With no body only the header is written, so the length can be tested without supplying that
  // much data.
  for (const Case& c : cases)
    EXPECT_EQ(Written([&](SwfStream& s) { s.WriteTag(c.code, c.length, nullptr); }), c.header)
        << "code " << c.code << " length " << c.length;
}

TEST(SwfStreamTest, DataBlocksCountInSizeAndLandAtTheirPositionThroughAppends) {
  const std::uint8_t block[] = {0xAA, 0xBB, 0xCC};
  SwfStream body;
  body.WriteUI8(1);
  body.AddDataBlock(block, sizeof block);
  body.WriteUI8(2);
  body.WriteBits(0b11, 2);  // partly filled byte travels with the append
  // 1 + 3 + 1 bytes; the two pending bits are not counted until a flush completes their byte.
  EXPECT_EQ(body.GetSize(), 5u);

  SwfStream out;
  out.WriteUI8(0x77);
  // The length has to be taken before the append, because appending moves the block out of body
  // and shrinks its size. Here 5 << 6 | 5 is 0x0145, written 45 01.
  out.WriteTag(5, body.GetSize(), &body);
  out.FlushBits();
  EXPECT_EQ(ToHex(out.ToBytes()), "77 45 01 01 AA BB CC 02 C0");
  EXPECT_EQ(out.GetSize(), 9u);
  EXPECT_EQ(body.GetSize(), 2u);  // its blocks moved to out

  std::string path = Scratch("blocks.bin");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(out.WriteToFile(f));
  // Closing flushes the C library's buffer; reading the file back earlier could miss bytes.
  std::fclose(f);
  EXPECT_EQ(ToHex(ReadFile(path)), "77 45 01 01 AA BB CC 02 C0");
}

TEST_F(SwfMovieTest, EmptyMovieIsHeaderAndEndTag) {
  SwfMovie movie;
  std::string path = Scratch("empty.swf");
  // The 23 bytes (0x17) are signature and version 4, length 4, RECT 9, frame rate 2, frame count 2
  // and the End tag 2. The RECT starts with 10000, meaning 16-bit fields, and the rate 25 is
  // stored as 8.8 fixed point, 00 19.
  ASSERT_TRUE(movie.Save(path, 11000, 8000, 25, 6));
  EXPECT_EQ(ToHex(ReadFile(path)), "46 57 53 06 17 00 00 00 80 00 01 57 C0 00 00 FA 00 00 19 00 00 00 00");
}

TEST_F(SwfMovieTest, HeaderCarriesLengthAndFrameCount) {
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfSetBackgroundColor>(SwfColor(1, 2, 3, 4)));
  movie.AddTag(std::make_unique<SwfShowFrame>());
  movie.AddTag(std::make_unique<SwfShowFrame>());
  EXPECT_EQ(movie.FrameCount(), 2);
  std::string path = Scratch("frames.swf");
  ASSERT_TRUE(movie.Save(path, 16000, 12000, 25, 6));
  Bytes b = ReadFile(path);
  // Header 21, background tag 5, two ShowFrames and End 2 each. At 32 bytes the total fits the low
  // byte of the length field, so checking b[4] is enough; b[19] is the low byte of the frame
  // count.
  ASSERT_EQ(b.size(), 21u + 5 + 2 + 2 + 2);
  EXPECT_EQ(b[4], b.size());
  EXPECT_EQ(b[19], 2);
  // background colour without alpha, then two ShowFrames and End
  EXPECT_EQ(ToHex(Bytes(b.begin() + 21, b.end())), "43 02 01 02 03 40 00 40 00 00 00");
}

TEST_F(SwfMovieTest, StageTooLargeForTheFixedFieldsGetsWiderFields) {
  SwfMovie movie;
  // RECT fields are signed: 16 bits reach only 32767, so 40000 needs 17.
  ASSERT_TRUE(movie.Save(Scratch("large.swf"), 40000, 100, 25, 6));
  Bytes b = ReadFile(Scratch("large.swf"));
  // RECT of 5 + 4 x 17 bits: 10 bytes, the header 22 bytes
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(ToHex(Bytes(b.begin() + 8, b.end())), "88 00 01 38 80 00 00 00 32 00 00 19 00 00 00 00");
}

TEST_F(SwfMovieTest, CompressedMovieInflatesToTheSameBytes) {
  SwfMovie movie;
  movie.AddTag(std::make_unique<SwfShowFrame>());
  Bytes plain = movie.ToBytes();
  std::string path = Scratch("packed.swf");
  ASSERT_TRUE(movie.Save(path, 2000, 2000, 25, 6, 0, true));
  Bytes packed = ReadFile(path);
  ASSERT_GT(packed.size(), 8u);
  EXPECT_EQ(packed[0], 'C');
  // Only the first letter differs in the first eight bytes: the version and length stay
  // uncompressed, and the length is that of the inflated movie.
  EXPECT_EQ(Bytes(packed.begin() + 1, packed.begin() + 8), Bytes(plain.begin() + 1, plain.begin() + 8));
}

TEST_F(SwfMovieTest, SaveReportsAFileThatCannotBeOpened) {
  SwfMovie movie;
  std::string path = Scratch("no-such-folder/movie.swf");
  EXPECT_FALSE(movie.Save(path, 100, 100, 25, 6));
  // Looks only for the file name, so the wording of the message may change freely.
  EXPECT_NE(movie.SaveError().find("movie.swf"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SwfMovieTest, SaveReportsAFolderInPlaceOfTheFile) {
  SwfMovie movie;
  std::string path = Scratch("a-folder.swf");
  std::filesystem::create_directories(path);
  EXPECT_FALSE(movie.Save(path, 100, 100, 25, 6));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SwfStreamTest, WriteToFileReportsARefusedWrite) {
  std::string path = Scratch("readonly.bin");
  { std::ofstream(path) << "x"; }
  // Mode "rb" needs an existing file, hence the one written just before; a stream opened for
  // reading refuses the write.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  SwfStream s;
  s.WriteUI32(1);
  EXPECT_FALSE(s.WriteToFile(f));
  std::fclose(f);
}

TEST_F(SwfMovieTest, RestoreSwitchRenumbersEachMovieFromTheBase) {
  SetCharacterIDBase(100);
  // The id is read before the move, since shape is null afterwards. The movie is created before
  // the shape and destroyed on return, so each call covers one movie's whole life.
  auto firstId = [] {
    SwfMovie movie;
    auto shape = std::make_unique<SwfDefineShape>(SwfRect());
    std::uint16_t id = shape->GetCharacterID();
    movie.AddTag(std::move(shape));
    EXPECT_TRUE(movie.Save(Scratch("ids.swf"), 100, 100, 25, 6));
    return id;
  };
  EXPECT_EQ(firstId(), 102);  // base part and own id: two draws
  EXPECT_EQ(firstId(), 102);
  SetCharacterIDRestore(false);
  // Still 102, because the counter was put back to 100 while the switch was on. From here nothing
  // puts it back, so the next movie draws 103 and 104.
  EXPECT_EQ(firstId(), 102);
  EXPECT_EQ(firstId(), 104);
  EXPECT_EQ(CurrentCharacterID(), 104);
}

TEST_F(SwfMovieTest, CounterWrapsAndIdRulesOfEachTagKind) {
  SetCharacterIDBase(65535);
  EXPECT_EQ(NextCharacterID(), 0);
  SetCharacterIDBase(10);
  // Braces are needed: with parentheses this would declare a function.
  SwfDefineShape a{SwfRect()};
  SwfDefineShape3 b{SwfRect()};
  EXPECT_EQ(a.GetCharacterID(), 12);
  EXPECT_EQ(b.GetCharacterID(), 14);
  SwfSoundStreamBlock block(0, 0, {});  // base id only
  EXPECT_EQ(block.GetCharacterID(), 15);
  // The given id is kept, yet the base part still draws one, which moves the counter from 15 to
  // 16.
  SwfDefineSprite given(500);
  EXPECT_EQ(given.GetCharacterID(), 500);
  EXPECT_EQ(CurrentCharacterID(), 16);
}
