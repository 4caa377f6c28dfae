// Sounds added to slides, saved as the file keeps a linked sound: an entry
// of the document's list of external objects (its id, then the file's path)
// and, in the slide's drawing, a shape whose client data refers to that id.
#include <algorithm>

#include "platform/base/ByteOrder.h"
#include "powerpoint/EditRecords.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;

namespace platform::powerpoint {

namespace {

using namespace formats::ppt::rt;

using records::Atom;
using records::Box;
using records::Node;
using Bytes = std::vector<uint8_t>;


// The list of external objects, made after the document atom when the file
// has none.
Node& ExObjList(Node& document) {
  if (Node* list = document.Child(kExObjListContainer); list && list->container) return *list;
  auto at = document.kids.begin();
  while (at != document.kids.end() && at->type != kDocumentAtom) ++at;
  if (at != document.kids.end()) ++at;
  Bytes seed;
  Put32(seed, 0);
  return *document.kids.insert(at, Box(kExObjListContainer, {Atom(kExObjListAtom, std::move(seed))}));
}

Node LinkedSound(uint32_t id, const std::u16string& path) {
  Bytes media;
  Put32(media, id), Put16(media, 0), Put16(media, 0);  // no loop, no rewind
  Bytes name;
  for (char16_t c : path) Put16(name, c);
  return Box(kExWAVAudioLinkContainer,
             {Atom(kExMediaAtom, std::move(media)), Atom(kCString, std::move(name))});
}

}  // namespace

bool AddLinkedSounds(Node& document, Presentation& presentation) {
  std::vector<Shape*> sounds;
  for (const auto& slide : presentation.SlidesAndMasters())
    for (const auto& shape : slide->Shapes())
      if (shape->Type() == kMedia && shape->madeHere && shape->fileShapeId == 0 && shape->exObjId == 0 &&
          !shape->mediaFile.empty() && !shape->embeddedSound)
        sounds.push_back(shape.get());
  if (sounds.empty() || !document.container) return false;
  Node& list = ExObjList(document);
  Node* atom = list.Child(kExObjListAtom);
  if (!atom) {
    list.kids.insert(list.kids.begin(), Atom(kExObjListAtom, Bytes(4, 0)));
    atom = &list.kids.front();
  }
  if (atom->body.size() < 4) atom->body.resize(4, 0);
  uint32_t seed = Le32(atom->body.data());
  std::vector<Node> added;
  for (Shape* s : sounds) {
    if (seed >= 0x7FFFFFFF) break;  // no id is left
    s->exObjId = int32_t(++seed);
    added.push_back(LinkedSound(seed, s->mediaFile));
  }
  Bytes body;
  Put32(body, seed);
  std::copy(body.begin(), body.end(), atom->body.begin());
  // Appended last: the atom above lives in the same list.
  for (Node& n : added) list.kids.push_back(std::move(n));
  return true;
}

Node ExternalObjectClientData(uint32_t exObjId) {
  Bytes ref;
  Put32(ref, exObjId);
  return Box(kOfficeArtClientData, {Atom(kExObjRefAtom, std::move(ref))});
}

}  // namespace platform::powerpoint
