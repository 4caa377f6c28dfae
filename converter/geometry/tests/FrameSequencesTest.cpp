/*
 * Pins down the arithmetic of colour-transform and matrix sequences, and of the builder that walks
 * a path of segments and yields one matrix per frame. The sequence tests use plain translations,
 * so an element can be recognised by its x offset. The motion tests vary the duration, the kind of
 * matrix and the flag value passed to BuildSequence, then feed it paths it has to refuse or bound.
 */
#include <gtest/gtest.h>

#include "converter/geometry/FrameSequences.h"

namespace {

std::vector<std::int32_t> TranslationsX(const MatrixSequence& s) {
  std::vector<std::int32_t> xs;
  for (const SwfMatrix& m : s) xs.push_back(m.translateX);
  return xs;
}

}  // namespace

TEST(FrameSequencesTest, CxformSequenceAssignAndConcat) {
  SwfCxform a(true, false, 256, 256, 256, 256, 1, 0, 0, 0), b(true, false, 256, 256, 256, 256, 2, 0, 0, 0);
  CxformSequence s;
  s.Append(a);
  s.Append(b);
  CxformSequence one;
  one.Assign(b);
  CxformSequence joined = s.Concat(one);
  ASSERT_EQ(joined.Size(), 3u);
  EXPECT_EQ(joined[0].add[0], 1);
  EXPECT_EQ(joined[2].add[0], 2);
  // Assign replaces what was there, whether given a sequence (two elements) or a single value
  // (back to one).
  one.Assign(s);
  EXPECT_EQ(one.Size(), 2u);
  one.Assign(a);
  EXPECT_EQ(one.Size(), 1u);
}

TEST(FrameSequencesTest, MatrixSequenceOperations) {
  MatrixSequence a, b;
  for (int i = 1; i <= 3; ++i) a.Append(SwfMatrix::Translation(i, 0));
  for (int i = 1; i <= 5; ++i) b.Append(SwfMatrix::Translation(10 * i, 0));
  MatrixSequence m = MatrixSequence::Multiply(a, b);
  // Elements are paired by index: 1+10, 2+20, 3+30. Once the shorter sequence runs out, the longer
  // one's 40 and 50 stand alone.
  EXPECT_EQ(TranslationsX(m), (std::vector<std::int32_t>{11, 22, 33, 40, 50}));
  // Translations add up the same in either order, so swapping the operands only changes which side
  // is the shorter.
  EXPECT_EQ(TranslationsX(MatrixSequence::Multiply(b, a)), (std::vector<std::int32_t>{11, 22, 33, 40, 50}));

  MatrixSequence scaled =
      MatrixSequence::PreMultiply(SwfMatrix::Translation(5, 0), MatrixSequence::FromValue(a));
  EXPECT_EQ(TranslationsX(scaled), (std::vector<std::int32_t>{6, 7, 8}));
  // applying the sequence first, then doubling: translations double too
  MatrixSequence doubled = MatrixSequence::PostMultiply(a, SwfMatrix::Scale(2, 2));
  EXPECT_EQ(TranslationsX(doubled), (std::vector<std::int32_t>{2, 4, 6}));
  // Scales are 16.16 fixed point: 0x10000 is 1, so 0x20000 is 2.
  EXPECT_EQ(doubled[0].scaleX, 0x20000);

  EXPECT_EQ(TranslationsX(MatrixSequence::Concat(a, SwfMatrix::Translation(9, 0))),
            (std::vector<std::int32_t>{1, 2, 3, 9}));
  EXPECT_EQ(MatrixSequence::Concat(a, b).Size(), 8u);
  EXPECT_EQ(TranslationsX(a.Reversed()), (std::vector<std::int32_t>{3, 2, 1}));
  MatrixSequence c;
  c.Assign(a);
  c.Assign(SwfMatrix());
  EXPECT_EQ(c.Size(), 1u);
  EXPECT_TRUE(c[0].identity);
}

TEST(FrameSequencesTest, MotionFramesAndFlags) {
  MotionSequenceBuilder builder(25);
  PathSegmentList path;
  path.push_back(std::make_unique<LineSegment>(Point2D(0, 0), Point2D(100, 0), 0));
  path.push_back(std::make_unique<LineSegment>(Point2D(100, 0), Point2D(100, 150), 0));

  // One second: 26 points, 10 twips apart along a path of 250.
  EXPECT_EQ(builder.BuildSequence(1, 3, path, 3).Size(), 26u);
  // Flag value 0 drops both end points: 26 - 2 = 24. Element 0 is therefore the point 10 twips
  // along, not the start.
  MatrixSequence inner = builder.BuildSequence(1, 3, path, 0);
  ASSERT_EQ(inner.Size(), 24u);
  EXPECT_EQ(inner[0].translateX, 10);
  EXPECT_EQ(inner[9].translateX, 100);   // d = 100: still on the first segment
  EXPECT_EQ(inner[10].translateX, 100);  // d = 110: 10 into the second
  EXPECT_EQ(inner[10].translateY, 10);
  // Value 1 keeps just one of the two end points, 24 + 1.
  EXPECT_EQ(builder.BuildSequence(1, 3, path, 1).Size(), 25u);

  // 7 is 3 plus 4: both ends are kept, and the added 4 turns the order round, so the walk begins
  // at (100, 150).
  MatrixSequence reversed = builder.BuildSequence(1, 3, path, 7);
  ASSERT_EQ(reversed.Size(), 26u);
  EXPECT_EQ(reversed[0].translateY, 150);  // last point first
  EXPECT_EQ(reversed[25].translateX, 0);

  MatrixSequence still = builder.BuildSequence(0, 3, path, 0);  // one frame, whatever the flags
  ASSERT_EQ(still.Size(), 1u);
  EXPECT_TRUE(still[0].identity);
}

TEST(FrameSequencesTest, MotionPointKinds) {
  MotionSequenceBuilder builder(25);
  PathSegmentList path;
  path.push_back(std::make_unique<LineSegment>(Point2D(10.9, -2.5), Point2D(20, 30), 0));
  // The second argument selects the matrix kind: 3 translates, 1 skews, 0 scales and 2 rotates.
  // Translation truncates towards zero, so -2.5 gives -2 and not -3.
  MatrixSequence t = builder.BuildSequence(0, 3, path, 1);
  EXPECT_EQ(t[0].translateX, 10);
  EXPECT_EQ(t[0].translateY, -2);
  MatrixSequence skew = builder.BuildSequence(0, 1, path, 1);
  EXPECT_FALSE(skew[0].hasScale);
  // The skew is 1000 times the truncated coordinate: 10.9 gives 10 and then 10000, not 10900.
  EXPECT_EQ(skew[0].rotateSkew0, 10000);
  EXPECT_EQ(skew[0].rotateSkew1, -2000);
  MatrixSequence scale = builder.BuildSequence(0, 0, path, 1);
  // Scale keeps the fraction that translation and skew drop. The expected value is computed in
  // float as well, since a double product could truncate differently.
  EXPECT_EQ(scale[0].scaleX, static_cast<std::int32_t>(10.9f * 65536));
  PathSegmentList turn;
  // The x coordinate serves as an angle in degrees. At 90 the skew term is expected one unit below
  // 65536, the fixed-point 1.
  turn.push_back(std::make_unique<LineSegment>(Point2D(90, 0), Point2D(0, 0), 0));
  MatrixSequence rotate = builder.BuildSequence(0, 2, turn, 1);
  EXPECT_EQ(rotate[0].rotateSkew1, 65535);
}

TEST(FrameSequencesTest, MotionRefusesEmptyOrBrokenPathsAndBoundsFrames) {
  MotionSequenceBuilder builder(25);
  EXPECT_EQ(builder.BuildSequence(1, 3, PathSegmentList{}, 3).Size(), 0u);
  LineSegment line(Point2D(0, 0), Point2D(1, 1), 0);
  std::vector<const PathSegment*> withNull = {&line, nullptr};
  // One null segment makes the builder return nothing, even though the other segment is usable.
  EXPECT_EQ(builder.BuildSequence(1, 3, withNull, 3).Size(), 0u);
  std::vector<const PathSegment*> one = {&line};
  // At 25 frames a second this duration asks for about 2.5e13 matrices; the cap keeps the request
  // from exhausting memory.
  EXPECT_EQ(builder.BuildSequence(1e12, 3, one, 3).Size(),
            static_cast<std::size_t>(MotionSequenceBuilder::kMaxFrames));
  LineSegment dot(Point2D(5, 5), Point2D(5, 5), 0);  // zero length: no division by zero
  std::vector<const PathSegment*> still = {&dot};
  for (const SwfMatrix& m : builder.BuildSequence(1, 3, still, 3)) EXPECT_EQ(m.translateX, 5);
}
