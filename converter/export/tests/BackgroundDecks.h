// A small deck of slide and master backgrounds, written the way PowerPoint
// writes them: a main master that says it follows a master's scheme (main
// masters do, though they have none) with a dark two-colour gradient in its
// own scheme's colours, and a second one whose background is a metafile
// picture; slides that follow them; and slides with backgrounds of their
// own (a metafile picture, a pattern, a gradient in explicit colours, a PNG
// picture), and one that follows the first master's background with a
// scheme of its own. The background tests read what the export makes of
// it, and scripts/checks.d/pictures.sh plays it against LibreOffice's
// pages.
#pragma once

#include <zlib.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "converter/reader/tests/PptBuilder.h"

namespace bgdeck {

using namespace pptfix;

constexpr uint32_t kMasterId = 0x80000000, kPictureMasterId = 0x80000001;
// Slide ids in order, and what each shows.
constexpr uint32_t kFollowsMaster = 256, kMetafilePicture = 257, kPattern = 258, kOwnGradient = 259,
                   kPngPicture = 260, kOwnScheme = 261, kFollowsPictureMaster = 262;
constexpr uint32_t kSlideIds[] = {kFollowsMaster, kMetafilePicture, kPattern,           kOwnGradient,
                                  kPngPicture,    kOwnScheme,       kFollowsPictureMaster};

// Scheme colours as stored (0x00BBGGRR): 0 background, 5 the gradient's
// other end.
constexpr std::array<uint32_t, 8> kMasterScheme = {0x00402010, 0x00FFFFFF, 0x00808080, 0x00FFFFFF,
                                                   0x0000C0C0, 0x00104020, 0x00008080, 0x000000FF};
constexpr std::array<uint32_t, 8> kOtherScheme = {0x00000080, 0x00FFFFFF, 0x00808080, 0x00FFFFFF,
                                                  0x0000C0C0, 0x00800000, 0x00008080, 0x000000FF};
// The explicit gradient of its own slide, and the pattern's colours.
constexpr uint32_t kGradientFore = 0x00302060, kGradientBack = 0x00600000;
constexpr uint32_t kPatternFore = 0x000000C0, kPatternBack = 0x0000C000;

// OfficeArt properties of fills.
constexpr uint16_t kFillType = 384, kFillColor = 385, kFillBackColor = 387, kFillBlip = 390 | 0x4000,
                   kFillAngle = 395, kFillFocus = 396, kFillBooleans = 447, kLineBooleans = 511;

inline Bytes Fopt(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  Bytes b;
  for (auto [id, v] : props) Put16(b, id), Put32(b, v);
  return Rec(0xF00B, b, uint16_t(props.size()), 3);
}

// A background shape: a rectangle with the background flag (and HaveSpt)
// and its fill.
inline Bytes BackgroundShape(uint32_t id, std::vector<std::pair<uint16_t, uint32_t>> fill) {
  fill.push_back({kFillBooleans, 0x00100010});  // filled
  fill.push_back({kLineBooleans, 0x00080000});  // no line
  return Cont(0xF004, {Rec(0xF00A, U32s({id, 0x400 | 0x800}), 1, 2), Fopt(fill)});
}

// The drawing of a slide or master: its patriarch and its background shape.
inline Bytes Drawing(uint32_t drawingId, uint32_t firstShape, const Bytes& background) {
  Bytes patriarch = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1),
                                  Rec(0xF00A, U32s({firstShape, 0x5}), 0, 2)});
  return Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({2, firstShape + 1}), uint16_t(drawingId)),
                                     Cont(0xF003, {patriarch}), background})});
}

inline Bytes Scheme(const std::array<uint32_t, 8>& colours) {
  Bytes b;
  for (uint32_t c : colours) Put32(b, c);
  return Rec(0x07F0, b, 1);
}

inline Bytes Page(uint16_t type, uint32_t layout, uint32_t masterId, uint16_t flags, const Bytes& drawing,
                  const std::array<uint32_t, 8>& scheme) {
  return Cont(type, {SlideAtom(layout, masterId, flags), drawing, Scheme(scheme)});
}

// A WMF of three vertical bands, red, green and blue, over a window of
// 300 x 100 units.
inline Bytes BandsWmf() {
  Bytes records;
  auto rec = [&](uint16_t fn, std::initializer_list<int> words) {
    Put32(records, uint32_t(3 + words.size()));
    Put16(records, fn);
    for (int w : words) Put16(records, uint16_t(w));
  };
  rec(0x020B, {0, 0});      // SETWINDOWORG
  rec(0x020C, {100, 300});  // SETWINDOWEXT (y, x)
  rec(0x02FA, {5, 0, 0, 0, 0});  // a null pen, object 0
  rec(0x012D, {0});
  const int colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    rec(0x02FC, {0, colours[i][0] | colours[i][1] << 8, colours[i][2], 0});  // brush, object 1
    rec(0x012D, {1});
    rec(0x041B, {100, 100 * (i + 1), 0, 100 * i});  // RECTANGLE bottom, right, top, left
    rec(0x01F0, {1});  // DELETEOBJECT
  }
  Bytes b;
  Put16(b, 1), Put16(b, 9), Put16(b, 0x300);
  Put32(b, uint32_t(9 + records.size() / 2 + 3));
  Put16(b, 2), Put32(b, 8), Put16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  Put32(b, 3), Put16(b, 0);
  return b;
}

// The BLIP record of a WMF: its id, the metafile header (sizes, bounds,
// size in EMU) and the deflated metafile.
inline Bytes WmfBlip(const Bytes& wmf) {
  uLongf n = compressBound(uLong(wmf.size()));
  Bytes z(n);
  compress(z.data(), &n, wmf.data(), uLong(wmf.size()));
  z.resize(n);
  Bytes body(16, 0x11);
  Put32(body, uint32_t(wmf.size()));
  for (uint32_t v : {0u, 0u, 300u, 100u}) Put32(body, v);  // bounds
  Put32(body, 300 * 12700), Put32(body, 100 * 12700);   // 300 x 100 points
  Put32(body, uint32_t(n));
  body.push_back(0), body.push_back(0xFE);  // deflate, no filter
  body.insert(body.end(), z.begin(), z.end());
  return Rec(0xF01B, body, 0x216);
}

// A PNG of two halves, yellow above and magenta below (16 x 16 pixels).
inline Bytes HalvesPng() {
  Bytes raw;
  for (int y = 0; y < 16; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 16; ++x)
      for (uint8_t c : y < 8 ? Bytes{255, 255, 0} : Bytes{255, 0, 255}) raw.push_back(c);
  }
  uLongf n = compressBound(uLong(raw.size()));
  Bytes z(n);
  compress(z.data(), &n, raw.data(), uLong(raw.size()));
  z.resize(n);
  auto chunk = [](Bytes& out, const char* type, const Bytes& data) {
    platform::base::PutBe32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    platform::base::PutBe32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
  };
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  platform::base::PutBe32(ihdr, 16), platform::base::PutBe32(ihdr, 16);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", Bytes(z.begin(), z.end()));
  chunk(png, "IEND", {});
  Bytes body(16, 0x22);
  body.push_back(0xFF);
  body.insert(body.end(), png.begin(), png.end());
  return Rec(0xF01E, body, 0x6E0);
}

// A store entry for a BLIP at an offset of the Pictures stream.
inline Bytes StoreEntry(uint8_t type, uint32_t size, uint32_t offset, uint8_t uidByte) {
  Bytes b(36, 0);
  b[0] = b[1] = type;
  for (int i = 2; i < 18; ++i) b[size_t(i)] = uidByte;
  Bytes fields = U32s({size, 1, offset});
  std::copy(fields.begin(), fields.end(), b.begin() + 20);
  return Rec(0xF007, b, type, 2);
}

// The 8 x 8 one-bit DIB of a pattern fill: every row's left half bit 0
// (the fore colour), its right half bit 1 (the back colour).
inline Bytes PatternBlip() {
  Bytes body(16, 0x33);
  body.push_back(0xFF);
  Bytes header = U32s({40, 8, 8});
  Put16(header, 1), Put16(header, 1);
  for (uint32_t v : {0u, 32u, 0u, 0u, 2u, 0u}) Put32(header, v);
  body.insert(body.end(), header.begin(), header.end());
  for (uint32_t c : {0x000000u, 0xFFFFFFu}) Put32(body, c);
  for (int r = 0; r < 8; ++r) body.insert(body.end(), {0x0F, 0, 0, 0});
  return Rec(0xF01F, body, 0x7A8);
}

inline Bytes BuildDeck() {
  const Bytes wmf = WmfBlip(BandsWmf()), png = HalvesPng(), pattern = PatternBlip();
  Bytes pictures = wmf;
  pictures.insert(pictures.end(), png.begin(), png.end());
  pictures.insert(pictures.end(), pattern.begin(), pattern.end());
  const uint32_t wmfAt = 0, pngAt = uint32_t(wmf.size()), patternAt = pngAt + uint32_t(png.size());
  Bytes dgg = Rec(0xF006, U32s({7000, 2, 14, 7, 1, 6}));
  Bytes group = Cont(0x040B, {Cont(0xF000, {dgg, Cont(0xF001,
                                                      {StoreEntry(3, uint32_t(wmf.size()), wmfAt, 1),
                                                       StoreEntry(6, uint32_t(png.size()), pngAt, 2),
                                                       StoreEntry(7, uint32_t(pattern.size()), patternAt, 3)},
                                                      3)})});
  Bytes masters = Rec(0x0FF0, Cat({SlidePersist(2, kMasterId), SlidePersist(20, kPictureMasterId)}), 1, 0xF);
  Bytes slideList;
  for (size_t i = 0; i < std::size(kSlideIds); ++i) {
    Bytes p = SlidePersist(uint32_t(3 + i), kSlideIds[i]);
    slideList.insert(slideList.end(), p.begin(), p.end());
  }
  Edit e;
  e.objects[1] = Document({group, masters, Rec(0x0FF0, slideList, 0, 0xF)});
  // The master: follows a scheme it cannot have, draws its gradient in its
  // own scheme's colours 0 (fore) and 5 (back), top to bottom.
  e.objects[2] = Page(0x03F8, 1, 0, 0x3,
                      Drawing(1, 1024,
                              BackgroundShape(1025, {{kFillType, 7},
                                                     {kFillColor, 0x08000000},
                                                     {kFillBackColor, 0x08000005},
                                                     {kFillAngle, 0},
                                                     {kFillFocus, 100}})),
                      kMasterScheme);
  auto own = [](uint32_t drawing, std::vector<std::pair<uint16_t, uint32_t>> fill) {
    return Drawing(drawing, drawing * 1024, BackgroundShape(drawing * 1024 + 1, std::move(fill)));
  };
  e.objects[3] = Page(0x03EE, 16, kMasterId, 0x7, own(2, {{kFillColor, 0x08000000}}), kMasterScheme);
  e.objects[4] = Page(0x03EE, 16, kMasterId, 0x3, own(3, {{kFillType, 3}, {kFillBlip, 1}}), kMasterScheme);
  e.objects[5] = Page(0x03EE, 16, kMasterId, 0x3,
                      own(4, {{kFillType, 1}, {kFillBlip, 3}, {kFillColor, kPatternFore},
                              {kFillBackColor, kPatternBack}}),
                      kMasterScheme);
  e.objects[6] = Page(0x03EE, 16, kMasterId, 0x3,
                      own(5, {{kFillType, 7}, {kFillColor, kGradientFore}, {kFillBackColor, kGradientBack},
                              {kFillAngle, 0}, {kFillFocus, 100}}),
                      kMasterScheme);
  e.objects[7] = Page(0x03EE, 16, kMasterId, 0x3, own(6, {{kFillType, 3}, {kFillBlip, 2}}), kMasterScheme);
  // Follows the master's background, with a scheme of its own.
  e.objects[8] = Page(0x03EE, 16, kMasterId, 0x5, own(7, {{kFillColor, 0x08000000}}), kOtherScheme);
  // The second master shows the metafile; its slide follows it.
  e.objects[20] = Page(0x03F8, 1, 0, 0x3,
                       Drawing(8, 8 * 1024, BackgroundShape(8 * 1024 + 1, {{kFillType, 3}, {kFillBlip, 1}})),
                       kMasterScheme);
  e.objects[9] = Page(0x03EE, 16, kPictureMasterId, 0x7, own(9, {{kFillColor, 0x08000000}}), kMasterScheme);
  BuiltDocument d = BuildDocument({e});
  // The user edit's persist id seed: above every persist id used.
  platform::base::Set32(d.stream.data() + d.currentEdit + 8 + 20, 21);
  return BuildFile(d, {{u"Pictures", pictures}});
}

}  // namespace bgdeck
