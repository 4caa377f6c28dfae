// Shape::ExportWordArt2SWF and Shape::StaticExportWordArt2SWF: WordArt as
// an edit field the player fills with a device font, or as one outline
// character inside a sprite.
#include "converter/shapes/WordArtExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "converter/base/WException.h"
#include "converter/fonts/CFlashFontObj.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfFontTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfTextTags.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"

using platform::base::Le16;

namespace {

// A 36-point text becomes 800 twips high by this factor. The edit field of the dynamic export
// counts 20 twips to a point instead, so the two exports do not share a conversion.
constexpr double kTwipsPerPoint = 200.0 / 9;
// Escapements are in tenths of a degree, so 900 is a quarter turn.
constexpr double kRadiansPerTenthDegree = 3.14159265358979323846 / 1800.0;
// The largest sizes the records hold: an edit field's height is 16 bits of
// twips, an outline font's height 15 bits of twips.
constexpr int kMaxFieldPoints = 65535 / 20;
// One point more would give 32777 twips, past what the 15 bits hold.
constexpr int kMaxOutlinePoints = 1474;  // 1474 x 200 / 9 < 32768
constexpr uint16_t kMaxDepth = 0xFFFF;

// A zero-terminated UTF-16 string property; empty when absent.
std::u16string WideProperty(const Shape& shape, uint16_t id) {
  // A shape may have no property table at all; that and a missing entry both read as empty text.
  const HashTable* table = shape.GetPropertyTable();
  const HashTableEntry* entry = table ? table->GetEntry(id) : nullptr;
  std::u16string text;
  if (!entry) return text;
  const std::vector<uint8_t>& data = entry->GetComplexData();
  // Two bytes make one character. The bound drops an odd last byte and also ends a string that has
  // no terminating zero.
  for (size_t at = 0; at + 1 < data.size(); at += 2) {
    const char16_t c = char16_t(Le16(data.data() + at));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// GetProperty's result decides, not the value, so a property stored as 0 is kept and does not turn
// into the fallback.
uint32_t PropertyOr(const Shape& shape, uint16_t id, uint32_t fallback) {
  uint32_t value = fallback;
  return shape.GetProperty(id, value) ? value : fallback;
}

// The whole points are the upper 16 bits and the fraction is dropped: 0x00248000, 36.5 points,
// reads as 36. The result can reach 65535, so both exports limit it before narrowing it.
int SizeInPoints(const Shape& shape) {
  uint32_t value = 0;
  return shape.GetProperty(kWordArtSizeProperty, value) ? int(value >> 16) : kWordArtDefaultSize;
}

// The top byte is ignored and the colour is opaque in every case, so the fallback reads as black.
// 0x000080FF gives red 255, green 128, blue 0.
SwfColor FillColor(const Shape& shape) {
  const uint32_t c = PropertyOr(shape, kWordArtColorProperty, 0xFF000000);
  return SwfColor(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255);
}

// The sum is made as an int and then capped, so a shape at depth 65535 stays there instead of
// wrapping round to 0.
uint16_t DepthAbove(const Shape& shape) { return uint16_t(std::min<int>(shape.GetDepth() + 1, kMaxDepth)); }

}  // namespace

std::string WordArtLine(std::string_view text, std::string_view font, int size) {
  auto clean = [](std::string_view in) {
    std::string out(in);
    // The cast matters where char is signed: ANSI bytes from 0x80 up would be negative there,
    // compare as less than 0x20 and turn into blanks.
    for (char& c : out)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':') c = ' ';
    return out;
  };
  return "WordArt -> legth: 0, text: " + clean(text) + ", font: " + clean(font) +
         ", size: " + std::to_string(size) + "\n";
}

PenPosition WriteStaticText(int32_t x, int32_t y, FontSpec& spec, const SwfColor& color,
                            std::u16string_view text, SwfDefineSprite& sprite, uint16_t depth) {
  return Guarded("Shape::WriteStaticText", [&] {
    // Create takes a zero-terminated pointer, which a string view does not promise.
    const std::u16string copy(text);
    const int16_t points = spec.height;
    // Puts the height in points back on each way out, also when an exception leaves the function,
    // so the caller's spec never keeps the twip height.
    struct Restore {
      FontSpec& spec;
      int16_t height;
      ~Restore() { spec.height = height; }
    } restore{spec, points};
    // 36 points become -800. The clamp keeps the value within 16 bits for callers that have not
    // limited the size themselves.
    spec.height = int16_t(-std::clamp(TruncToInt32Guarded(points * kTwipsPerPoint), -32767, 32767));
    // The scale belongs to the twip height, so this has to follow the assignment above.
    const double scale = CFlashFontObj::OutlineScale(spec.height);
    CFlashFontObj font;
    font.Create(copy.c_str(), spec, color, true, nullptr);
    std::unique_ptr<SwfDefineShape3> shape = font.ReleaseObject();
    if (!shape) throw WException("The text gave no outline", "", "Shape::WriteStaticText", 0);
    // The id is read before the shape moves into the sprite; the placement below refers to it.
    const uint16_t id = shape->GetCharacterID();
    sprite.AddTag(std::move(shape));
    // The outline is drawn larger by the scale and the matrix shrinks it again, in 16.16: a scale
    // of 4 gives 16384. With an explicit width in the spec only the vertical axis is shrunk.
    const int32_t sx = TruncToInt32Guarded(65536.0 / (spec.width != 0 ? 1.0 : scale)),
                  sy = TruncToInt32Guarded(65536.0 / scale);
    sprite.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, id,
                                                    SwfMatrix(true, sx, sy, false, 0, 0, x, y), std::nullopt,
                                                    0, std::nullopt, 0));
    // The advance is brought back to twips and turned by the escapement. The sine is subtracted
    // because y grows downwards, so 900 moves the pen up and leaves x where it was.
    const double angle = spec.escapement * kRadiansPerTenthDegree;
    const double advance = font.GetTotalAdvance() / scale;
    return PenPosition{TruncToInt32Guarded(x + std::cos(angle) * advance),
                       TruncToInt32Guarded(y - std::sin(angle) * advance)};
  });
}

void ExportWordArt2SWF(Shape& shape, Presentation* p, Slide* s, List* elements) {
  Guarded("Shape::ExportWordArt2SWF", [&] {
    const SwfRect bounds(ToTwips(shape.GetBounds().left), ToTwips(shape.GetBounds().top),
                         ToTwips(shape.GetBounds().right), ToTwips(shape.GetBounds().bottom));
    const std::string text = WideToAnsi(WideProperty(shape, kWordArtTextProperty));
    const std::string fontName = WideToAnsi(WideProperty(shape, kWordArtFontProperty));
    const int size = SizeInPoints(shape);
    const uint32_t style = PropertyOr(shape, kWordArtBooleansProperty, 0);
    const std::string line = WordArtLine(text, fontName, size);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);

    // Without a list to add to, the tags go to a movie of their own, which is saved at the end.
    std::unique_ptr<SwfMovie> own;
    if (!elements) own = std::make_unique<SwfMovie>();
    auto font = std::make_unique<SwfDefineFont2>(fontName, SwfFontEncoding::ANSI, style & 0x10, style & 0x20);
    const uint16_t fontId = font->GetCharacterID();
    // The clamp allows 3276 points at most, 65520 twips, which still fits the 16-bit height.
    auto field = std::make_unique<SwfDefineEditText>(
        bounds, true, false, true, false, false, true, true, true, false, false, false, true, fontId,
        uint16_t(std::clamp(size, 0, kMaxFieldPoints) * 20), FillColor(shape), 0, 2, 0, 0, 0, 40, false,
        "textField" + std::to_string(shape.GetShapeId()), text);
    const uint16_t fieldId = field->GetCharacterID();
    // The font comes before the field that names its id, and the field before its placement, since
    // a player needs a character defined before it is used.
    EmitTag(elements, own.get(), std::move(font));
    EmitTag(elements, own.get(), std::move(field));
    EmitTag(elements, own.get(),
            std::make_unique<SwfPlaceObject2>(true, false, true, false, DepthAbove(shape), fieldId,
                                              std::nullopt, std::nullopt, 0, std::nullopt, 0));
    if (!own) return;
    own->AddTag(std::make_unique<SwfShowFrame>());
    SaveElementMovie(*own, GenerateFileName(shape, p, s, 1), ToTwips(shape.GetBounds().right),
                     ToTwips(shape.GetBounds().bottom), p ? p->GetLog() : nullptr);
  });
}

void StaticExportWordArt2SWF(Shape& shape, Presentation* p, Slide* s, List* elements, SwfMovie* movie) {
  Guarded("Shape::StaticExportWordArt2SWF", [&] {
    const int32_t x = ToTwips(shape.GetBounds().left), y = ToTwips(shape.GetBounds().top);
    std::u16string text = WideProperty(shape, kWordArtTextProperty);
    // Each tab or line break becomes one blank, as the text is drawn as a single line.
    std::replace_if(
        text.begin(), text.end(), [](char16_t c) { return c == 9 || c == 10 || c == 13; }, u' ');
    // After this limit the size also fits the 16-bit height of the spec.
    const int size = std::min(SizeInPoints(shape), kMaxOutlinePoints);
    const uint32_t style = PropertyOr(shape, kWordArtBooleansProperty, 0);
    SwfColor color = FillColor(shape);

    FontSpec spec;
    spec.height = int16_t(size);
    spec.weight = style & 1 ? 700 : 400;
    spec.italic = style & 2 ? 1 : 0;
    spec.underline = style & 4 ? 1 : 0;
    spec.charSet = 1;
    spec.clipPrecision = 64;
    spec.pitchAndFamily = 18;
    spec.faceNameW = WideProperty(shape, kWordArtFontProperty);
    spec.faceName = WideToAnsi(spec.faceNameW);

    auto sprite = std::make_unique<SwfDefineSprite>();
    // The position goes into the placement inside the sprite, so the sprite itself is placed below
    // without a matrix. Depth 1 counts within the sprite only.
    WriteStaticText(x, y, spec, color, text, *sprite, 1);
    sprite->AddTag(std::make_unique<SwfShowFrame>());
    const uint16_t spriteId = sprite->GetCharacterID();

    std::unique_ptr<SwfMovie> own;
    if (!elements && !movie) own = std::make_unique<SwfMovie>();
    SwfMovie* target = movie ? movie : own.get();
    EmitTag(elements, target, std::move(sprite));
    EmitTag(elements, target,
            std::make_unique<SwfPlaceObject2>(false, false, true, false, DepthAbove(shape), spriteId,
                                              std::nullopt, std::nullopt, 0, std::nullopt, 0));
    if (!own) return;
    // This comes before the right and bottom edges are read for the movie's size. The text's x and
    // y were taken earlier and do not move with it.
    shape.ExtendBoundsForLineAndShadow(p, nullptr);
    own->AddTag(std::make_unique<SwfShowFrame>());
    SaveElementMovie(*own, GenerateFileName(shape, p, s, 1), ToTwips(shape.GetBounds().right),
                     ToTwips(shape.GetBounds().bottom), p ? p->GetLog() : nullptr);
  });
}
