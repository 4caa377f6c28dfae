#include "converter/media/PictureColorTransform.h"

#include <gtest/gtest.h>

#include "converter/swf/SwfRecords.h"

TEST(PictureColorTransform, NullWhenNothingChangesElseMultiplierAndAddTerms) {
  EXPECT_EQ(PictureColorTransform(0, 0x10000), nullptr);
  std::unique_ptr<SwfCxform> t = PictureColorTransform(16384, 0x10000);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->mult[0], 256);
  EXPECT_EQ(t->mult[3], 256);
  EXPECT_EQ(t->add[2], 127);
  EXPECT_EQ(t->add[3], 0);
  EXPECT_TRUE(t->hasAdd && t->hasMult);
  std::unique_ptr<SwfCxform> strong = PictureColorTransform(0, 0x7FFFFFFF);  // contrast held at 63.996
  ASSERT_NE(strong, nullptr);
  EXPECT_EQ(strong->mult[1], 16383);
}

// Brightness and contrast far outside what PowerPoint writes: the add term
// stays a bounded number instead of an out-of-range conversion.
TEST(PictureColorTransform, ExtremeValuesGiveBoundedAddTerms) {
  std::unique_ptr<SwfCxform> up = PictureColorTransform(0x7FFFFFFF, 0x7FFFFFFF);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->add[0], 32767);
  std::unique_ptr<SwfCxform> down = PictureColorTransform(INT32_MIN, 0x7FFFFFFF);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->add[0], -32768);
}
