// Sounds that the presentation keeps itself: the sound's data in the
// document's sound collection (name, extension, id and data), an embedded
// sound in the list of external objects that refers to it, and a shape
// that plays that external object. Sounds linked to their files are in
// LinkedSounds.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "platform/imaging/Codecs.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/EditRecords.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;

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

// Sounds larger than this are refused rather than read whole.
constexpr size_t kMaxSoundBytes = 256u << 20;

// The body is bare UTF-16 code units of two bytes each, with no length and no terminator; the
// record's size gives the length. The instance tells apart strings that share a parent: in a
// sound, 0 is the name, 1 the extension and 2 the id, while in a linked clip 0 is the path.
Node Text(const std::u16string& text, uint16_t instance) {
  Bytes b;
  for (char16_t c : text) Put16(b, c);
  return Atom(kCString, std::move(b), instance);
}

// Decimal digits are ASCII, so widening each char gives the right UTF-16 text.
std::u16string Digits(uint32_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The length in milliseconds of a WAVE file, or nothing when the bytes are
// no WAVE file. Chunks are walked within the file's bytes.
std::optional<uint32_t> WaveMillis(const Bytes& b) {
  // The size in bytes 4 to 7 isn't compared with anything; only the two tags and the twelve bytes
  // that hold them are required.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  uint32_t byteRate = 0;
  std::optional<uint64_t> data;
  // The condition leaves room for a whole chunk header, so body never exceeds the size and the
  // subtractions below cannot wrap.
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t length = Le32(b.data() + at + 4);
    size_t body = at + 8;
    // The byte rate is at offset 8 of the format chunk, so its first 16 bytes must be present even
    // if the chunk claims more.
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && length >= 16 && body + 16 <= b.size())
      byteRate = Le32(b.data() + body + 8);
    // The claimed length is cut to the bytes that are there, so a sound whose last chunk is cut
    // short still gets a length.
    if (std::memcmp(b.data() + at, "data", 4) == 0) data = std::min<uint64_t>(length, b.size() - body);
    if (length > b.size() - body) break;
    // Chunks start on even offsets: one of 5 bytes is followed by a padding byte, and the walk
    // moves on by 6.
    at = body + length + (length & 1);
  }
  // A byte rate of zero would be a division by zero below. An empty data chunk passes and gives 0
  // ms.
  if (!byteRate || !data) return std::nullopt;
  // For example, 176400 data bytes at 88200 bytes a second give 2000 ms. The product is taken in
  // 64 bits, and the result is capped at the largest signed 32-bit value.
  return uint32_t(std::min<uint64_t>(*data * 1000 / byteRate, 0x7FFFFFFF));
}

// Both separators count, whatever the platform. A path that ends in one gives an empty name.
std::u16string BaseName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Only direct children are searched and the first match wins. The pointer goes into parent.kids,
// so inserting there can make it stale.
Node* ContainerChild(Node& parent, uint16_t type) {
  for (Node& k : parent.kids)
    if (k.type == type && k.container) return &k;
  return nullptr;
}

// The list of external objects, made after the document atom when the file
// has none; its seed atom first.
Node& ExObjList(Node& document) {
  Node* list = ContainerChild(document, kExObjListContainer);
  if (!list || !list->container) {
    // Without a document atom the search runs to the end, and the list becomes the last child.
    auto at = document.kids.begin();
    while (at != document.kids.end() && at->type != kDocumentAtom) ++at;
    if (at != document.kids.end()) ++at;
    list = &*document.kids.insert(at, Box(kExObjListContainer, {}));
  }
  if (!list->Child(kExObjListAtom)) list->kids.insert(list->kids.begin(), Atom(kExObjListAtom, Bytes(4, 0)));
  // Callers read and write the seed as four bytes without checking, so a shorter atom is filled up
  // with zeros here.
  if (list->Child(kExObjListAtom)->body.size() < 4) list->Child(kExObjListAtom)->body.resize(4, 0);
  return *list;
}

// The sound collection, made before the drawing group (after the
// environment) when the file has none; its seed atom first.
Node& SoundCollection(Node& document) {
  Node* sounds = ContainerChild(document, kSoundCollectionContainer);
  if (!sounds || !sounds->container) {
    auto at = document.kids.begin();
    while (at != document.kids.end() && at->type != kPPDrawingGroupContainer) ++at;
    // With no drawing group the place is right after the environment, and with neither record it
    // is the end of the document.
    if (at == document.kids.end()) {
      at = document.kids.begin();
      while (at != document.kids.end() && at->type != kEnvironmentContainer) ++at;
      if (at != document.kids.end()) ++at;
    }
    sounds = &*document.kids.insert(at, Box(kSoundCollectionContainer, {}));
  }
  if (!sounds->Child(kSoundCollectionAtom))
    sounds->kids.insert(sounds->kids.begin(), Atom(kSoundCollectionAtom, Bytes(4, 0)));
  if (sounds->Child(kSoundCollectionAtom)->body.size() < 4)
    sounds->Child(kSoundCollectionAtom)->body.resize(4, 0);
  return *sounds;
}

// The atom must hold at least four bytes, which ExObjList and SoundCollection see to.
void SetSeed(Node& atom, uint32_t seed) { Set32(atom.body.data(), seed); }

}  // namespace

// Gives each waiting sound its data record, its external object and the ids that join them, then
// stores the object's id in the shape. Returns false, with the document untouched, when no sound
// is waiting.
bool AddEmbeddedSounds(Node& document, Presentation& presentation) {
  std::vector<Shape*> sounds;
  // A shape with a file id or an external object is passed over, so a second call does not add the
  // same sound again.
  for (const auto& slide : presentation.SlidesAndMasters())
    for (const auto& shape : slide->Shapes())
      if (shape->Type() == kMedia && shape->madeHere && shape->fileShapeId == 0 && shape->exObjId == 0 &&
          shape->embeddedSound)
        sounds.push_back(shape.get());
  if (sounds.empty() || !document.container) return false;
  // Both are made first: making one may move the other.
  SoundCollection(document);
  Node& list = ExObjList(document);
  // Looked up only now, after the last insertion among the document's own children. Below, only
  // the children of the two containers grow, so both references stay good.
  Node& collection = *ContainerChild(document, kSoundCollectionContainer);
  // A seed is the last id given out, so the next id is the seed plus one.
  uint32_t soundSeed = Le32(collection.Child(kSoundCollectionAtom)->body.data());
  uint32_t objectSeed = Le32(list.Child(kExObjListAtom)->body.data());
  // Sound ids the collection holds already are never given again, whatever
  // its seed says.
  for (Node& s : collection.kids) {
    if (s.type != kSoundContainer || !s.container) continue;
    int instance2 = 0;
    for (Node& k : s.kids)
      if (k.type == kCString && k.Instance() == 2) {
        std::string digits;
        // The id is stored as UTF-16 digits, and the low byte of each unit is enough: 31 00 32 00
        // reads as "12".
        for (size_t i = 0; i + 1 < k.body.size(); i += 2) digits += char(k.body[i]);
        instance2 = std::atoi(digits.c_str());
      }
    // With a seed of 3 and a stored id of 7, the next sound gets 8. An id that is not a number
    // counts as 0 and changes nothing.
    soundSeed = std::max<uint32_t>(soundSeed, uint32_t(std::max(instance2, 0)));
  }
  std::vector<Node> entries;
  for (Shape* s : sounds) {
    // Ids must fit a signed 32-bit number, as exObjId is one. Shapes not reached keep an exObjId
    // of 0.
    if (soundSeed >= 0x7FFFFFFF || objectSeed >= 0x7FFFFFFF) break;  // no id is left
    uint32_t soundId = ++soundSeed, objectId = ++objectSeed;
    const Bytes& data = *s->embeddedSound;
    std::u16string name = BaseName(s->mediaFile);
    // The extension keeps its dot: "chime.wav" is split into "chime" and ".wav". A name without a
    // dot is kept whole and gets ".wav".
    size_t dot = name.find_last_of(u'.');
    std::u16string ext = dot == std::u16string::npos ? u".wav" : name.substr(dot);
    collection.kids.push_back(
        Box(kSoundContainer, {Text(dot == std::u16string::npos ? name : name.substr(0, dot), 0), Text(ext, 1),
                              Text(Digits(soundId), 2), Atom(kSoundDataBlob, data)}));
    Bytes media, embedded;
    Put32(media, objectId), Put16(media, 0), Put16(media, 0);  // no loop, no rewind
    // The sound id here is the number written as digits in the sound's instance 2 string; this is
    // how the object finds its data.
    Put32(embedded, soundId), Put32(embedded, WaveMillis(data).value_or(0));
    entries.push_back(Box(kExWAVAudioEmbeddedContainer, {Atom(kExMediaAtom, std::move(media)),
                                                Atom(kExWAVAudioEmbeddedAtom, std::move(embedded))}));
    s->exObjId = int32_t(objectId);
  }
  SetSeed(*collection.Child(kSoundCollectionAtom), soundSeed);
  SetSeed(*list.Child(kExObjListAtom), objectSeed);
  // Appended last: the atoms above live in the same containers.
  for (Node& n : entries) list.kids.push_back(std::move(n));
  return true;
}

namespace {

// The external object of a linked clip, by id: its media atom's id.
uint32_t ClipId(Node& entry) {
  // Embedded sounds are not among these types, so they give 0 like any other entry that is not a
  // linked clip. Both callers treat 0 as no clip.
  if (!entry.container || (entry.type != kExVideoContainer && entry.type != kExMIDIAudioContainer &&
                           entry.type != kExWAVAudioLinkContainer))
    return 0;
  Node* media = entry.Child(kExMediaAtom);
  return media && media->body.size() >= 4 ? Le32(media->body.data()) : 0;
}

}  // namespace

// Maps the id of each linked clip to its path. A bad offset, a record that does not parse or a
// missing list gives an empty map, not an error.
std::unordered_map<uint32_t, std::u16string> ReadMediaLinks(const uint8_t* document, size_t size,
                                                            uint64_t offset) {
  std::unordered_map<uint32_t, std::u16string> out;
  if (offset >= size) return out;
  size_t used = 0;
  std::optional<Node> doc = records::Parse(document + offset, size - size_t(offset), used, 0);
  Node* list = doc && doc->container ? doc->Child(kExObjListContainer) : nullptr;
  if (!list || !list->container) return out;
  for (Node& entry : list->kids)
    if (uint32_t id = ClipId(entry))
      for (Node& k : entry.kids)
        if (k.type == kCString && k.Instance() == 0) {
          std::u16string path;
          for (size_t i = 0; i + 1 < k.body.size(); i += 2) path += char16_t(Le16(k.body.data() + i));
          // If two clips share an id, the first path stays, since emplace does not overwrite.
          out.emplace(id, path);
          break;
        }
  return out;
}

bool WriteMediaLinks(Node& document, Presentation& presentation) {
  // The map points at the shapes' own strings, so mediaFile must not change while this runs.
  std::unordered_map<uint32_t, const std::u16string*> want;
  for (const auto& slide : presentation.SlidesAndMasters())
    for (const auto& shape : slide->Shapes())
      if (shape->Type() == kMedia && shape->exObjId > 0 && !shape->embeddedSound && !shape->mediaFile.empty())
        want.emplace(uint32_t(shape->exObjId), &shape->mediaFile);
  Node* list = document.container ? document.Child(kExObjListContainer) : nullptr;
  if (want.empty() || !list || !list->container) return false;
  bool changed = false;
  for (Node& entry : list->kids) {
    auto it = want.find(ClipId(entry));
    if (it == want.end()) continue;
    Node* path = nullptr;
    for (Node& k : entry.kids)
      if (k.type == kCString && k.Instance() == 0) {
        path = &k;
        break;
      }
    Node fresh = Text(*it->second, 0);
    // The encoded bytes are compared, so a path that is already right causes no change and the
    // result stays false.
    if (path && path->body == fresh.body) continue;
    if (path)
      *path = std::move(fresh);
    else
      entry.kids.push_back(std::move(fresh));
    changed = true;
  }
  return changed;
}

// The handler holds the slide weakly, so the member does not keep a deleted slide alive; a call
// after that fails with an error.
void AddMediaObject2Member(const std::weak_ptr<Slide>& weak, const MemberAdder& add) {
  add(2023, u"AddMediaObject2", [weak](CallKind, Args& args) {
    std::shared_ptr<Slide> s = weak.lock();
    if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
    std::optional<std::u16string> file = args.empty() ? std::nullopt : args[0].ToText();
    if (!file || file->empty()) throw ComError(com::E_INVALIDARG, u"A media object needs a file");
    // A missing or empty argument gives the default, while text that is no number, NaN or infinity
    // is refused.
    auto number = [&](size_t at, double absent) {
      if (at >= args.size() || args[at].IsEmpty()) return absent;
      std::optional<double> v = args[at].ToDouble();
      if (!v || !std::isfinite(*v))
        throw ComError(com::E_INVALIDARG, u"The media object's position or size is out of range");
      return *v;
    };
    // With only a file name given, link is false and keep is true, so the sound is embedded.
    bool link = number(1, 0) != 0, keep = number(2, -1) != 0;
    if (!link && !keep)
      throw ComError(com::E_INVALIDARG, u"A media object that is not linked must be saved with the document");
    double l = number(3, 0), t = number(4, 0), w = number(5, -1), h = number(6, -1);
    std::shared_ptr<const Bytes> data;
    if (!link) {
      Bytes bytes;
      try {
        bytes = imaging::ReadFileBytes(codepage::Utf16ToUtf8(*file));
      } catch (const std::exception&) {
        throw ComError(com::E_FAIL, u"The sound " + *file + u" cannot be read");
      }
      if (bytes.size() > kMaxSoundBytes)
        throw ComError(com::E_FAIL, u"The sound " + *file + u" is too large");
      // AddEmbeddedSounds measures the same bytes again when it writes them, so a sound accepted
      // here has a length there.
      if (!WaveMillis(bytes))
        throw ComError(com::E_FAIL,
                       u"Only WAVE sounds are kept in the presentation; link " + *file + u" instead");
      data = std::make_shared<const Bytes>(std::move(bytes));
    }
    // The arguments and the file are checked before this point, so a refused call adds no shape to
    // the slide.
    auto shape = s->AddShape(kMedia, u"");
    shape->mediaFile = *file;
    shape->mediaType = 2;
    // Null for a linked sound; WriteMediaLinks and AddEmbeddedSounds tell the two kinds apart by
    // this.
    shape->embeddedSound = data;
    shape->madeHere = true;
    shape->left = l, shape->top = t;
    // A sound shows as its icon, whatever size it is given.
    shape->width = w > 0 ? w : 32, shape->height = h > 0 ? h : 32;
    return Variant::Object(shape);
  });
}

void AddMediaTypeMember(Shape& shape, const MemberAdder& add) {
  // A bare pointer, so the handler may run only while the shape is alive.
  Shape* self = &shape;
  add(2013, u"MediaType", [self](CallKind kind, Args&) {
    if (kind != CallKind::PropertyGet)
      throw ComError(com::DISP_E_MEMBERNOTFOUND, u"The property is read-only");
    if (self->Type() != kMedia) throw ComError(com::E_FAIL, u"This shape is not a media clip");
    // A clip whose type was never set, stored as 0, is reported as 2, the type AddMediaObject2
    // gives.
    return Variant::I4(self->mediaType ? self->mediaType : 2);
  });
}

}  // namespace platform::powerpoint
