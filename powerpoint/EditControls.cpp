/*
 * Carries OLE controls between live objects and the records of a binary presentation. MakeControl
 * gives a shape a new control. On saving, AddControls packs each new or modified control into a
 * compressed compound file, queues it as a persist object and lists new ones in the document's
 * external object list. LoadControl unpacks such a record and creates the object again.
 * AddControls assigns exObjId, which NewControlShape writes into the shape's records, so it has to
 * run first.
 */
#include "powerpoint/EditControls.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "platform/base/ByteOrder.h"
#include "platform/com/Classes.h"
#include "platform/com/OleControl.h"
#include "platform/imaging/Image.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;

namespace platform::powerpoint {

namespace {

using namespace formats::ppt::rt;

using Bytes = std::vector<uint8_t>;
using records::Atom;
using records::Box;
using records::Node;

constexpr uint32_t kCompObjUnicodeMarker = 0x71B239F4;
// Largest storage inflated when a file is opened.
constexpr uint32_t kMaxStorage = 256u << 20;

Bytes Serialize(const Node& n) {
  Bytes b;
  records::Write(n, b);
  return b;
}

// 72 points are 96 pixels, so a width of 100 points gives 133. The result stays within 0 to 8192;
// negative sizes and values that are not finite give 0.
int Pixels(double points) {
  double px = points * 96.0 / 72.0;
  return std::isfinite(px) ? int(std::clamp(std::lround(px), 0L, 8192L)) : 0;
}

// Adds no zero at the end: the string records need none, and CompObj appends its own.
Bytes Utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) Put16(b, c);
  return b;
}

std::string Ascii(const std::u16string& s) {
  std::string a;
  // Works on UTF-16 units, so a character stored as a surrogate pair becomes two question marks.
  for (char16_t c : s) a += c < 0x80 ? char(c) : '?';
  return a;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as the 16 bytes of a class id.
bool ParseClsid(const std::u16string& text, uint8_t (&out)[16]) {
  std::string hex;
  for (char16_t c : text)
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) hex += char(c);
  // Only the count of hex digits is checked; braces and dashes are skipped wherever they stand. On
  // failure out is not touched and keeps what the caller put there.
  if (hex.size() != 32) return false;
  uint8_t raw[16];
  for (int i = 0; i < 16; ++i) raw[i] = uint8_t(std::stoi(hex.substr(size_t(2 * i), 2), nullptr, 16));
  // The first three fields are little-endian.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  // Text starting "{00112233-4455-6677-" gives the bytes 33 22 11 00 55 44 77 66; the last eight
  // bytes keep the order of the text.
  for (int i = 0; i < 16; ++i) out[i] = raw[order[i]];
  return true;
}

Bytes CompObj(const std::u16string& progId, const uint8_t (&clsid)[16]) {
  Bytes b;
  // These 12 bytes and the 16 of the class id make 28, the offset at which ProgIdOfCompObj starts
  // to read.
  Put16(b, 1), Put16(b, 0xFFFE), Put32(b, 0x00000A03), Put32(b, 0xFFFFFFFF);
  b.insert(b.end(), clsid, clsid + 16);
  auto ansi = [&](const std::string& s) {
    // The length counts the closing zero: "abc" is written as 4 and then four bytes.
    Put32(b, uint32_t(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  };
  auto wide = [&](const std::u16string& s) {
    // Counts characters with the closing zero, not bytes: "abc" gives 4, followed by eight bytes.
    Put32(b, uint32_t(s.size() + 1));
    Bytes u = Utf16(s);
    b.insert(b.end(), u.begin(), u.end());
    Put16(b, 0);
  };
  ansi(Ascii(progId));  // user type
  Put32(b, 0);          // no clipboard format
  ansi(Ascii(progId));  // the ProgID
  // The Unicode half repeats user type, clipboard format and ProgID. ProgIdOfCompObj stops before
  // it, so a character outside ASCII comes back as "?".
  Put32(b, kCompObjUnicodeMarker);
  wide(progId);
  Put32(b, 0);
  wide(progId);
  return b;
}

// The ProgID of a "\1CompObj" stream; empty when it holds none.
std::u16string ProgIdOfCompObj(std::span<const uint8_t> b) {
  size_t at = 28;
  // Reads one counted string, or steps over it when out is null.
  auto ansi = [&](std::string* out) {
    if (at + 4 > b.size()) return false;
    uint32_t n = Le32(b.data() + at);
    at += 4;
    // Compared with what is left instead of adding n to at, so a huge length cannot wrap round and
    // pass.
    if (n > b.size() - at) return false;
    if (out) out->assign(reinterpret_cast<const char*>(b.data() + at), n ? n - 1 : 0);
    at += n;
    return true;
  };
  if (!ansi(nullptr)) return u"";
  if (at + 4 > b.size()) return u"";
  uint32_t marker = Le32(b.data() + at);
  // These two markers are followed by a four-byte format number, hence 8. Any other value is the
  // length of a format name, and 0 is an empty one. The step may go past the end, which the next
  // ansi call detects.
  if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE)
    at += 8;
  else if (!ansi(nullptr))
    return u"";
  std::string progId;
  if (!ansi(&progId)) return u"";
  // Cuts the text at the first zero inside it.
  progId = progId.c_str();
  return std::u16string(progId.begin(), progId.end());
}

Node* ExObjListOf(Node& doc) {
  Node* list = doc.Child(kExObjListContainer);
  // Null means that a record of this type exists but cannot take entries.
  if (list) return list->container ? list : nullptr;
  auto at = doc.kids.begin();
  while (at != doc.kids.end() && at->type != kDocumentAtom) ++at;
  // A new list goes right behind the document atom, or at the end when there is none. The returned
  // pointer leads into doc.kids, so do not insert there while using it.
  if (at != doc.kids.end()) ++at;
  Bytes seed;
  Put32(seed, 0);
  return &*doc.kids.insert(at, Box(kExObjListContainer, {Atom(kExObjListAtom, std::move(seed))}));
}

// The highest external object id the list holds or its seed names.
uint32_t HighestExObjId(Node& list) {
  uint32_t high = 0;
  // Seed and entries are both read, since either may be ahead: a seed of 3 and an entry with id 5
  // give 5, and the next control gets 6.
  if (Node* atom = list.Child(kExObjListAtom); atom && atom->body.size() >= 4) high = Le32(atom->body.data());
  for (Node& entry : list.kids) {
    if (!entry.container) continue;
    for (Node& k : entry.kids)
      if (k.type == kExOleObjAtom && k.body.size() >= 12) high = std::max(high, Le32(k.body.data() + 8));
  }
  return high;
}

Bytes SaveStream(Shape& shape) {
  Bytes contents;
  if (com::OleControl* c = com::AsOleControl(shape.control)) c->SaveContents(contents);
  return ControlStorageRecordBody(shape.progId, com::ClassIdOfProgId(shape.progId), contents);
}

}  // namespace

void MakeControl(Shape& shape, const std::u16string& progId) {
  com::DispatchPtr object;
  // The shape is changed only at the end, so on each early return it keeps what it had.
  if (com::Failed(com::CreateObject(progId, object)) || !object) return;
  com::OleControl* control = com::AsOleControl(object);
  if (!control) return;
  // Sets up a control that has no stored state; LoadControl calls LoadContents in its place. Both
  // come before the size is set.
  control->InitNew();
  const int w = Pixels(shape.width), h = Pixels(shape.height);
  control->SetClientSize(w, h);
  if (w > 0 && h > 0) {
    // The image is dropped after the block; only what drawing does inside the control remains.
    imaging::Image view(w, h, imaging::PixelFormat::Rgb32);
    control->Draw(view, 0, 0, w, h);
  }
  shape.control = object;
  shape.progId = progId;
  shape.oleClass = object->ClassName();
  shape.madeHere = true;
}

std::vector<uint8_t> ControlStorageRecordBody(const std::u16string& progId, const std::u16string& clsid,
                                              const std::vector<uint8_t>& contents) {
  uint8_t id[16] = {};
  ParseClsid(clsid, id);
  storage::CompoundFileWriter writer;
  writer.AddStream(u"\001CompObj", CompObj(progId, id));
  writer.AddStream(u"Contents", contents);
  writer.SetClassId(u"", id);
  Bytes storage = writer.Build();
  // The worst-case size, so compress2 cannot run out of room. The call then replaces packedSize
  // with the bytes used, and the body is cut to that.
  uLongf packedSize = compressBound(uLong(storage.size()));
  Bytes body(4 + packedSize);
  // The unpacked size comes before the compressed data, and the reader uses it as its limit.
  Set32(body.data(), uint32_t(storage.size()));
  if (compress2(body.data() + 4, &packedSize, storage.data(), uLong(storage.size()), Z_BEST_COMPRESSION) !=
      Z_OK)
    throw std::runtime_error("a control's storage cannot be compressed");
  body.resize(4 + packedSize);
  return body;
}

bool ReadControlStorageRecordBody(std::span<const uint8_t> body, std::u16string& progId,
                                  std::vector<uint8_t>& contents) {
  if (body.size() < 5) return false;
  // Inflated step by step up to the size the record states (at most
  // kMaxStorage): the buffer grows with what the data really gives.
  const uint32_t stated = std::min(Le32(body.data()), kMaxStorage);
  Bytes storage;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // zlib declares the input pointer without const but does not write through it.
  z.next_in = const_cast<Bytef*>(body.data() + 4);
  z.avail_in = uInt(std::min<size_t>(body.size() - 4, UINT32_MAX));
  int rc = Z_OK;
  while (rc == Z_OK && storage.size() < stated) {
    const size_t before = storage.size();
    // Grows by at most 65536 bytes a turn: a stated size of 150000 gives 65536, 131072 and then
    // 150000. A false size therefore costs little memory.
    storage.resize(std::min<size_t>(stated, before + 65536));
    z.next_out = storage.data() + before;
    z.avail_out = uInt(storage.size() - before);
    rc = inflate(&z, Z_NO_FLUSH);
    storage.resize(storage.size() - z.avail_out);
    if (rc == Z_BUF_ERROR) break;
  }
  inflateEnd(&z);
  // Inflate can fill the last byte before it has seen the end of the stream, so a full buffer with
  // Z_OK is accepted too. Input that is cut short ends in an error code and is refused.
  if (rc != Z_STREAM_END && !(rc == Z_OK && storage.size() == stated)) return false;
  try {
    auto file = storage::CompoundFile::FromBytes(std::move(storage));
    int64_t contentsId = file->Find(file->RootId(), u"Contents");
    if (contentsId < 0 || file->Entry(uint32_t(contentsId)).type != storage::EntryType::Stream) return false;
    // Set before the ProgID is read, which may still fail. Callers should use the outputs only
    // when the result is true.
    contents = file->ReadStream(uint32_t(contentsId));
    int64_t compObj = file->Find(file->RootId(), u"\001CompObj");
    // A missing ProgID is no failure: the contents are still returned, with an empty progId.
    progId = compObj >= 0 && file->Entry(uint32_t(compObj)).type == storage::EntryType::Stream
                 ? ProgIdOfCompObj(file->ReadStream(uint32_t(compObj)))
                 : u"";
    return true;
  } catch (const storage::StorageError&) {
    return false;
  }
}

// True only when the document tree was changed. Rewriting a control that came from the file fills
// added.objects but leaves the result false, so callers must look at both.
bool AddControls(Node& document, Presentation& p, NewPersistObjects& added) {
  bool changed = false;
  Node* list = nullptr;
  uint32_t exObjId = 0;
  for (const auto& slide : p.Slides()) {
    for (const auto& shape : slide->Shapes()) {
      if (!shape->control || shape->Type() != kOleControl) continue;
      if (shape->controlPersistId != 0) {
        // Read from the file: its storage is rewritten when it changed.
        com::OleControl* c = com::AsOleControl(shape->control);
        if (c && c->IsModified())
          added.objects.emplace_back(shape->controlPersistId,
                                     Serialize(Atom(kExOleObjStgCompressedAtom, SaveStream(*shape), 1)));
        continue;
      }
      // Looked up at the first new control, so a document without new controls does not gain an
      // empty list.
      if (!list) {
        list = ExObjListOf(document);
        if (!list) return changed;
        exObjId = HighestExObjId(*list);
      }
      // Starts behind the highest id and skips those in use: with a maximum of 10 and 11 taken,
      // the control gets 12. Ids end at 0xFFFFF.
      uint32_t persistId = added.maxPersistId + 1;
      while (persistId <= 0xFFFFF && added.taken && added.taken(persistId)) ++persistId;
      if (persistId > 0xFFFFF) throw std::runtime_error("no persist id is left for a control");
      added.maxPersistId = persistId;
      shape->exObjId = int32_t(++exObjId);
      // Once this is set, the next save takes the branch above and adds no second list entry.
      shape->controlPersistId = persistId;
      added.objects.emplace_back(persistId,
                                 Serialize(Atom(kExOleObjStgCompressedAtom, SaveStream(*shape), 1)));
      Bytes control, ole;
      Put32(control, uint32_t(slide->SlideId()));
      // The object id is the third field, at offset 8 where HighestExObjId reads it; the persist
      // id is at offset 16.
      Put32(ole, 1), Put32(ole, 2), Put32(ole, exObjId), Put32(ole, 0), Put32(ole, persistId), Put32(ole, 0);
      // The number after each string tells them apart: 1 and 3 carry the class name, 2 the ProgID.
      list->kids.push_back(
          Box(kExControlContainer,
              {Atom(kExControlAtom, std::move(control)), Atom(kExOleObjAtom, std::move(ole), 0, 1),
               Atom(kCString, Utf16(shape->oleClass), 1), Atom(kCString, Utf16(shape->progId), 2),
               Atom(kCString, Utf16(shape->oleClass), 3)}));
      changed = true;
    }
  }
  // Moves the seed to the last id given out, so later ids go on from there.
  if (list && changed)
    if (Node* atom = list->Child(kExObjListAtom); atom && atom->body.size() >= 4)
      Set32(atom->body.data(), exObjId);
  return changed;
}

Node NewControlShape(const Shape& s, uint32_t id) {
  Bytes sp, anchor, ref;
  Put32(sp, id), Put32(sp, 0x0A10);  // an OLE shape with an anchor and a shape type
  auto clamp = [](double points) {
    // One point is 8 master units. The fields have 16 bits, so values are held within the signed
    // range, about 4096 points either way.
    double v = points * 8.0;  // master units
    return std::isfinite(v) ? int32_t(std::clamp(std::llround(v), -32768LL, 32767LL)) : 0;
  };
  // The order is top, left, right, bottom. Left 10, top 20, width 100 and height 50 give 160, 80,
  // 880, 560.
  Put16(anchor, uint32_t(clamp(s.top))), Put16(anchor, uint32_t(clamp(s.left)));
  Put16(anchor, uint32_t(clamp(s.left + s.width))), Put16(anchor, uint32_t(clamp(s.top + s.height)));
  Put32(ref, uint32_t(s.exObjId));
  // The property table names the OLE object too (pictureId).
  Bytes opt;
  // One property of 2 + 4 bytes. The 1 passed with this record below is the property count and
  // must grow with the table.
  Put16(opt, 0x010B), Put32(opt, uint32_t(s.exObjId));
  return Box(kOfficeArtSpContainer,
             {Atom(kOfficeArtFSP, std::move(sp), 201, 2), Atom(kOfficeArtFOPT, std::move(opt), 1, 3),
              Atom(kOfficeArtClientAnchor, std::move(anchor)),
              Box(kOfficeArtClientData, {Atom(kExObjRefAtom, std::move(ref))})});
}

void LoadControl(Shape& shape, std::span<const uint8_t> document, uint64_t offset, uint32_t persistId) {
  // The offset is tested first, so the subtraction cannot wrap. Eight bytes are the record header:
  // type at 2, length at 4.
  if (offset > document.size() || document.size() - offset < 8) return;
  const uint8_t* h = document.data() + offset;
  if (Le16(h + 2) != kExOleObjStgCompressedAtom) return;
  // A length that runs past the document is cut to what is there.
  const size_t length = std::min<uint64_t>(Le32(h + 4), document.size() - offset - 8);
  std::u16string progId;
  Bytes contents;
  if (!ReadControlStorageRecordBody(document.subspan(size_t(offset) + 8, length), progId, contents)) return;
  // Stored before the object is created, so a shape whose control is not installed keeps its
  // ProgID and persist id. AddControls skips it, as it has no live control.
  shape.progId = progId;
  shape.controlPersistId = persistId;
  if (progId.empty()) return;
  shape.oleClass = progId;
  com::DispatchPtr object;
  if (com::Failed(com::CreateObject(progId, object)) || !object) return;
  com::OleControl* control = com::AsOleControl(object);
  if (!control || com::Failed(control->LoadContents(contents))) return;
  control->SetClientSize(Pixels(shape.width), Pixels(shape.height));
  // Assigned only after the contents were loaded, so a control that refuses its data never reaches
  // the shape.
  shape.control = object;
  shape.oleClass = object->ClassName();
}

com::HRESULT DoubleClickShape(Shape& shape) {
  com::OleControl* control = shape.Type() == kOleControl ? com::AsOleControl(shape.control) : nullptr;
  // S_FALSE is a success code: a shape without a live control reports that nothing was done, not
  // an error.
  return control ? control->DoVerb(com::kVerbPrimary) : com::S_FALSE;
}

}  // namespace platform::powerpoint
