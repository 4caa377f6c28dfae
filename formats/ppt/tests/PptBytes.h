// Builds the bytes of .ppt records and files for the tests of the record
// library: records by type and body, containers of records, and a document
// stream whose edits each carry their persist directory and user edit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/base/ByteOrder.h"
#include "platform/storage/CompoundFileWriter.h"

namespace ppt_bytes {

using Bytes = std::vector<uint8_t>;

inline Bytes U32s(std::initializer_list<uint32_t> vs) {
  Bytes b;
  for (uint32_t v : vs) platform::base::Put32(b, v);
  return b;
}

// An atom (or, with version 0xF, a container whose body is given whole).
inline Bytes Rec(uint16_t type, const Bytes& body, uint16_t instance = 0, uint8_t version = 0) {
  Bytes b;
  platform::base::Put16(b, uint16_t(version | (instance << 4)));
  platform::base::Put16(b, type);
  platform::base::Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes Cont(uint16_t type, std::initializer_list<Bytes> children, uint16_t instance = 0) {
  return Rec(type, Cat(children), instance, 0xF);
}

// A document stream of edits, oldest first: each edit's objects by persist
// id, then its persist directory (one entry per id) and a user edit that
// points back at the edit before. The document container is persist id 1.
struct Document {
  Bytes stream;
  std::vector<uint32_t> editOffsets;  // oldest first
  uint32_t CurrentEdit() const { return editOffsets.empty() ? 0 : editOffsets.back(); }
};

inline Document BuildDocument(const std::vector<std::map<uint32_t, Bytes>>& edits, uint32_t seed = 10) {
  Document d;
  uint32_t lastEdit = 0;
  for (const auto& objects : edits) {
    Bytes dir;
    for (const auto& [id, bytes] : objects) {
      platform::base::Put32(dir, (1u << 20) | id);
      platform::base::Put32(dir, uint32_t(d.stream.size()));
      d.stream.insert(d.stream.end(), bytes.begin(), bytes.end());
    }
    uint32_t dirOffset = uint32_t(d.stream.size());
    Bytes dirRec = Rec(0x1772, dir);
    d.stream.insert(d.stream.end(), dirRec.begin(), dirRec.end());
    d.editOffsets.push_back(uint32_t(d.stream.size()));
    Bytes ue = U32s({0x100, 0x03000000, lastEdit, dirOffset, 1, seed});
    platform::base::Put16(ue, 1), platform::base::Put16(ue, 0);
    Bytes ueRec = Rec(0x0FF5, ue);
    d.stream.insert(d.stream.end(), ueRec.begin(), ueRec.end());
    lastEdit = d.editOffsets.back();
  }
  return d;
}

inline Bytes CurrentUser(uint32_t offsetToCurrentEdit, uint32_t token = 0xE391C05F) {
  Bytes atom = U32s({20, token, offsetToCurrentEdit});
  platform::base::Put16(atom, 4), platform::base::Put16(atom, 1012);
  atom.insert(atom.end(), {3, 0, 0, 0, 't', 'e', 's', 't'});
  return Rec(0x0FF6, atom);
}

// A compound file of the streams by name.
inline Bytes CompoundFile(const std::map<std::u16string, Bytes>& streams) {
  platform::storage::CompoundFileWriter w;
  for (const auto& [name, bytes] : streams) w.AddStream(name, bytes);
  return w.Build();
}

inline Bytes PptFile(const Document& d) {
  return CompoundFile({{u"PowerPoint Document", d.stream}, {u"Current User", CurrentUser(d.CurrentEdit())}});
}

}  // namespace ppt_bytes
