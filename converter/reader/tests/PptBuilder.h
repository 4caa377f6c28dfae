// Builds small .ppt files for tests and the fuzz seeds: records by type and
// body, containers of records, and a document stream with its persist
// directory, user edits and "Current User" stream. Offsets and lengths are
// filled in here, so fixtures stay readable.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/storage/CompoundFileWriter.h"

namespace pptfix {

using Bytes = std::vector<uint8_t>;

using platform::base::Put16;
using platform::base::Put32;

inline Bytes U32s(std::initializer_list<uint32_t> vs) {
  Bytes b;
  for (uint32_t v : vs) Put32(b, v);
  return b;
}
inline Bytes Utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) Put16(b, c);
  return b;
}

// An atom (or, with version 0xF, a container whose body is given whole).
inline Bytes Rec(uint16_t type, const Bytes& body, uint16_t instance = 0, uint8_t version = 0) {
  Bytes b;
  Put16(b, uint16_t(version | (instance << 4)));
  Put16(b, type);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
inline Bytes Cont(uint16_t type, std::initializer_list<Bytes> children, uint16_t instance = 0) {
  Bytes body;
  for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
  return Rec(type, body, instance, 0xF);
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records the reader knows.
inline Bytes DocumentAtom(uint32_t w = 5760, uint32_t h = 4320) {
  Bytes b = U32s({w, h, 4320, 5760, 1, 2, 0, 0});
  Put16(b, 1), Put16(b, 0);
  b.insert(b.end(), {0, 0, 0, 0});
  return Rec(0x03E9, b, 1, 1);
}
inline Bytes SlidePersist(uint32_t persistId, uint32_t slideId) {
  return Rec(0x03F3, U32s({persistId, 0, 0, slideId, 0}));
}
inline Bytes TextHeader(uint32_t type) { return Rec(0x0F9F, U32s({type})); }
inline Bytes TextChars(const std::u16string& s) { return Rec(0x0FA0, Utf16(s)); }
inline Bytes FontEntity(const std::u16string& name) {
  Bytes b = Utf16(name);
  b.resize(64, 0);
  b.insert(b.end(), {0, 0, 4, 0x22});
  return Rec(0x0FB7, b);
}
inline Bytes SlideAtom(uint32_t layout, uint32_t masterId, uint16_t flags = 0) {
  Bytes b = U32s({layout, 0, 0, masterId, 0});
  Put16(b, flags), Put16(b, 0);
  return Rec(0x03EF, b, 0, 2);
}
// A slide with one shape whose text box holds the text.
inline Bytes SlideWithText(uint32_t textType, const std::u16string& text, uint32_t masterId = 0x80000000) {
  Bytes shape = Cont(
      0xF004, {Rec(0xF00A, U32s({1025, 0}), 1, 2), Cont(0xF00D, {TextHeader(textType), TextChars(text)})});
  Bytes drawing = Cont(0x040C, {Cont(0xF002, {Cont(0xF003, {shape})})});
  return Cont(0x03EE, {SlideAtom(1, masterId), drawing});
}

// One save of the file: objects by persist id, the document container among
// them (persist id 1).
struct Edit {
  std::map<uint32_t, Bytes> objects;
};

struct BuiltDocument {
  Bytes stream;
  uint32_t currentEdit = 0;
  std::vector<uint32_t> editOffsets;  // the user edits, oldest first
};

// Writes the objects of each edit, its persist directory and user edit;
// every edit points back at the one before.
inline BuiltDocument BuildDocument(const std::vector<Edit>& edits) {
  BuiltDocument d;
  uint32_t lastEdit = 0;
  for (const Edit& e : edits) {
    Bytes dir;
    for (auto& [id, bytes] : e.objects) {
      Put32(dir, (1u << 20) | id);
      Put32(dir, uint32_t(d.stream.size()));
      d.stream.insert(d.stream.end(), bytes.begin(), bytes.end());
    }
    uint32_t dirOffset = uint32_t(d.stream.size());
    Bytes dirRec = Rec(0x1772, dir);
    d.stream.insert(d.stream.end(), dirRec.begin(), dirRec.end());
    uint32_t editOffset = uint32_t(d.stream.size());
    Bytes ue = U32s({0x100, 0x03000000, lastEdit, dirOffset, 1, 10});
    Put16(ue, 1), Put16(ue, 0);
    Bytes ueRec = Rec(0x0FF5, ue);
    d.stream.insert(d.stream.end(), ueRec.begin(), ueRec.end());
    d.editOffsets.push_back(editOffset);
    lastEdit = editOffset;
  }
  d.currentEdit = lastEdit;
  return d;
}

inline Bytes CurrentUser(uint32_t offsetToCurrentEdit, uint32_t token = 0xE391C05F) {
  Bytes atom = U32s({20, token, offsetToCurrentEdit});
  Put16(atom, 4), Put16(atom, 1012);
  atom.insert(atom.end(), {3, 0, 0, 0});
  atom.insert(atom.end(), {'t', 'e', 's', 't'});
  return Rec(0x0FF6, atom);
}

// A whole file: the document stream, "Current User" and any further streams.
inline Bytes BuildFile(const BuiltDocument& d, const std::map<std::u16string, Bytes>& more = {}) {
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"PowerPoint Document", d.stream);
  w.AddStream(u"Current User", CurrentUser(d.currentEdit));
  for (auto& [name, bytes] : more) w.AddStream(name, bytes);
  return w.Build();
}

// A document container around the given records, ended by EndDocumentAtom.
inline Bytes Document(std::initializer_list<Bytes> records) {
  Bytes body = DocumentAtom();
  for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
  Bytes end = Rec(0x03EA, {});
  body.insert(body.end(), end.begin(), end.end());
  return Rec(0x03E8, body, 0, 0xF);
}

}  // namespace pptfix
