/*
 * Feeds hand-packed bytes to SwfBitReader and ReadSwfStageRect and checks the values, the position
 * and the overrun flag. The reads share one reader, so each depends on those before it.
 */
#include "shared/SwfBitReader.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SwfBitReader, FieldsMostSignificantBitFirstSignedAndAligned) {
  // 101 | 11111 | 0000 0001 ... : UB[3]=5, SB[5]=-1, then an aligned U16.
  const std::vector<std::uint8_t> b = {0b10111111, 0x34, 0x12, 0x80};
  SwfBitReader r(b);
  EXPECT_EQ(r.UB(3), 5u);
  EXPECT_EQ(r.SB(5), -1);
  EXPECT_EQ(r.U16(), 0x1234u);
  // A field of no width takes no bits: UB(1) below still gets the top bit of 0x80.
  EXPECT_EQ(r.SB(0), 0);
  EXPECT_EQ(r.UB(1), 1u);
  r.Align();
  EXPECT_EQ(r.Pos(), 4u);
  EXPECT_FALSE(r.Overrun());
  EXPECT_EQ(r.UB(32), 0u);  // past the end: zero bits
  EXPECT_TRUE(r.Overrun());
}

TEST(SwfBitReader, StageRectangleOfAMovieHeader) {
  // Nbits 15: 0, 11000 (550 px), 0, 8000 (400 px) in twips.
  std::vector<std::uint8_t> b(9, 0);
  // 5 + 60 bits, most significant first.
  std::vector<bool> out;
  for (int i = 4; i >= 0; --i) out.push_back((15 >> i) & 1);
  for (std::uint32_t v : {0u, 11000u, 0u, 8000u})
    for (int i = 14; i >= 0; --i) out.push_back((v >> i) & 1);
  // Bit 10, for example, goes to byte 1 with mask 0x20.
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i]) b[i / 8] |= std::uint8_t(0x80 >> (i % 8));
  SwfBitReader r(b);
  SwfStageRect rect = ReadSwfStageRect(r);
  EXPECT_EQ(rect.xMax, 11000u);
  EXPECT_EQ(rect.yMax, 8000u);
  EXPECT_FALSE(r.Overrun());
  // Five bytes hold 40 bits, but the rectangle needs 65.
  SwfBitReader shortOne(std::span<const std::uint8_t>(b).first(5));
  ReadSwfStageRect(shortOne);
  EXPECT_TRUE(shortOne.Overrun());
}
