// Pictures added to slides: read through the imaging layer for their size,
// kept once in the picture store (the "Pictures" stream of picture records
// and the drawing group's store entries that point into it) and shown by a
// picture frame that names its store entry.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "platform/imaging/Codecs.h"
#include "powerpoint/EditMedia.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Be16;
using platform::base::Be32;
using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;
using platform::base::Set64;

namespace platform::powerpoint {

using com::Args;
using com::CallKind;
using com::ComError;
using com::Variant;

namespace {

using namespace formats::ppt::rt;

using records::Atom;
using records::Box;
using records::Node;
using Bytes = std::vector<uint8_t>;

// Pictures larger than this are refused rather than read whole.
constexpr size_t kMaxPictureBytes = 256u << 20;

// The record instance and the store's type number of each kind of record.
uint16_t InstanceOf(uint16_t recordType) {
  switch (recordType) {
    case kOfficeArtBlipEMF:
      return 0x3D4;
    case kOfficeArtBlipWMF:
      return 0x216;
    case kOfficeArtBlipPNG:
      return 0x6E0;
    case kOfficeArtBlipJPEG:
      return 0x46A;
    default:
      return 0x7A8;
  }
}
uint8_t StoreTypeOf(uint16_t recordType) {
  switch (recordType) {
    case kOfficeArtBlipEMF:
      return 2;
    case kOfficeArtBlipWMF:
      return 3;
    case kOfficeArtBlipPNG:
      return 6;
    case kOfficeArtBlipJPEG:
      return 5;
    default:
      return 7;
  }
}
bool IsMetafile(uint16_t recordType) {
  return recordType == kOfficeArtBlipEMF || recordType == kOfficeArtBlipWMF;
}
// The bytes before the picture's own in a record's body: one id (two where
// the instance says so), then a tag byte for bitmaps.
uint64_t Lead(uint16_t recordType, uint16_t instance) {
  return ((instance & 1) ? 32 : 16) + (IsMetafile(recordType) ? 0 : 1);
}

int32_t S32(const uint8_t* p) { return int32_t(Le32(p)); }
int16_t S16(const uint8_t* p) { return int16_t(Le16(p)); }

// A metafile as the store keeps it: the store's metafile header (its size
// whole, bounds, size in EMUs, size compressed, DEFLATE) and the compressed
// bytes. A WMF loses its placeable header, whose bounds the store's header
// takes. Nothing when the bytes are no metafile with a known size.
std::optional<AddedPicture> Metafile(const Bytes& b) {
  std::array<int32_t, 4> bounds{};
  double widthPt = 0, heightPt = 0;
  Bytes plain;
  uint16_t type = 0;
  if (b.size() >= 22 + 18 && Le32(b.data()) == 0x9AC6CDD7) {
    int16_t inch = S16(b.data() + 14);
    bounds = {S16(b.data() + 6), S16(b.data() + 8), S16(b.data() + 10), S16(b.data() + 12)};
    if (inch <= 0 || bounds[2] <= bounds[0] || bounds[3] <= bounds[1]) return std::nullopt;
    widthPt = (bounds[2] - bounds[0]) * 72.0 / inch, heightPt = (bounds[3] - bounds[1]) * 72.0 / inch;
    uint16_t kind = Le16(b.data() + 22), header = Le16(b.data() + 24);
    if ((kind != 1 && kind != 2) || header != 9) return std::nullopt;
    plain.assign(b.begin() + 22, b.end());
    type = kOfficeArtBlipWMF;
  } else if (b.size() >= 88 && Le32(b.data()) == 1 && Le32(b.data() + 40) == 0x464D4520) {
    for (int i = 0; i < 4; ++i) bounds[size_t(i)] = S32(b.data() + 8 + 4 * i);
    // The frame in hundredths of a millimetre.
    int64_t fw = int64_t(S32(b.data() + 32)) - S32(b.data() + 24),
            fh = int64_t(S32(b.data() + 36)) - S32(b.data() + 28);
    if (fw <= 0 || fh <= 0) return std::nullopt;
    widthPt = fw * 72.0 / 2540.0, heightPt = fh * 72.0 / 2540.0;
    plain = b;
    type = kOfficeArtBlipEMF;
  } else {
    return std::nullopt;
  }
  uLongf packedSize = compressBound(uLong(plain.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
    return std::nullopt;
  packed.resize(packedSize);
  AddedPicture out;
  out.recordType = type;
  out.width = widthPt, out.height = heightPt;
  Put32(out.data, uint32_t(plain.size()));
  for (int32_t v : bounds) Put32(out.data, uint32_t(v));
  Put32(out.data, uint32_t(std::lround(widthPt * 12700))),
      Put32(out.data, uint32_t(std::lround(heightPt * 12700)));
  Put32(out.data, uint32_t(packed.size()));
  out.data.push_back(0x00);  // DEFLATE
  out.data.push_back(0xFE);  // no filter
  out.data.insert(out.data.end(), packed.begin(), packed.end());
  return out;
}

// The resolution (pixels an inch, horizontally and vertically) a file
// gives, 0 where it gives none.
std::pair<double, double> Resolution(const Bytes& b, imaging::FileKind kind) {
  switch (kind) {
    case imaging::FileKind::Png:
      for (size_t at = 8; at + 12 <= b.size();) {
        uint32_t length = Be32(b.data() + at);
        if (length > b.size() - at - 12) break;
        if (std::memcmp(b.data() + at + 4, "pHYs", 4) == 0 && length >= 9 && b[at + 16] == 1)
          return {Be32(b.data() + at + 8) * 0.0254, Be32(b.data() + at + 12) * 0.0254};
        if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0) break;
        at += 12 + size_t(length);
      }
      return {0, 0};
    case imaging::FileKind::Jpeg:
      if (b.size() >= 18 && b[2] == 0xFF && b[3] == 0xE0 && std::memcmp(b.data() + 6, "JFIF", 5) == 0) {
        double scale = b[13] == 1 ? 1.0 : b[13] == 2 ? 2.54 : 0.0;
        return {Be16(b.data() + 14) * scale, Be16(b.data() + 16) * scale};
      }
      return {0, 0};
    case imaging::FileKind::Bmp:
      if (b.size() >= 14 + 40 && Le32(b.data() + 14) >= 40)
        return {int32_t(Le32(b.data() + 38)) * 0.0254, int32_t(Le32(b.data() + 42)) * 0.0254};
      return {0, 0};
    default:
      return {0, 0};
  }
}

double Points(int pixels, double dpi) {
  if (!(dpi >= 10 && dpi <= 10000)) dpi = 96;
  return pixels * 72.0 / dpi;
}

// The store entries of the store container, which is made (after the
// drawing group's own atom) when asked and missing.
Node* Store(Node& document, bool make) {
  Node* group = document.Child(kPPDrawingGroupContainer);
  Node* dgg = group && group->container ? group->Child(kOfficeArtDggContainer) : nullptr;
  if (!dgg || !dgg->container) return nullptr;
  if (Node* store = dgg->Child(kOfficeArtBStoreContainer)) return store->container ? store : nullptr;
  if (!make) return nullptr;
  auto at = dgg->kids.begin();
  while (at != dgg->kids.end() && at->type != kOfficeArtFDGGBlock) ++at;
  if (at != dgg->kids.end()) ++at;
  return &*dgg->kids.insert(at, Box(kOfficeArtBStoreContainer, {}));
}

// A digest of the bytes for the store's 16-byte id: two 64-bit FNV-1a
// hashes with different seeds. Pictures are matched by their bytes, not
// by this id.
void Digest(const Bytes& data, uint8_t out[16]) {
  uint64_t a = 0xCBF29CE484222325ull, b = 0x84222325CBF29CE4ull;
  for (uint8_t c : data) {
    a = (a ^ c) * 0x100000001B3ull;
    b = (b ^ uint8_t(c + 0x5B)) * 0x100000001B3ull;
  }
  Set64(out, a), Set64(out + 8, b);
}

// The 1-based place of the store entry whose picture record in the stream
// holds these bytes, or 0.
uint32_t FindStored(Node& store, const Bytes& stream, const AddedPicture& picture) {
  uint32_t index = 0;
  for (Node& e : store.kids) {
    if (e.type != kOfficeArtFBSE) continue;
    ++index;
    if (e.container || e.body.size() < 36 || e.body[0] != StoreTypeOf(picture.recordType)) continue;
    uint64_t at = Le32(e.body.data() + 28);
    if (at + 8 > stream.size()) continue;
    uint16_t verInst = Le16(stream.data() + at), type = Le16(stream.data() + at + 2);
    uint64_t length = Le32(stream.data() + at + 4);
    if (type != picture.recordType || length > stream.size() - at - 8) continue;
    uint64_t header = Lead(type, uint16_t(verInst >> 4));
    if (length != header + picture.data.size()) continue;
    if (std::equal(picture.data.begin(), picture.data.end(), stream.begin() + ptrdiff_t(at + 8 + header))) {
      Set32(e.body.data() + 24, Le32(e.body.data() + 24) + 1);  // one more user
      return index;
    }
  }
  return 0;
}

}  // namespace

AddedPicture LoadPicture(const std::u16string& path) {
  std::string file = codepage::Utf16ToUtf8(path);
  Bytes bytes;
  try {
    bytes = imaging::ReadFileBytes(file);
  } catch (const std::exception&) {
    throw ComError(com::E_FAIL, u"The picture " + path + u" cannot be read");
  }
  if (bytes.size() > kMaxPictureBytes) throw ComError(com::E_FAIL, u"The picture " + path + u" is too large");
  imaging::FileKind kind = imaging::SniffKind(bytes);
  if (kind == imaging::FileKind::Unknown)
    if (std::optional<AddedPicture> metafile = Metafile(bytes)) return std::move(*metafile);
  if (kind == imaging::FileKind::Unknown)
    throw ComError(
        com::E_FAIL,
        u"The picture " + path +
            u" is in a format that cannot be inserted (PNG, JPEG, GIF, BMP, EMF and placeable WMF can)");
  std::unique_ptr<imaging::Image> image;
  try {
    image = imaging::DecodeImage(bytes);
  } catch (const std::exception&) {}
  if (!image || image->Width() <= 0 || image->Height() <= 0)
    throw ComError(com::E_FAIL, u"The picture " + path + u" is damaged");
  AddedPicture out;
  auto [dpiX, dpiY] = Resolution(bytes, kind);
  out.width = Points(image->Width(), dpiX);
  out.height = Points(image->Height(), dpiY);
  switch (kind) {
    case imaging::FileKind::Png:
      out.recordType = kOfficeArtBlipPNG, out.data = std::move(bytes);
      break;
    case imaging::FileKind::Jpeg:
      out.recordType = kOfficeArtBlipJPEG, out.data = std::move(bytes);
      break;
    case imaging::FileKind::Gif:
      // The store keeps a GIF's first picture as PNG.
      out.recordType = kOfficeArtBlipPNG, out.data = imaging::EncodePng(*image, true);
      break;
    default: {
      // A DIB is the file after its 14-byte header when its bits follow the
      // header and colour table directly; any other layout is written anew.
      uint32_t info = bytes.size() >= 18 ? Le32(bytes.data() + 14) : 0;
      uint32_t bits = bytes.size() >= 14 ? Le32(bytes.data() + 10) : 0;
      uint32_t colours = bytes.size() >= 50 ? Le32(bytes.data() + 46) : 0;
      uint16_t depth = bytes.size() >= 30 ? Le16(bytes.data() + 28) : 0;
      uint32_t table = colours ? colours : depth <= 8 ? (1u << depth) : 0;
      if (info != 40 || uint64_t(bits) != 14ull + info + 4ull * table) bytes = imaging::EncodeBmp32(*image);
      out.recordType = kOfficeArtBlipDIB;
      out.data.assign(bytes.begin() + 14, bytes.end());
    }
  }
  return out;
}

namespace {

std::vector<AddedPicture*> Pending(const Presentation& p) {
  std::vector<AddedPicture*> pending;
  for (const auto& slide : p.SlidesAndMasters())
    for (const auto& shape : slide->Shapes())
      if (shape->Type() == kPicture && shape->madeHere && shape->fileShapeId == 0 && shape->picture &&
          !shape->picture->data.empty())
        pending.push_back(shape->picture.get());
  return pending;
}

}  // namespace

bool PicturesPending(const Presentation& p) { return !Pending(p).empty(); }

bool AddPictures(Node& document, Presentation& p, Bytes& stream) {
  std::vector<AddedPicture*> pending = Pending(p);
  if (pending.empty() || !document.container) return false;
  Node* store = Store(document, true);
  if (!store) return false;  // no drawing group: nothing can show a picture
  bool changed = false;
  for (AddedPicture* picture : pending) {
    picture->storeIndex = FindStored(*store, stream, *picture);
    if (picture->storeIndex) {
      changed = true;
      continue;
    }
    uint8_t uid[16];
    Digest(picture->data, uid);
    Bytes body(uid, uid + 16);
    if (!IsMetafile(picture->recordType)) body.push_back(0xFF);
    body.insert(body.end(), picture->data.begin(), picture->data.end());
    Bytes record;
    records::Write(Atom(picture->recordType, std::move(body), InstanceOf(picture->recordType)), record);
    if (stream.size() + record.size() > 0x7FFFFFFFu) continue;  // the stream cannot hold it
    Bytes entry;
    entry.push_back(StoreTypeOf(picture->recordType));
    entry.push_back(IsMetafile(picture->recordType) ? 4 : StoreTypeOf(picture->recordType));  // PICT on a Mac
    entry.insert(entry.end(), uid, uid + 16);
    Put16(entry, 0x00FF);
    Put32(entry, uint32_t(record.size()));
    Put32(entry, 1);  // one user
    Put32(entry, uint32_t(stream.size()));
    entry.insert(entry.end(), {0, 0, 0, 0});
    stream.insert(stream.end(), record.begin(), record.end());
    store->kids.push_back(Atom(kOfficeArtFBSE, std::move(entry), StoreTypeOf(picture->recordType), 2));
    uint32_t count = 0;
    for (const Node& k : store->kids) count += k.type == kOfficeArtFBSE;
    picture->storeIndex = count;
    store->verInst = uint16_t(std::min<uint32_t>(count, 0xFFF) << 4 | 0xF);
    changed = true;
  }
  return changed;
}

Node NewPictureShape(const Shape& s, uint32_t id) {
  Bytes sp;
  Put32(sp, id), Put32(sp, 0x0A00);  // has an anchor and a shape type
  // The aspect ratio locked, as a picture is inserted; its store entry.
  Bytes opt;
  Put16(opt, 0x007F), Put32(opt, s.lockAspectRatio ? 0x00800080 : 0x00800000);
  Put16(opt, 0x4104), Put32(opt, s.picture ? s.picture->storeIndex : 0);
  Bytes anchor;
  auto unit = [](double v) {
    return uint16_t(int16_t(std::clamp(std::isfinite(v) ? std::lround(v * 8.0) : 0L, -32768L, 32767L)));
  };
  for (double v : {s.top, s.left, s.left + s.width, s.top + s.height}) Put16(anchor, unit(v));
  return Box(kOfficeArtSpContainer,
             {Atom(kOfficeArtFSP, std::move(sp), 75, 2), Atom(kOfficeArtFOPT, std::move(opt), 2, 3),
              Atom(kOfficeArtClientAnchor, std::move(anchor))});
}

void AddPictureMember(const std::weak_ptr<Slide>& weak, const MemberAdder& add) {
  add(15, u"AddPicture", [weak](CallKind, Args& args) {
    std::shared_ptr<Slide> s = weak.lock();
    if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
    auto text = [&](size_t at) {
      std::optional<std::u16string> v = at < args.size() ? args[at].ToText() : std::nullopt;
      if (!v) throw ComError(com::DISP_E_TYPEMISMATCH, u"A picture needs a file name");
      return *v;
    };
    auto number = [&](size_t at, double absent) {
      if (at >= args.size() || args[at].IsEmpty()) return absent;
      std::optional<double> v = args[at].ToDouble();
      if (!v || !std::isfinite(*v))
        throw ComError(com::E_INVALIDARG, u"The picture's position or size is out of range");
      return *v;
    };
    std::u16string file = text(0);
    bool link = number(1, 0) != 0, keep = number(2, -1) != 0;
    // A picture neither linked nor kept would show nothing.
    if (!link && !keep)
      throw ComError(com::E_INVALIDARG, u"A picture that is not linked must be saved with the document");
    double left = number(3, 0), top = number(4, 0), width = number(5, -1), height = number(6, -1);
    auto picture = std::make_shared<AddedPicture>(LoadPicture(file));
    auto shape = s->AddShape(kPicture, u"");
    shape->picture = picture;
    shape->mediaFile = file;
    shape->madeHere = true;
    shape->lockAspectRatio = true;
    shape->left = left, shape->top = top;
    // A size of -1 (or none) is the picture's own.
    shape->width = width >= 0 ? width : picture->width;
    shape->height = height >= 0 ? height : picture->height;
    return Variant::Object(shape);
  });
}

}  // namespace platform::powerpoint
