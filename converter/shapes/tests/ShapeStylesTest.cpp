#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/tests/TestFiles.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfBitmapTags.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"
#include "platform/base/ByteOrder.h"

using platform::base::Put32;

namespace {

using Props = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint32_t kMasterId = 0x80000001;
constexpr uint32_t kMasterScheme3 = 0xFE112233;  // scheme colour 3 of the master
constexpr uint32_t kSlideScheme3 = 0xFE445566;   // and of the slide

std::unique_ptr<ColorScheme> Scheme(uint32_t colour3) {
  return std::make_unique<ColorScheme>(std::array<uint32_t, 8>{0, 1, 2, colour3, 4, 5, 6, 7});
}

SlidePersistRef Ref(int32_t id) {
  SlidePersistRef r;
  r.slideId = id;
  return r;
}

// A presentation with one main master (scheme colour 3 = 0x112233) and one
// slide of that master with a scheme of its own.
struct Deck {
  Deck() : slide(Ref(256), 0, nullptr) {
    master = p.mainMasters.Add(std::make_unique<MasterSlide>(Ref(int32_t(kMasterId)), false, nullptr));
    master->GetColorSchemes().Add(Scheme(kMasterScheme3));
    slide.SetMasterId(kMasterId);
    slide.GetColorSchemes().Add(Scheme(kSlideScheme3));
  }
  Presentation p;
  MasterSlide* master;
  NormalSlide slide;
};

// A shape of 360 x 180 master units (1000 x 500 twips) with the properties.
std::unique_ptr<Shape> MakeShape(const Props& props, uint32_t type = 1, uint32_t flags = 0,
                                 ShapeRect anchor = {0, 0, 360, 180}) {
  auto s = std::make_unique<Shape>(7, flags, type);
  s->SetPropertyTable(std::make_unique<HashTable>());
  for (const auto& [id, value] : props) s->SetProperty(id, value);
  s->SetBounds(anchor);
  return s;
}

// Shade colours (colour, 16.16 position) as property 407 holds them.
void AddShades(Shape& s, const std::vector<std::pair<uint32_t, uint32_t>>& shades, uint16_t claimedCount) {
  std::vector<uint8_t> data = {uint8_t(claimedCount), uint8_t(claimedCount >> 8), 0, 0, 8, 0};
  for (const auto& [colour, position] : shades)
    for (uint32_t v : {colour, position}) Put32(data, v);
  auto entry = std::make_unique<HashTableEntry>(407, uint32_t(data.size()));
  entry->SetComplex(true);
  entry->SetComplexData(data);
  s.GetPropertyTable()->AddEntry(std::move(entry));
}

SwfDefineShape3 Character() { return SwfDefineShape3(SwfRect(0, 0, 1000, 500)); }

template <class T>
const T* Fill(const SwfDefineShape3& c, uint32_t index) {
  const auto& fills = c.FillStyles()->Records();
  if (index == 0 || index > fills.size()) return nullptr;
  return dynamic_cast<const T*>(fills[index - 1].get());
}

uint32_t Rgba(const SwfColor& c) { return uint32_t(c.red) << 24 | c.green << 16 | c.blue << 8 | c.alpha; }

std::vector<std::pair<int, uint32_t>> Stops(const SwfGradientFill& g) {
  std::vector<std::pair<int, uint32_t>> out;
  for (const auto& r : g.Records().Records()) out.emplace_back(r->Ratio(), Rgba(r->Color()));
  return out;
}

// Where the matrix takes a point.
std::pair<double, double> Map(const SwfMatrix& m, double x, double y) {
  return {x * m.scaleX / 65536.0 + y * m.rotateSkew1 / 65536.0 + m.translateX,
          x * m.rotateSkew0 / 65536.0 + y * m.scaleY / 65536.0 + m.translateY};
}

TEST(ShapeStyles, ColourArithmetic) {
  // Derived colours on the fore colour (200, 100, 0): amount 128, darker
  // with modifier 0x100, lighter otherwise.
  EXPECT_EQ(ModifyFillColor(0x10800100, 0x000064C8), 0xFE003264u);
  EXPECT_EQ(ModifyFillColor(0x10800200, 0x000064C8), 0xFE7FB1E3u);
  EXPECT_EQ(ModifyFillColor(0x10000200, 0x08000003), 0xFEFFFFFFu);  // amount 0 lightens to white

  struct FadeCase {
    uint32_t value;
    double factor;
    uint32_t want;
  };
  for (const FadeCase& c :
       {FadeCase{0xFE204080, 1.0, 0x00204080}, FadeCase{0xFE204080, 0.0, 0x00FFFFFF},
        FadeCase{0x08204080, 0.5, 0x008F9FBF}, FadeCase{0xFE204080, -1.0, 0x00FFFFFF},
        FadeCase{0xFE204080, 2.0, 0x00FFFF01}, FadeCase{0xFE204080, std::nan(""), 0x00FFFFFF}}) {
    PPTColor colour(c.value);
    colour.Fade(c.factor);
    EXPECT_EQ(colour.GetValue(), c.want) << c.factor;
  }

  uint8_t r = 1, g = 2, b = 3;
  SchemeIndexToRGB(3, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 255, 255}));
  SchemeIndexToRGB(2.9, r, g, b);  // truncated to 2
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{172, 168, 153}));
  for (double outside : {8.0, -1.0, std::nan("")}) {
    r = 1, g = 2, b = 3;
    SchemeIndexToRGB(outside, r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 2, 3})) << outside;
  }

  EXPECT_EQ(FixedToDouble(int32_t(0xFFD30000)), -45.0);
  EXPECT_EQ(FixedToDouble(0x18000), 1.5);
  EXPECT_EQ(FixedToDouble(-1), -1.0 / 65536);
  EXPECT_EQ(TruncToInt32Guarded(-2.7), -2);
  EXPECT_EQ(TruncToInt32Guarded(std::nan("")), 0);
  EXPECT_EQ(TruncToInt32Guarded(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(TruncToInt32Guarded(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(TruncToInt32Guarded(-1e12), std::numeric_limits<int32_t>::min());
}

TEST(ShapeStyles, SolidFillsInTheForeColour) {
  Deck d;
  // Solid, shade, title shade, background and unknown types all draw the
  // fore colour with the fill opacity.
  for (uint32_t type : {0u, 4u, 8u, 9u, 42u}) {
    auto s = MakeShape({{384, type}, {385, 0xFE0000FF}, {386, 0x8000}});
    SwfDefineShape3 c = Character();
    ASSERT_EQ(CreateFillStyle(*s, &c, &d.p, &d.slide, nullptr, nullptr), 1) << type;
    ASSERT_NE(Fill<SwfSolidFill>(c, 1), nullptr) << type;
    EXPECT_EQ(Rgba(Fill<SwfSolidFill>(c, 1)->Color()), 0xFF00007Fu) << type;
  }
  // A scheme colour comes from the slide's scheme, or the master's when the
  // slide follows it.
  auto s = MakeShape({{385, 0x08000003}});
  SwfDefineShape3 own = Character(), master = Character();
  CreateFillStyle(*s, &own, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(Rgba(Fill<SwfSolidFill>(own, 1)->Color()), 0x665544FFu);
  d.slide.SetSlideFlags(Slide::kFollowMasterScheme);
  CreateFillStyle(*s, &master, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(Rgba(Fill<SwfSolidFill>(master, 1)->Color()), 0x332211FFu);
  EXPECT_EQ(static_cast<ColorScheme*>(d.master->GetColorSchemes().GetFirst())->GetColor(3).GetValue(),
            kMasterScheme3);
}

// Who is filled and who has a line: the booleans with their use bit (the
// shape's, else its master placeholder's), else everything but pictures;
// a background shape is always filled, a straight line always has a line
// unless booleans say otherwise; an empty anchor gives no fill.
TEST(ShapeStyles, FillAndLineDecisions) {
  Deck d;
  d.p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x7A8, std::span<const uint8_t>()));
  for (int textType : {1, 4}) {
    auto placeholder = MakeShape({{447, 0x100000}, {511, 0x80000}});  // counting: not filled, no line
    placeholder->SetTextBox(std::make_unique<TextBox>(u"", textType, 0));
    d.master->GetShapes().Add(std::move(placeholder));
  }

  struct Case {
    const char* what;
    Props props;
    uint32_t type, flags;
    ShapeRect anchor;
    int textType;  // -1: no text box
    bool fill, line;
  };
  const ShapeRect box{0, 0, 360, 180};
  const Case cases[] = {
      {"plain shape", {}, 1, 0, box, -1, true, true},
      {"picture shape", {{260, 1}}, 75, 0, box, -1, false, false},
      {"picture with booleans", {{260, 1}, {447, 0x100010}, {511, 0x80008}}, 75, 0, box, -1, true, true},
      {"booleans without use bit", {{447, 0}, {511, 0}}, 1, 0, box, -1, true, true},
      {"use bit, off", {{447, 0x100000}, {511, 0x80000}}, 1, 0, box, -1, false, false},
      {"background picture", {{260, 1}}, 1, Shape::kBackgroundFlag, box, -1, true, false},
      {"straight line picture", {{260, 1}}, 20, 0, box, -1, false, true},
      {"straight line, line off", {{511, 0x80000}}, 20, 0, box, -1, true, false},
      {"placeholder's booleans", {}, 1, 0, box, 1, false, false},
      {"own booleans win", {{447, 0x100010}, {511, 0x80008}}, 1, 0, box, 1, true, true},
      {"text type 4 has no placeholder", {}, 1, 0, box, 4, true, true},
      {"zero width", {}, 1, Shape::kBackgroundFlag, {10, 0, 10, 180}, -1, false, true},
      {"zero height", {}, 1, 0, {0, 5, 360, 5}, -1, false, true},
  };
  for (const Case& c : cases) {
    auto s = MakeShape(c.props, c.type, c.flags, c.anchor);
    if (c.textType >= 0) s->SetTextBox(std::make_unique<TextBox>(u"", c.textType, 0));
    SwfDefineShape3 ch = Character();
    EXPECT_EQ(CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr) != 0, c.fill) << c.what;
    EXPECT_EQ(CreateLineStyle(*s, &ch, &d.p, &d.slide, nullptr) != 0, c.line) << c.what;
  }
}

TEST(ShapeStyles, LineWidthAndColour) {
  Deck d;
  struct Case {
    Props props;
    int width;
    uint32_t rgba;
  };
  for (const Case& c : {Case{{}, 15, 0x000000FF}, Case{{{459, 12700}, {448, 0xFE00FF00}}, 20, 0x00FF00FF},
                        Case{{{459, 9525}, {448, 0x08000003}}, 15, 0x665544FF},
                        Case{{{459, 0xFFFFFFFF}}, 65535, 0x000000FF}}) {
    auto s = MakeShape(c.props);
    SwfDefineShape3 ch = Character();
    ASSERT_EQ(CreateLineStyle(*s, &ch, &d.p, &d.slide, nullptr), 1);
    const SwfLineStyle& line = *ch.LineStyles()->Records()[0];
    EXPECT_EQ(line.Width(), c.width);
    EXPECT_EQ(Rgba(line.Color()), c.rgba);
  }
}

TEST(ShapeStyles, BackColourIsDerivedResolvedAndFaded) {
  Deck d;
  struct Case {
    uint32_t back, backOpacity;
    uint32_t want;  // the gradient's second stop
  };
  const Case cases[] = {
      {0x10800100, 0x10000, 0x643200FF},  // darker fore colour (200, 100, 0)
      {0x10800200, 0x10000, 0xE3B17FFF},  // lighter
      {0x08000003, 0x10000, 0x665544FF},  // scheme colour of the slide
      {0xFEFFFFFF, 0x10000, 0xFFFFFFFF},  // the default: explicit white, not derived
      {0xFE000000, 0, 0xFFFFFF00},        // transparent: faded to white
      {0xFE000000, 0x8000, 0x8080807F},   // alpha 127: half way to white
  };
  for (const Case& c : cases) {
    auto s = MakeShape({{384, 7}, {396, 100}, {385, 0xFE0064C8}, {387, c.back}, {388, c.backOpacity}});
    SwfDefineShape3 ch = Character();
    ASSERT_EQ(CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr), 1);
    const auto* g = Fill<SwfGradientFill>(ch, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Stops(*g), (std::vector<std::pair<int, uint32_t>>{{0, 0xC86400FF}, {255, c.want}})) << c.back;
  }
  EXPECT_EQ(static_cast<ColorScheme*>(d.slide.GetColorSchemes().GetFirst())->GetColor(3).GetValue(),
            kSlideScheme3);
}

TEST(ShapeStyles, FillBackOpacity) {
  auto fallback = MakeShape({{388, 0x8000}});
  EXPECT_EQ(MakeShape({})->GetFillBackOpacity(nullptr), 255);
  EXPECT_EQ(MakeShape({})->GetFillBackOpacity(fallback.get()), 127);
  EXPECT_EQ(MakeShape({{388, 0x4000}})->GetFillBackOpacity(fallback.get()), 63);
}

// The linear gradient's mode from the fill focus and angle: 1 fore-back,
// 2 back-fore, 3 fore-back-fore, 4 back-fore-back.
TEST(ShapeStyles, LinearGradientModes) {
  Deck d;
  const uint32_t fore = 0x0000FFFF, back = 0x00FF00FF;
  using Stop = std::pair<int, uint32_t>;
  const std::vector<Stop> mode1{{0, fore}, {255, back}}, mode2{{0, back}, {255, fore}},
      mode3{{0, fore}, {127, back}, {255, fore}}, mode4{{0, back}, {127, fore}, {255, back}};
  struct Case {
    int32_t focus;
    uint32_t angle;
    const std::vector<Stop>* want;
  };
  const Case cases[] = {
      {50, 0, &mode3},           {-50, 0, &mode4},        {50, 0xFFA60000, &mode4},
      {-50, 0xFFA60000, &mode3}, {100, 0, &mode1},        {0, 0, &mode2},
      {100, 0xFFD30000, &mode2}, {0, 0xFFD30000, &mode1}, {37, 0xFF790000, &mode1},
      {-100, 0x1E0000, &mode1},
  };
  for (const Case& c : cases) {
    auto s =
        MakeShape({{384, 7}, {385, 0xFEFF0000}, {387, 0xFE00FF00}, {396, uint32_t(c.focus)}, {395, c.angle}});
    SwfDefineShape3 ch = Character();
    CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
    const auto* g = Fill<SwfGradientFill>(ch, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsLinear());
    EXPECT_EQ(Stops(*g), *c.want) << c.focus << " " << std::hex << c.angle;
  }
}

// The gradient square (-16384..16384 across) spans the 1000 x 500 twips box
// along the fill angle: every corner of the box lies between the two ends.
TEST(ShapeStyles, LinearGradientSpansTheShapeAlongItsAngle) {
  Deck d;
  for (int32_t degrees : {0, -90, -30, -60, 30, 120, -170}) {
    auto s = MakeShape({{384, 7}, {396, 100}, {395, uint32_t(degrees * 65536)}});
    SwfDefineShape3 ch = Character();
    CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
    const SwfMatrix& m = Fill<SwfGradientFill>(ch, 1)->Matrix();
    EXPECT_EQ(Map(m, 0, 0), (std::pair<double, double>{500, 250})) << degrees;
    const auto [ax, ay] = Map(m, -16384, 0);
    const auto [bx, by] = Map(m, 16384, 0);
    const double ux = bx - ax, uy = by - ay, length = std::hypot(ux, uy);
    double low = 1e9, high = -1e9;
    for (auto [x, y] : {std::pair{0, 0}, {1000, 0}, {0, 500}, {1000, 500}}) {
      const double along = ((x - ax) * ux + (y - ay) * uy) / length;
      low = std::min(low, along), high = std::max(high, along);
    }
    EXPECT_NEAR(low, 0, 3) << degrees;
    EXPECT_NEAR(high, length, 3) << degrees;
  }
}

TEST(ShapeStyles, RadialGradients) {
  Deck d;
  // From a corner: radius the box's width and height, at the corner the
  // fill-to properties name.
  struct Corner {
    Props extra;
    int32_t x, y;
  };
  for (const Corner& c :
       {Corner{{}, 0, 0}, Corner{{{399, 0}}, 1000, 0}, Corner{{{398, 0}, {399, 0}}, 1000, 500}}) {
    Props props{{384, 5}, {385, 0xFEFF0000}, {387, 0xFE00FF00}};
    props.insert(props.end(), c.extra.begin(), c.extra.end());
    auto s = MakeShape(props);
    SwfDefineShape3 ch = Character();
    CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
    const auto* g = Fill<SwfGradientFill>(ch, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->IsLinear());
    EXPECT_EQ(g->Matrix().scaleX, 4000);
    EXPECT_EQ(g->Matrix().scaleY, 2000);
    EXPECT_EQ(Map(g->Matrix(), 0, 0), (std::pair<double, double>{c.x, c.y}));
    EXPECT_EQ(Stops(*g), (std::vector<std::pair<int, uint32_t>>{{0, 0x0000FFFF}, {255, 0x00FF00FF}}));
  }
  // From the centre: the anchor's size as diameter; focused fore outward.
  for (bool focused : {true, false}) {
    Props props{{384, 6}, {385, 0xFEFF0000}, {387, 0xFE00FF00}};
    if (focused) props.push_back({396, 0});
    auto s = MakeShape(props);
    SwfDefineShape3 ch = Character();
    CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
    const auto* g = Fill<SwfGradientFill>(ch, 1);
    EXPECT_EQ(g->Matrix().scaleX, 2000);
    EXPECT_EQ(g->Matrix().scaleY, 1000);
    EXPECT_EQ(Map(g->Matrix(), 0, 0), (std::pair<double, double>{500, 250}));
    EXPECT_EQ(Stops(*g).front().second, focused ? 0x0000FFFFu : 0x00FF00FFu);
  }
}

TEST(ShapeStyles, ShadeColours) {
  Deck d;
  std::vector<std::pair<uint32_t, uint32_t>> nine;
  for (uint32_t i = 0; i < 9; ++i) nine.emplace_back(0x08000000 | i, i * 0x1000);
  struct Case {
    uint32_t type;
    Props props;
    bool reversed;
  };
  const Case cases[] = {
      {7, {{396, 100}}, false}, {7, {{396, 0}}, true}, {5, {}, false}, {6, {{396, 0}}, false}, {6, {}, true},
  };
  for (const Case& c : cases) {
    Props props = c.props;
    props.insert(props.end(), {{384, c.type}, {386, 0x8000}});
    auto s = MakeShape(props);
    AddShades(*s, nine, 9);
    SwfDefineShape3 ch = Character();
    CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
    const auto stops = Stops(*Fill<SwfGradientFill>(ch, 1));
    ASSERT_EQ(stops.size(), 8u) << c.type;  // the ninth is ignored
    for (int k = 0; k < 8; ++k) {
      const int i = c.reversed ? 7 - k : k;
      const int ratio = i * 16;  // position i/16 of 1.0
      // The colour's own bytes: a scheme index stays unresolved.
      EXPECT_EQ(stops[size_t(k)],
                (std::pair<int, uint32_t>{c.reversed ? 255 - ratio : ratio, uint32_t(i) << 24 | 0x7F}))
          << c.type << " " << k;
    }
  }
  // A count beyond the data takes what the data holds; an array that
  // holds nothing leaves the fore and back colours.
  auto s = MakeShape({{384, 7}, {396, 100}, {385, 0xFE0000FF}, {387, 0xFEFFFFFF}});
  AddShades(*s, {{0xFE0000FF, 0}, {0xFE00FF00, 0x10000}}, 60000);
  SwfDefineShape3 ch = Character();
  CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(Stops(*Fill<SwfGradientFill>(ch, 1)),
            (std::vector<std::pair<int, uint32_t>>{{0, 0xFF0000FF}, {255, 0x00FF00FF}}));
  auto empty = MakeShape({{384, 7}, {396, 100}, {385, 0xFE0000FF}, {387, 0xFEFFFFFF}});
  AddShades(*empty, {}, 3);
  SwfDefineShape3 plain = Character();
  CreateFillStyle(*empty, &plain, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(Stops(*Fill<SwfGradientFill>(plain, 1)),
            (std::vector<std::pair<int, uint32_t>>{{0, 0xFF0000FF}, {255, 0xFFFFFFFF}}));
}

// The pattern tile: an 8 x 8 colour-mapped bitmap of the picture's one-bit
// rows (bottom row first), fore colour for 0 and back colour for 1.
TEST(ShapeStyles, PatternTile) {
  Deck d;
  std::vector<uint8_t> body(97, 0xEE);
  for (int k = 0; k < 8; ++k) body[65 + 4 * size_t(k)] = uint8_t(1 << k);  // row k from the bottom
  d.p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x7A8, body));
  std::vector<uint8_t> cut(74, 0xFF);  // holds the first three rows only
  d.p.pictures.Add(std::make_unique<Picture>(std::span<const uint8_t>(), 0x7A8, cut));

  struct Case {
    uint32_t blip;  // 0: none
    std::array<uint8_t, 8> topRowFirst;
  };
  const Case cases[] = {
      {1, {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1}}, {2, {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}}, {3, {}}, {0, {}}};
  for (const Case& c : cases) {
    Props props{{384, 1}, {385, 0xFE0000FF}, {386, 0x8000}, {387, 0xFE00FF00}, {388, 0x8000}};
    if (c.blip) props.push_back({390, c.blip});
    auto s = MakeShape(props);
    SwfDefineShape3 ch = Character();
    List definitions;
    ASSERT_EQ(CreateFillStyle(*s, &ch, &d.p, &d.slide, &definitions, nullptr), 1);
    ASSERT_EQ(definitions.Count(), 1);
    const auto* tile = dynamic_cast<const SwfDefineBitsLossless2*>(
        static_cast<SwfObjectItem*>(definitions.GetFirst())->GetTag());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Width(), 8);
    const auto* fill = Fill<SwfBitmapFill>(ch, 1);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->IsRepeating());
    EXPECT_EQ(fill->BitmapId(), tile->GetCharacterID());
    EXPECT_EQ(fill->Matrix().scaleX, 0x140000);
    EXPECT_EQ(fill->Matrix().translateX, -20);
    EXPECT_EQ(fill->Matrix().translateY, -20);

    std::vector<uint8_t> raw(256 * 4 + 64);
    uLongf size = raw.size();
    const auto& packed = tile->CompressedData();
    ASSERT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(size, raw.size());
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 12),
              (std::vector<uint8_t>{255, 0, 0, 127, 128, 255, 128, 255, 0, 2, 0,
                                    255}));  // fore, back opaque, (0, 2, 0)
    for (int r = 0; r < 8; ++r)
      for (int col = 0; col < 8; ++col)
        EXPECT_EQ(raw[1024 + size_t(r * 8 + col)], (c.topRowFirst[size_t(r)] >> (7 - col)) & 1)
            << c.blip << " " << r << " " << col;
  }
  // Without a list the tile goes into the movie.
  auto s = MakeShape({{384, 1}, {390, 1}});
  SwfDefineShape3 ch = Character();
  SwfMovie movie;
  CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, &movie);
  ASSERT_EQ(movie.Tags().size(), 1u);
  EXPECT_NE(dynamic_cast<const SwfDefineBitsLossless2*>(movie.Tags()[0].get()), nullptr);
}

// Texture and picture fills of a shape without a picture: a clipped
// placeholder fill, then white; no picture is not an error.
TEST(ShapeStyles, TextureAndPictureFillsWithoutBitmap) {
  Deck d;
  ConversionLog log(Scratch("styles.html"), ConversionLog::kOutputHtml, 0, 1, 1);
  d.p.SetLog(&log);
  for (uint32_t type : {2u, 3u}) {
    auto s = MakeShape({{384, type}}, 1, Shape::kBackgroundFlag);
    SwfDefineShape3 ch = Character();
    ASSERT_EQ(CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr), 2);
    const auto* placeholder = Fill<SwfBitmapFill>(ch, 1);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->IsRepeating());
    EXPECT_EQ(placeholder->BitmapId(), 0xFFFF);
    EXPECT_EQ(placeholder->Matrix().scaleX, 0x640000);
    EXPECT_EQ(Rgba(Fill<SwfSolidFill>(ch, 2)->Color()), 0xFFFFFFFFu);
  }
  EXPECT_EQ(log.GetErrorCount(), 0);
  EXPECT_EQ(d.master->backgroundPicture, 1u);
}

// A background shape of a slide that follows its master's background takes
// the fill type and back colour of the master's background shape, and on a
// title layout the master's background colour; pictures, patterns and
// shaded gradients mark the master's background as a picture.
TEST(ShapeStyles, BackgroundShapesFollowTheMaster) {
  Deck d;
  d.master->backgroundColor = 0xFE0000AA;
  d.master->GetShapes().Add(MakeShape({{384, 7}, {387, 0xFE00BB00}}, 1, Shape::kBackgroundFlag));
  d.slide.SetSlideFlags(Slide::kFollowMasterBackground);
  auto s = MakeShape({{384, 0}, {385, 0xFE0000FF}, {387, 0xFE333333}, {396, 100}}, 1, Shape::kBackgroundFlag);
  SwfDefineShape3 ch = Character();
  CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr);
  const auto* g = Fill<SwfGradientFill>(ch, 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Stops(*g), (std::vector<std::pair<int, uint32_t>>{{0, 0xAA0000FF}, {255, 0x00BB00FF}}));
  EXPECT_EQ(d.master->backgroundPicture, 0u);  // no shade colours

  d.slide.SetLayout(1);
  AddShades(*s, {{0xFE0000FF, 0}, {0xFE00FF00, 0x10000}}, 2);
  SwfDefineShape3 shaded = Character();
  CreateFillStyle(*s, &shaded, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(Stops(*Fill<SwfGradientFill>(shaded, 1)).size(), 2u);
  EXPECT_EQ(d.master->backgroundPicture, 1u);

  // Not a background shape: its own fill, and the flag is left alone.
  d.master->backgroundPicture = 0;
  SwfDefineShape3 plain = Character();
  CreateFillStyle(*(MakeShape({{384, 1}, {385, 0xFE0000FF}})), &plain, &d.p, &d.slide, nullptr, nullptr);
  EXPECT_EQ(d.master->backgroundPicture, 0u);
}

TEST(ShapeStyles, PlacementMatrixTurnsAboutTheCentre) {
  const SwfRect rect(100, 200, 300, 300);
  auto none = CreateMatrix(rect, 0);
  EXPECT_TRUE(none->identity);
  EXPECT_EQ(none->scaleX, 65536);
  for (int32_t degrees : {90, 30, -45, 180}) {
    auto m = CreateMatrix(rect, degrees * 65536);
    const auto [x, y] = Map(*m, 200, 250);
    EXPECT_NEAR(x, 200, 1) << degrees;
    EXPECT_NEAR(y, 250, 1) << degrees;
    EXPECT_EQ(m->scaleX, int32_t(std::cos(float(degrees * M_PI / 180)) * 65536.0f)) << degrees;
    EXPECT_EQ(m->rotateSkew0, -m->rotateSkew1);
  }
  auto quarter = CreateMatrix(rect, 90 * 65536);
  EXPECT_EQ(quarter->rotateSkew0, 65536);
  EXPECT_EQ(Map(*quarter, 300, 250), (std::pair<double, double>{200, 350}));
  // Far corners stay finite and in range.
  auto far = CreateMatrix(SwfRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_LE(std::abs(int64_t(far->scaleX)), 65536);
}

TEST(ShapeStyles, ShadowPlacements) {
  Deck d;
  const SwfMatrix placement = SwfMatrix::Translation(1000, 2000);
  // No shadow, or a type that is not drawn: nothing.
  for (const Props& props : {Props{}, Props{{575, 0x20000}}, Props{{575, 2}, {512, 2}},
                             Props{{575, 2}, {512, 3}}, Props{{575, 2}, {512, 4}}}) {
    EXPECT_TRUE(CreateShadowPlacements(*MakeShape(props), 9, &d.p, &d.slide, placement).empty());
  }
  // An offset shadow: one dark copy, 25400 EMU (44 twips) down and right.
  auto offset = MakeShape({{575, 2}});
  auto one = CreateShadowPlacements(*offset, 9, &d.p, &d.slide, placement);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->Depth(), 2);
  EXPECT_EQ(offset->GetDepth(), 3);
  EXPECT_EQ(one[0]->CharacterId(), 9);
  EXPECT_EQ(Map(*one[0]->Matrix(), 0, 0), (std::pair<double, double>{1044, 2044}));
  const SwfCxform& dark = *one[0]->Cxform();
  EXPECT_EQ((std::array<int32_t, 8>{dark.mult[0], dark.mult[1], dark.mult[2], dark.mult[3], dark.add[0],
                                    dark.add[1], dark.add[2], dark.add[3]}),
            (std::array<int32_t, 8>{0, 0, 0, 255, 128, 128, 128, 0}));

  // A double shadow: light at the second offset, then dark, on consecutive
  // depths; the opacity scales alpha.
  auto twice = MakeShape({{575, 2}, {512, 1}, {513, 0xFE2000A0}, {516, 0x8000}, {519, 11430}, {520, 0}});
  twice->SetDepth(5);
  auto two = CreateShadowPlacements(*twice, 9, &d.p, &d.slide, placement);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->Depth(), 5);
  EXPECT_EQ(two[1]->Depth(), 6);
  EXPECT_EQ(Map(*two[0]->Matrix(), 0, 0), (std::pair<double, double>{1020, 2000}));
  EXPECT_EQ((std::array<int32_t, 4>{two[0]->Cxform()->add[0], two[0]->Cxform()->add[1],
                                    two[0]->Cxform()->add[2], two[0]->Cxform()->mult[3]}),
            (std::array<int32_t, 4>{255, 102, 134, 128}));
  EXPECT_EQ(two[1]->Cxform()->add[0], 0xA0);

  // Emboss of a derived colour: the shape's own line colour at 60 %, the
  // second copy at the negated offset.
  auto emboss = MakeShape({{575, 2}, {512, 5}, {513, 0x10000000}, {448, 0xFE6400C8}, {517, 11430}, {518, 0}});
  auto three = CreateShadowPlacements(*emboss, 9, &d.p, &d.slide, placement);
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(Map(*three[0]->Matrix(), 0, 0), (std::pair<double, double>{980, 2000}));
  EXPECT_EQ((std::array<int32_t, 3>{three[1]->Cxform()->add[0], three[1]->Cxform()->add[1],
                                    three[1]->Cxform()->add[2]}),
            (std::array<int32_t, 3>{120, 0, 60}));

  // A turned shape's shadow keeps its offset on the screen: the offset is
  // turned back against the shape's own turn.
  auto turned = MakeShape({{575, 2}, {4, 90 * 65536}, {517, 11430}, {518, 0}});
  auto own = CreateMatrix(SwfRect(0, 0, 500, 1000), 90 * 65536);
  auto four = CreateShadowPlacements(*turned, 9, &d.p, &d.slide, *own);
  ASSERT_EQ(four.size(), 1u);
  for (auto [px, py] : {std::pair{100.0, 100.0}, {400.0, 900.0}}) {
    const auto [sx, sy] = Map(*four[0]->Matrix(), px, py);
    const auto [ox, oy] = Map(*own, px, py);
    EXPECT_NEAR(sx - ox, 20, 2);
    EXPECT_NEAR(sy - oy, 0, 2);
  }
}

// Values no real file holds give finite styles and no undefined arithmetic.
TEST(ShapeStyles, HostileValuesStayInRange) {
  Deck d;
  const Props wild{{385, 0xFFFFFFFF}, {386, 0xFFFFFFFF}, {388, 0xFFFFFFFF}, {395, 0x80000000},
                   {4, 0x7FFFFFFF},   {459, 0x80000000}, {575, 2},          {516, 0xFFFFFFFF},
                   {517, 0x80000000}, {518, 0x7FFFFFFF}};
  const ShapeRect huge{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4};
  for (uint32_t type = 0; type <= 9; ++type) {
    Props props = wild;
    props.push_back({384, type});
    auto s = MakeShape(props, 1, Shape::kBackgroundFlag, huge);
    SwfDefineShape3 ch = Character();
    EXPECT_NE(CreateFillStyle(*s, &ch, &d.p, &d.slide, nullptr, nullptr), 0) << type;
    EXPECT_EQ(CreateLineStyle(*s, &ch, &d.p, &d.slide, nullptr), 1);
    auto shadows = CreateShadowPlacements(*s, 1, &d.p, &d.slide, SwfMatrix());
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_EQ(shadows[0]->Cxform()->mult[3], 256);
  }
}

}  // namespace
