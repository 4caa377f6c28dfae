#include <gtest/gtest.h>

#include <array>
#include <string>

#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Shape.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfRecords.h"

namespace {

TEST(ShapeModelExport, ResolveColorTakesExplicitColoursAsTheyAre) {
  Shape s;
  struct Case {
    uint32_t value;
    uint8_t r, g, b;
  };
  // Any flag byte but 8 gives the colour's own bytes; the alpha is opaque.
  for (const Case& c : {Case{0xFE332211, 0x11, 0x22, 0x33}, Case{0x00FF8000, 0x00, 0x80, 0xFF},
                        Case{0x10000001, 0x01, 0x00, 0x00}}) {
    SwfColor color = ResolveColor(s, c.value, nullptr, nullptr);
    EXPECT_EQ(color.red, c.r);
    EXPECT_EQ(color.green, c.g);
    EXPECT_EQ(color.blue, c.b);
    EXPECT_EQ(color.alpha, 255);
  }
}

// A scheme colour comes from the slide's own scheme, or from its master's
// when the slide follows the master's scheme; white where there is none. A
// slide that says it follows a master it does not have, as main masters
// often do, takes its own (white here turned dark backgrounds white).
TEST(ShapeModelExport, SchemeColoursFollowTheSlideOrItsMaster) {
  Presentation p;
  SlidePersistRef masterRef;
  masterRef.slideId = int32_t(0x80000001);
  auto master = std::make_unique<MasterSlide>(masterRef, false, nullptr);
  master->GetColorSchemes().Add(
      std::make_unique<ColorScheme>(std::array<uint32_t, 8>{0xFE000000, 1, 2, 0xFE112233, 4, 5, 6, 7}));
  p.mainMasters.Add(std::move(master));
  SlidePersistRef ref;
  ref.slideId = 256;
  NormalSlide slide(ref, 0, nullptr);
  slide.SetMasterId(0x80000001);
  slide.GetColorSchemes().Add(
      std::make_unique<ColorScheme>(std::array<uint32_t, 8>{0, 1, 2, 0xFE445566, 4, 5, 6, 7}));
  Shape s;
  EXPECT_EQ(s.GetColor(&p, &slide, 3)->GetValue(), 0xFE445566u);
  slide.SetSlideFlags(Slide::kFollowMasterScheme);
  EXPECT_EQ(s.GetColor(&p, &slide, 3)->GetValue(), 0xFE112233u);
  const SwfColor c = ResolveColor(s, 0x08000003, &p, &slide);
  EXPECT_EQ(c.red, 0x33);
  EXPECT_EQ(c.blue, 0x11);
  slide.SetMasterId(77);  // no such master
  EXPECT_EQ(s.GetColor(&p, &slide, 3)->GetValue(), 0xFE445566u);
  MasterSlide* main = p.FindMasterSlide(int32_t(0x80000001));
  ASSERT_NE(main, nullptr);
  main->SetSlideFlags(Slide::kFollowMasterScheme | Slide::kFollowMasterObjects);  // and master id 0
  EXPECT_EQ(s.GetColor(&p, main, 3)->GetValue(), 0xFE112233u);
  slide.SetSlideFlags(0);
  NormalSlide bare(ref, 1, nullptr);
  EXPECT_EQ(s.GetColor(&p, &bare, 3)->GetValue(), 0xFFFFFFFFu);
}

}  // namespace
