/*
 * Pins down the exact bytes of shape records and the arithmetic behind them. Most encoding checks
 * write a record into a fresh stream and compare its hex text, so a changed field order or bit
 * width shows at once. Others check matrix and colour transforms, where order, truncation and
 * limits matter, and the pen position and bounds that shape records update as they are added. The
 * last test reads a written shape back through a separate reader to prove that split edges still
 * add up.
 */
#include <gtest/gtest.h>

#include "converter/swf/SwfShapeRecords.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>

#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/swf/tests/SwfTestBytes.h"

using namespace swftest;

// The second argument is added to the bits of the value, leaving room for a sign: 1 takes 1 bit
// unsigned and 2 signed. Zero with a sign bit still gets a width of 1.
TEST(SwfRecordsTest, BitsNeeded) {
  EXPECT_EQ(SwfBitsNeeded(0, 1), 1);
  EXPECT_EQ(SwfBitsNeeded(1, 1), 2);
  EXPECT_EQ(SwfBitsNeeded(255, 0), 8);
  EXPECT_EQ(SwfBitsNeeded(256, 0), 9);
  EXPECT_EQ(SwfBitsNeeded(0xFFFFFFFFu, 0), 32);
  // The sign is dropped before comparing, so -70 beats 69.
  EXPECT_EQ(SwfMaxAbs(3, -70, 5, 69), 70u);
}

TEST(SwfRecordsTest, RecordBytes) {
  // Bit fields run from the highest bit down and the last byte is padded with zeros. For the first
  // rectangle, 100 needs 7 bits and a sign, so the 5-bit width is 01000, followed by xmin, xmax,
  // ymin and ymax in 8 bits each: 37 bits, or 5 bytes. For the general edge (3, -4), the bits are
  // 11, then 0010 for a width of 4 stored less 2, then 1 for general, 0011 and 1100, which gives
  // CA 78.
  struct Case {
    const char* what;
    std::function<void(SwfStream&)> write;
    const char* bytes;
  } cases[] = {
      {"rect", [](SwfStream& s) { SwfRect(0, 0, 100, 50).Write(s); }, "40 03 20 01 90"},
      {"negative rect", [](SwfStream& s) { SwfRect(-1, -1, 1, 1).Write(s); }, "16 E8"},
      {"zero rect", [](SwfStream& s) { SwfRect().Write(s); }, "08 00"},
      {"rgb", [](SwfStream& s) { SwfColor(1, 2, 3).Write(s); }, "01 02 03"},
      {"rgba", [](SwfStream& s) { SwfColor(1, 2, 3, 4).Write(s); }, "01 02 03 04"},
      {"identity", [](SwfStream& s) { SwfMatrix().Write(s); }, "00"},
      {"scale 20", [](SwfStream& s) { SwfMatrix::Scale(20, 20).Write(s); }, "D9 40 00 05 00 00 01 00"},
      {"translation", [](SwfStream& s) { SwfMatrix::Translation(100, -50).Write(s); }, "10 C9 9C"},
      {"rotation 90", [](SwfStream& s) { SwfMatrix::Rotation(90).Write(s); }, "84 C6 00 02 FF FF 08"},
      {"cxform mult", [](SwfStream& s) { SwfCxform(false, true, 256, 128, 0, 256, 0, 0, 0, 0).Write(s); },
       "69 00 20 00 04 00"},
      {"cxform add", [](SwfStream& s) { SwfCxform(true, false, 256, 256, 256, 256, 10, -10, 0, 0).Write(s); },
       "A8 0A FD 80 00 00"},
      {"cxform none", [](SwfStream& s) { SwfCxform().Write(s); }, "04"},
      {"solid fill", [](SwfStream& s) { SwfSolidFill(SwfColor(9, 8, 7)).Write(s); }, "00 09 08 07"},
      {"bitmap fill repeating", [](SwfStream& s) { SwfBitmapFill(true, 0x102, SwfMatrix()).Write(s); },
       "40 02 01 00"},
      {"bitmap fill clipped", [](SwfStream& s) { SwfBitmapFill(false, 5, SwfMatrix()).Write(s); },
       "41 05 00 00"},
      {"radial gradient",
       [](SwfStream& s) {
         // The first stop is given without alpha, yet FF is written for it: gradient stops here
         // carry four colour bytes. The second stop's 128 comes out as 80.
         auto list = std::make_unique<SwfRecordList<SwfGradientRecord>>();
         list->Add(std::make_unique<SwfGradientRecord>(0, SwfColor(255, 0, 0)));
         list->Add(std::make_unique<SwfGradientRecord>(255, SwfColor(0, 0, 255, 128)));
         SwfGradientFill(false, SwfMatrix(), std::move(list)).Write(s);
       },
       "12 00 02 00 FF 00 00 FF 00 00 FF 80"},
      {"line style", [](SwfStream& s) { SwfLineStyle(20, SwfColor(0, 0, 255)).Write(s); }, "14 00 00 00 FF"},
      {"vertical edge (0,0)", [](SwfStream& s) { SwfStraightEdge(0, 0).Write(s); }, "C1 00"},
      {"general edge", [](SwfStream& s) { SwfStraightEdge(3, -4).Write(s); }, "CA 78"},
      {"horizontal edge", [](SwfStream& s) { SwfStraightEdge(100, 0).Write(s); }, "D8 64"},
      {"curved edge", [](SwfStream& s) { SwfCurvedEdge(10, 0, 10, 20).Write(s); }, "90 A0 0A 50"},
      {"end", [](SwfStream& s) { SwfEndShapeRecord().Write(s); }, "00"},
      {"style change",
       [](SwfStream& s) {
         // The position needs 9 bits a coordinate, since 200 takes 8 and a sign. After the six
         // flag bits come 01001, then 100 and 200, then the fill and line indices in one bit each.
         SwfStyleChangeRecord r(true, false, true, true, 100, 200, 1, 0, 1);
         // Index widths depend on the shape's style count, which the record alone doesn't know, so
         // they are set before writing.
         r.SetFillBits(1);
         r.SetLineBits(1);
         r.Write(s);
       },
       "2D 26 46 46"},
  };
  // The name of the case is added to a failure, as all cases share this line.
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(SwfRecordsTest, MatrixConstructorsComputeTermsAndWidths) {
  SwfMatrix scale = SwfMatrix::Scale(20.0f, 20.0f);
  // Scale terms are 16.16 fixed point: 20 x 65536 = 0x140000, which takes 21 bits and a sign,
  // hence the width of 22.
  EXPECT_EQ(scale.scaleX, 0x140000);
  EXPECT_EQ(scale.scaleY, 0x140000);
  EXPECT_EQ(scale.scaleBits, 22);
  EXPECT_EQ(scale.translateBits, 1);
  EXPECT_FALSE(scale.identity);
  EXPECT_TRUE(SwfMatrix::Scale(1.0f, 1.0f).identity);
  // The product with 65536 would not fit in 32 bits, so the term is held at the limit on either
  // side.
  EXPECT_EQ(SwfMatrix::Scale(1e9f, -1e9f).scaleX, SwfMatrix::kMaxTerm);
  EXPECT_EQ(SwfMatrix::Scale(1e9f, -1e9f).scaleY, -SwfMatrix::kMaxTerm);
  EXPECT_TRUE(SwfMatrix::Rotation(0).identity);
  SwfMatrix full(false, 5, 5, false, 7, 7, 0, 0);  // flags off: terms take their neutral values
  EXPECT_TRUE(full.identity);
  EXPECT_EQ(full.scaleX, 65536);
  EXPECT_EQ(full.rotateSkew0, 0);
}

TEST(SwfRecordsTest, ConcatMatrixAppliesFirstThenSecond) {
  // The order shows in the translation: 100 moved and then doubled is 200, while scaling first
  // would leave 100.
  SwfMatrix m = ConcatMatrix(SwfMatrix::Translation(100, 0), SwfMatrix::Scale(2, 2));
  EXPECT_EQ(m.scaleX, 0x20000);
  EXPECT_EQ(m.scaleY, 0x20000);
  EXPECT_EQ(m.translateX, 200);
  EXPECT_EQ(m.translateY, 0);
  EXPECT_TRUE(m.hasScale);
  EXPECT_FALSE(m.hasRotate);

  // Rotating by 90 degrees (terms of magnitude 65535) then translating:
  // (20, 0) -> (0, -19.9997) -> (10, 0.0003); (0, 40) -> (39.9994, 0) -> (49.9994, 20)
  SwfMatrix r = ConcatMatrix(SwfMatrix::Rotation(90), SwfMatrix::Translation(10, 20));
  EXPECT_EQ(r.rotateSkew0, -65535);
  EXPECT_EQ(r.translateX, 10);
  EXPECT_EQ(TransformRect(SwfRect(20, 0, 20, 0), r), SwfRect(10, 0, 10, 0));
  EXPECT_EQ(TransformRect(SwfRect(0, 40, 0, 40), r), SwfRect(49, 20, 49, 20));
  // Two identities must stay marked as identity, which is what writes the matrix as a single 00
  // byte.
  EXPECT_TRUE(ConcatMatrix(SwfMatrix(), SwfMatrix()).identity);
}

TEST(SwfRecordsTest, TransformRectTakesTheBoundingBoxOfTheCorners) {
  // The corner (100, 50) goes to about (49.999, -99.998), and truncation toward zero gives 49 and
  // -99.
  SwfRect r = TransformRect(SwfRect(0, 0, 100, 50), SwfMatrix::Rotation(90));
  EXPECT_EQ(r, SwfRect(0, -99, 49, 0));  // terms of 65535 / 65536, truncated
  // Scales x by 0.5 and y by 2, then moves by (10, -10). The right edge 11 becomes 5.5 + 10 =
  // 15.5, cut to 15; the top -10 becomes -20 - 10 = -30.
  SwfMatrix m(true, 0x8000, 0x20000, false, 0, 0, 10, -10);
  EXPECT_EQ(TransformRect(SwfRect(-10, -10, 11, 10), m), SwfRect(5, -30, 15, 10));
}

TEST(SwfRecordsTest, ConcatCxform) {
  // The flags are add first, then multiply. A multiplier of 256 stands for 1.0.
  SwfCxform identity(false, false, 256, 256, 256, 256, 0, 0, 0, 0);
  SwfCxform both = ConcatCxform(identity, identity);
  EXPECT_FALSE(both.hasMult);
  EXPECT_FALSE(both.hasAdd);

  SwfCxform half(false, true, 128, 128, 128, 256, 0, 0, 0, 0);
  SwfCxform plus(true, false, 256, 256, 256, 256, 100, -100, 300, 0);
  // The zero multipliers here have their flag off, so they count as 256: the result is 256 x 128 /
  // 256 = 128, not 0. The add term becomes 40 x 128 / 256 = 20.
  SwfCxform c = ConcatCxform(SwfCxform(true, false, 0, 0, 0, 0, 40, 40, 40, 0), half);
  EXPECT_TRUE(c.hasMult);
  EXPECT_EQ(c.mult[0], 128);
  EXPECT_EQ(c.mult[3], 256);
  EXPECT_EQ(c.add[0], 20);  // first's add scaled by second's multiplier

  SwfCxform d = ConcatCxform(identity, plus);
  EXPECT_TRUE(d.hasAdd);
  EXPECT_FALSE(d.hasMult);
  EXPECT_EQ(d.add[0], 100);  // add terms keep the whole colour range
  EXPECT_EQ(d.add[1], -100);
  EXPECT_EQ(d.add[2], 255);  // and are limited to it
  // The width covers the neutral multiplier 256 as well, which needs one bit more than the largest
  // add term, 255.
  EXPECT_EQ(d.bits, SwfBitsNeeded(256, 1));

  // The product, 16383 x 16383 / 256, is over a million. 16383 with its sign fills 15 bits, the
  // most that the 4-bit width field can state.
  SwfCxform big(false, true, 16383, 16383, 16383, 16383, 0, 0, 0, 0);
  EXPECT_EQ(ConcatCxform(big, big).mult[0], 16383);  // multipliers stay within 15 bits
}

TEST(SwfRecordsTest, StyleArraysUseTheExtendedCountFrom255) {
  SwfFillStyleArray fills;
  // 255 is the first count that can't stand in one byte, because FF there announces a 16-bit
  // count.
  for (int i = 0; i < 255; ++i) fills.Add(std::make_unique<SwfSolidFill>(SwfColor(0, 0, 0)));
  SwfStream s;
  fills.Write(s, true);
  Bytes b = s.ToBytes();
  EXPECT_EQ(ToHex(Bytes(b.begin(), b.begin() + 3)), "FF FF 00");
  // Three count bytes, then a type byte and RGB for each fill.
  EXPECT_EQ(b.size(), 3u + 255 * 4);

  SwfLineStyleArray lines;
  lines.Add(std::make_unique<SwfLineStyle>(1, SwfColor(1, 1, 1)));
  EXPECT_EQ(Written([&](SwfStream& st) { lines.Write(st, true); }), "01 01 00 01 01 01");
}

TEST(SwfRecordsTest, ShapeWithStyleTracksPenAndBounds) {
  auto fills = std::make_unique<SwfFillStyleArray>();
  fills->Add(std::make_unique<SwfSolidFill>(SwfColor(255, 0, 0)));
  auto lines = std::make_unique<SwfLineStyleArray>();
  lines->Add(std::make_unique<SwfLineStyle>(20, SwfColor(0, 0, 255)));
  SwfShapeWithStyle shape(std::move(fills), std::move(lines));
  // One style still needs a bit, since index 0 means none and index 1 is the style.
  EXPECT_EQ(shape.NumFillBits(), 1);
  EXPECT_EQ(shape.NumLineBits(), 1);
  SwfRect bounds(0, 0, 0, 0);
  shape.AddRecord(std::make_unique<SwfStyleChangeRecord>(true, false, true, true, 0, 0, 1, 0, 1), bounds);
  shape.AddRecord(std::make_unique<SwfStraightEdge>(100, 0), bounds);
  // After both style arrays and the widths byte 11, the records are packed with no byte alignment
  // between them: the edge starts in the last bit of 27. The end record is added just before
  // writing to close the shape.
  EXPECT_EQ(Written([&](SwfStream& s) {
              shape.AddRecord(std::make_unique<SwfEndShapeRecord>(), bounds);
              shape.Write(s);
            }),
            "01 00 FF 00 00 01 14 00 00 00 FF 11 2C 27 B0 C8 00");
  // The bounds follow the pen's path only: the 20-twip line width isn't added, so the height stays
  // 0.
  EXPECT_EQ(bounds, SwfRect(0, 0, 100, 0));

  SwfRect grown(10, 10, 20, 20);
  // The pen is carried from call to call through x and y, because edges hold only relative moves.
  std::int32_t x = 0, y = 0;
  SwfStyleChangeRecord(false, false, false, true, 15, 15, 0, 0, 0).UpdateBounds(x, y, grown);
  // From (15, 15) the control point is (-15, 15) and the end is (-5, 55). The left bound -15
  // therefore comes from the control point alone.
  SwfCurvedEdge(-30, 0, 10, 40).UpdateBounds(x, y, grown);  // control point counts
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 55);
  EXPECT_EQ(grown, SwfRect(-15, 10, 20, 55));
  SwfStraightEdge(0, -100).UpdateBounds(x, y, grown);  // vertical: only dy
  EXPECT_EQ(grown, SwfRect(-15, -45, 20, 55));
}

// A metafile that draws many long edges one after the other carried the
// pen past what an int holds (found by fuzzing): it stops at the range's end.
TEST(SwfRecordsTest, PenStopsAtTheEndsOfTheRange) {
  SwfRect bounds(0, 0, 0, 0);
  std::int32_t x = 0, y = 0;
  // Each round moves x right by 2^29, so the limit is reached in the fourth round and the rest
  // push against it. The curve undoes the edge's move in y, which keeps ymin at -(2^28).
  for (int i = 0; i < 12; ++i) {
    SwfStraightEdge(1 << 28, -(1 << 28)).UpdateBounds(x, y, bounds);
    SwfCurvedEdge(1 << 28, 0, 0, 1 << 28).UpdateBounds(x, y, bounds);
  }
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(bounds.xmax, INT32_MAX);
  EXPECT_EQ(bounds.ymin, -(1 << 28));
  // The overshoot is not remembered: a move back starts from the limit itself.
  SwfStraightEdge(-(1 << 28), 0).UpdateBounds(x, y, bounds);
  EXPECT_EQ(x, INT32_MAX - (1 << 28));
}

// An edge longer than a record can move (65535 twips) is written as
// pieces that each fit and add up to it exactly; the curve's pieces keep
// to the curve. Shorter edges stay one record.
TEST(SwfShapeRecords, LongEdgesAreWrittenAsPiecesThatFit) {
  // The end point is the sum of all moves. The least piece count for straight edges is the longer
  // side divided by 65535, rounded up: 131071 is one more than two pieces can cover, so it needs
  // 3.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<SwfShapeRecord>()> make;
    int endX, endY;
    size_t minPieces;
  };
  const Case cases[] = {
      {"horizontal 200000", [] { return std::make_unique<SwfStraightEdge>(200000, 0); }, 200000, 0, 4},
      {"vertical -131071", [] { return std::make_unique<SwfStraightEdge>(0, -131071); }, 0, -131071, 3},
      {"general", [] { return std::make_unique<SwfStraightEdge>(-70000, 333333); }, -70000, 333333, 6},
      {"65535 stays one", [] { return std::make_unique<SwfStraightEdge>(65535, -65535); }, 65535, -65535, 1},
      {"curve", [] { return std::make_unique<SwfCurvedEdge>(-100000, 0, -100000, -150000); }, -200000, -150000, 3},
      {"huge curve", [] { return std::make_unique<SwfCurvedEdge>(INT32_MAX / 2, 0, 0, INT32_MAX / 2); },
       INT32_MAX / 2, INT32_MAX / 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shape = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, 0, 0));
    shape->AddSolidFill(SwfColor(0, 0, 255, 255));
    shape->FinishStyles();
    shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(false, false, true, true, 0, 0, 1, 0, 0));
    shape->AddShapeRecord(c.make());
    shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
    const auto tags = swfread::SplitTags(swfread::TagBytes(*shape));
    // Splitting an edge must add records inside the one tag, never further tags.
    ASSERT_EQ(tags.size(), 1u);
    const auto read = swfread::ReadShape(tags[0].second, true);
    ASSERT_GE(read.records.size(), 2u);
    // 64-bit sums keep a wrong set of pieces from overflowing and hiding the error.
    int64_t x = 0, y = 0;
    size_t pieces = 0;
    for (const auto& r : read.records) {
      // The style change draws nothing and would distort the piece count.
      if (r.kind == 's') continue;
      ++pieces;
      // Widened before abs, since the absolute value of the smallest int doesn't fit in an int.
      for (int v : {r.x, r.y, r.ax, r.ay}) EXPECT_LE(std::abs(int64_t(v)), 65535);
      // A curve moves by its control delta and then its anchor delta, so both count.
      x += r.x + r.ax, y += r.y + r.ay;
      // The end x picks out the one case whose curve the formula below describes.
      if (r.kind == 'c' && c.endX == -200000) {
        // Every piece's end lies on the curve from (0,0) about (-100000,0)
        // to (-200000,-150000): y = -150000 t^2 where x = -200000 t.
        const double t = double(-x) / 200000;
        // Two twips of slack allow for piece ends being whole numbers.
        EXPECT_NEAR(double(y), -150000 * t * t, 2.0);
      }
    }
    EXPECT_GE(pieces, c.minPieces);
    // The minimum alone would let a needless split pass, so an edge that fits must give exactly
    // one piece.
    if (c.minPieces == 1) EXPECT_EQ(pieces, 1u);
    // No tolerance here: rounding in the pieces must not shift the end, or later edges would start
    // in the wrong place.
    EXPECT_EQ(x, c.endX);
    EXPECT_EQ(y, c.endY);
  }
}
