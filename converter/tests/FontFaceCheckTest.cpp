#include <gtest/gtest.h>

#include "converter/FontFaceCheck.h"

namespace {

TEST(FontFaceCheckTest, StandInsAreNoSubstitutionUnknownFacesAre) {
  ModelFont arial{u"Arial", "Arial", 0, 0, 0, 0};
  std::u16string chosen = ChosenFontFace(arial);
  ASSERT_FALSE(chosen.empty()) << "no font can be loaded: fonts-liberation is not installed";
  EXPECT_EQ(chosen, u"Arial");  // its metric-compatible stand-in is meant
  ModelFont unknown{u"", "No Such Face 4711", 0, 0, 0, 0};
  std::u16string other = ChosenFontFace(unknown);
  EXPECT_FALSE(other.empty());
  EXPECT_NE(other, u"No Such Face 4711");
}

}  // namespace
