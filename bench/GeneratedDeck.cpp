#include "bench/GeneratedDeck.h"

#include <algorithm>
#include <map>

#include "converter/reader/tests/PptBuilder.h"
#include "platform/imaging/Codecs.h"

using namespace pptfix;

namespace deckgen {

namespace {

constexpr uint32_t kMasterId = 0x80000000;
constexpr uint32_t kFirstSlideId = 256;
constexpr uint32_t kDocumentPersistId = 1, kMasterPersistId = 2, kFirstSlidePersistId = 3;
constexpr uint32_t kTitle = 0, kBody = 1, kOther = 4;

void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

std::u16string Number(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string BodyText(int slide, int bodyText) {
  return u"Point " + Number(bodyText) + u" of slide " + Number(slide + 1);
}

// One paragraph run and one character run over the whole text, no
// formatting of their own.
Bytes StyleTextProp(const std::u16string& text) {
  uint32_t runs = uint32_t(text.size()) + 1;
  Bytes b = U32s({runs});
  Put16(b, 0);
  Append(b, U32s({0, runs, 0}));
  return Rec(0x0FA1, b);
}

Bytes OutlineText(uint32_t type, const std::u16string& text) {
  return Cat({TextHeader(type), TextChars(text), StyleTextProp(text)});
}

// A rectangle shape (FSP instance 1) with an anchor and the given client
// records.
Bytes Shape(uint32_t spid, const Bytes& client) {
  Bytes anchor;
  for (uint16_t v : {720, 720, 5040, 1440}) Put16(anchor, v);
  return Rec(0xF004, Cat({Rec(0xF00A, U32s({spid, 0xA00}), 1, 2), Rec(0xF010, anchor), client}), 0, 0xF);
}

// A placeholder whose text is the outline text of the given index.
Bytes Placeholder(uint32_t spid, uint32_t outlineIndex, uint8_t placement) {
  Bytes oe = U32s({outlineIndex});
  oe.insert(oe.end(), {placement, 0, 0, 0});
  Bytes data = Cont(0xF011, {Rec(0x0BC3, oe)});
  Bytes text = Cont(0xF00D, {Rec(0x0F9E, U32s({outlineIndex}))});
  return Shape(spid, Cat({data, text}));
}

// The picture of a number: 32 x 24 pixels, a gradient in colours of its own.
Bytes PicturePng(int n) {
  platform::imaging::Image im(32, 24, platform::imaging::PixelFormat::Rgb24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      im.SetPixel(x, y, platform::imaging::Argb(255, uint8_t(n * 37 + x * 8), uint8_t(n * 91 + y * 10),
                                                uint8_t((n >> 8) * 53 + n)));
  std::vector<uint8_t> png = platform::imaging::EncodePng(im);
  return Bytes(png.begin(), png.end());
}

// A picture frame (shape type 75) showing the store's picture number blip
// (1-based), the k-th of its slide on a grid.
Bytes PictureFrame(uint32_t spid, uint32_t blip, int k) {
  Bytes anchor;
  const int left = 200 + (k % 16) * 320, top = 1500 + (k / 16 % 8) * 320;
  for (int v : {top, left, left + 288, top + 216}) Put16(anchor, uint16_t(v));
  Bytes props;
  Put16(props, 0x4104);  // the picture, a store index
  Put32(props, blip);
  return Rec(0xF004, Cat({Rec(0xF00A, U32s({spid, 0xA00}), 75, 2), Rec(0xF00B, props, 1, 3), Rec(0xF010, anchor)}),
             0, 0xF);
}

int PictureCount(const DeckShape& shape) {
  return shape.distinctPictures > 0 ? shape.distinctPictures : shape.slides * shape.pictures;
}

Bytes SlideContainer(int slide, const DeckShape& deck) {
  const int bodyTexts = deck.bodyTexts;
  uint32_t spid = 1024u * uint32_t(slide + 1);
  Bytes group = Cont(0xF004, {Rec(0xF009, Bytes(16, 0), 0, 1), Rec(0xF00A, U32s({spid, 0x5}), 0, 2)});
  Bytes shapes = Cat({group, Placeholder(spid + 1, 0, 0x0D)});
  for (int j = 1; j <= bodyTexts; ++j) Append(shapes, Placeholder(spid + 1 + uint32_t(j), uint32_t(j), 0x0E));
  std::u16string free = FreeText(slide);
  Append(shapes, Shape(spid + 2 + uint32_t(bodyTexts),
                       Cont(0xF00D, {TextHeader(kOther), TextChars(free), StyleTextProp(free)})));
  const int pictures = PictureCount(deck);
  for (int k = 0; k < deck.pictures; ++k) {
    const int n = (slide * deck.pictures + k) % std::max(pictures, 1);
    Append(shapes, PictureFrame(spid + 3 + uint32_t(bodyTexts + k), uint32_t(n + 1), k));
  }
  uint32_t count = uint32_t(bodyTexts + deck.pictures) + 3;
  Bytes dg = Cat({Rec(0xF008, U32s({count, spid + count - 1}), uint16_t(1 + slide % 4095)),
                  Rec(0xF003, shapes, 0, 0xF)});
  Bytes drawing = Cont(0x040C, {Rec(0xF002, dg, 0, 0xF)});
  return Cont(0x03EE, {SlideAtom(1, kMasterId), drawing});
}

// The slide list entry: the persist reference, then the outline texts; the
// first body text carries the slide's hyperlink on its first five
// characters.
void SlideListEntry(Bytes& list, int slide, int bodyTexts) {
  uint32_t slideId = kFirstSlideId + uint32_t(slide);
  Append(list, SlidePersist(kFirstSlidePersistId + uint32_t(slide), slideId));
  Append(list, OutlineText(kTitle, SlideTitle(slide)));
  for (int j = 1; j <= bodyTexts; ++j) {
    Append(list, OutlineText(kBody, BodyText(slide, j)));
    if (j != 1) continue;
    Bytes action = U32s({0, uint32_t(HyperlinkId(slide))});
    action.insert(action.end(), {4, 0, 0, 0, 8, 0, 0, 0});  // action 4: a hyperlink
    Append(list, Cont(0x0FF2, {Rec(0x0FF3, action)}));
    Append(list, Rec(0x0FDF, U32s({0, 5})));
  }
}

// Bullet information of one body text: an auto-number scheme and start.
void BulletEntry(Bytes& props, int slide, int bodyText) {
  Bytes header = Rec(0x0FAF, U32s({kFirstSlideId + uint32_t(slide), kBody}), uint16_t(bodyText));
  Bytes prop9 = U32s({0x03000000});
  Put16(prop9, 1), Put16(prop9, 3), Put16(prop9, BulletStartNumber(slide, bodyText));
  Append(prop9, U32s({0, 0}));
  Append(props, Cat({header, Rec(0x0FAC, prop9)}));
}

Bytes HyperlinkContainer(int slide) {
  return Cont(0x0FD7,
              {Rec(0x0FD3, U32s({uint32_t(HyperlinkId(slide))})), Rec(0x0FBA, Utf16(HyperlinkTip(slide))),
               Rec(0x0FBA, Utf16(HyperlinkAddress(slide)), 1)});
}

// The tags of the document: one blob with the bullet information of every
// body text and the screen tip of every hyperlink.
Bytes DocumentTags(const DeckShape& shape) {
  Bytes props;
  for (int i = 0; i < shape.slides; ++i)
    for (int j = 1; j <= shape.bodyTexts; ++j) BulletEntry(props, i, j);
  Bytes blob = Rec(0x0FAE, props, 0, 0xF);
  for (int i = 0; i < shape.slides; ++i)
    Append(blob, Cont(0x0FE4,
                      {Rec(0x0FD3, U32s({uint32_t(HyperlinkId(i))})), Rec(0x0FBA, Utf16(HyperlinkTip(i)))}));
  Bytes tag = Cont(0x138A, {Rec(0x0FBA, Utf16(u"___PPT9")), Rec(0x138B, blob)});
  return Cont(0x07D0, {Cont(0x1388, {tag})});
}

// "\005DocumentSummaryInformation": a property set whose user-defined
// section holds the hyperlink blob (property 45), one entry a hyperlink.
Bytes SummaryInformation(int links) {
  Bytes blob = U32s({uint32_t(links) * 6});
  auto str = [&](const std::u16string& s) {
    std::u16string z = s + u'\0';
    Put32(blob, 31);
    Put32(blob, uint32_t(z.size()));
    Append(blob, Utf16(z));
    if (z.size() & 1) Put16(blob, 0);
  };
  for (int i = 0; i < links; ++i) {
    // Hash, application, document and flags: numbers the reader passes over.
    for (uint32_t v : {7u, 0u, 5u, 0u}) Put32(blob, 3), Put32(blob, v);
    str(HyperlinkAddress(i));
    str(u"");
  }
  Bytes prop = U32s({65, uint32_t(blob.size())});
  Append(prop, blob);
  Bytes s;
  Put16(s, 0xFFFE), Put16(s, 0), Put32(s, 0);
  s.resize(24, 0);
  Put32(s, 2);  // two sections, at 68 and 76
  s.resize(44, 0);
  Put32(s, 68);
  s.resize(64, 0);
  Put32(s, 76);
  Append(s, U32s({8, 0}));
  Append(s, U32s({uint32_t(16 + prop.size()), 1, 45, 16}));
  Append(s, prop);
  return s;
}

// The picture store: one entry for each picture, each naming its BLIP in
// the Pictures stream.
Bytes DrawingGroup(const DeckShape& shape, Bytes& picturesStream) {
  Bytes entries;
  const int pictures = shape.pictures > 0 ? PictureCount(shape) : 0;
  for (int n = 0; n < pictures; ++n) {
    Bytes uid(16);
    for (int i = 0; i < 4; ++i) uid[size_t(i)] = uint8_t(n >> (8 * i));
    Bytes blip = Rec(0xF01E, Cat({uid, Bytes{0xFF}, PicturePng(n)}), 0x6E0);
    Bytes entry(36, 0);
    entry[0] = entry[1] = 6;  // PNG
    std::copy(uid.begin(), uid.end(), entry.begin() + 2);
    entry[18] = 0xFF;
    Bytes numbers = U32s({uint32_t(blip.size()), 1, uint32_t(picturesStream.size())});
    std::copy(numbers.begin(), numbers.end(), entry.begin() + 20);
    Append(entries, Rec(0xF007, entry, 6, 2));
    Append(picturesStream, blip);
  }
  return Cont(0x040B, {Cont(0xF000, {Rec(0xF001, entries, uint16_t(std::min(pictures, 0xFFF)), 0xF)})});
}

Bytes DocumentContainer(const DeckShape& shape, Bytes& picturesStream) {
  Bytes body = DocumentAtom();
  if (shape.pictures > 0) Append(body, DrawingGroup(shape, picturesStream));
  Bytes exObjects = Rec(0x040A, U32s({uint32_t(shape.slides)}));
  for (int i = 0; i < shape.slides; ++i) Append(exObjects, HyperlinkContainer(i));
  Append(body, Rec(0x0409, exObjects, 0, 0xF));
  Append(body, Cont(0x0FF0, {SlidePersist(kMasterPersistId, kMasterId)}, 1));
  Append(body, DocumentTags(shape));
  Bytes list;
  for (int i = 0; i < shape.slides; ++i) SlideListEntry(list, i, shape.bodyTexts);
  Append(body, Rec(0x0FF0, list, 0, 0xF));
  Append(body, Rec(0x03EA, {}));
  return Rec(0x03E8, body, 0, 0xF);
}

}  // namespace

std::u16string SlideTitle(int slide) { return u"Slide " + Number(slide + 1); }
std::u16string FreeText(int slide) { return u"Note on slide " + Number(slide + 1); }
int32_t HyperlinkId(int slide) { return slide + 1; }
std::u16string HyperlinkAddress(int slide) { return u"http://example.org/" + Number(slide + 1); }
std::u16string HyperlinkTip(int slide) { return u"Page " + Number(slide + 1); }
uint16_t BulletStartNumber(int slide, int bodyText) { return uint16_t(1 + (slide + bodyText) % 100); }

std::vector<uint8_t> BuildDeck(const DeckShape& shape) {
  DeckShape s = shape;
  s.slides = std::max(s.slides, 0);
  s.bodyTexts = std::clamp(s.bodyTexts, 1, kMaxBodyTexts);
  s.pictures = std::clamp(s.pictures, 0, 4000);
  Edit edit;
  Bytes pictures;
  edit.objects[kDocumentPersistId] = DocumentContainer(s, pictures);
  edit.objects[kMasterPersistId] = Cont(0x03F8, {SlideAtom(0, 0)});
  for (int i = 0; i < s.slides; ++i) edit.objects[kFirstSlidePersistId + uint32_t(i)] = SlideContainer(i, s);
  BuiltDocument d = BuildDocument({edit});
  edit.objects.clear();
  std::map<std::u16string, Bytes> streams = {{u"\005DocumentSummaryInformation", SummaryInformation(s.slides)}};
  if (!pictures.empty()) streams[u"Pictures"] = std::move(pictures);
  return BuildFile(d, streams);
}

}  // namespace deckgen
