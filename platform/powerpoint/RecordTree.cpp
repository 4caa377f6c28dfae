/*
 * Turns the bytes of a record into a tree of Nodes and back, so that a caller can change children
 * or bodies without keeping lengths itself. Parse descends through containers and Write recomputes
 * each length on the way out, while Atom and Box make new records ready to be put into a tree.
 * Bytes that Parse cannot read as a record stay in the container's body and are written after its
 * children.
 */
#include "platform/powerpoint/RecordTree.h"

#include <stdexcept>

namespace platform::powerpoint::records {

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }

}  // namespace

Node* Node::Child(uint16_t t) {
  for (Node& k : kids)
    if (k.type == t) return &k;
  return nullptr;
}

std::optional<Node> Parse(const uint8_t* p, size_t avail, size_t& used, int depth) {
  if (avail < 8) return std::nullopt;
  Node r;
  r.verInst = Le16(p), r.type = Le16(p + 2);
  uint32_t length = Le32(p + 4);
  // The subtraction cannot wrap because avail is at least 8 here; length + 8 could wrap where
  // size_t has 32 bits.
  if (length > avail - 8) return std::nullopt;
  used = 8 + size_t(length);
  const uint8_t* body = p + 8;
  // The low four bits of verInst mark a container when all are set and the upper twelve are the
  // instance: 0x2F is a container of instance 2.
  if ((r.verInst & 0xF) == 0xF && depth < kMaxDepth) {
    r.container = true;
    size_t at = 0;
    while (at < length) {
      size_t n = 0;
      std::optional<Node> k = Parse(body + at, length - at, n, depth + 1);
      if (!k) break;
      r.kids.push_back(std::move(*k));
      at += n;
    }
    r.body.assign(body + at, body + length);
    return r;
  }
  r.body.assign(body, body + length);
  return r;
}

void Write(const Node& r, std::vector<uint8_t>& out) {
  size_t at = out.size();
  Put16(out, r.verInst), Put16(out, r.type), out.insert(out.end(), 4, 0);
  for (const Node& k : r.kids) Write(k, out);
  out.insert(out.end(), r.body.begin(), r.body.end());
  // The length leaves out the record's own 8-byte header but counts those of its children: a box
  // around one 4-byte atom gets 12.
  uint64_t length = out.size() - at - 8;
  if (length > 0xFFFFFFFFu) throw std::length_error("record too long");
  for (int i = 0; i < 4; ++i) out[at + 4 + size_t(i)] = uint8_t(length >> (8 * i));
}

Node Atom(uint16_t type, std::vector<uint8_t> body, uint16_t instance, uint8_t version) {
  Node r;
  r.verInst = uint16_t(instance << 4 | version), r.type = type, r.body = std::move(body);
  return r;
}

Node Box(uint16_t type, std::vector<Node> kids, uint16_t instance) {
  Node r;
  r.verInst = uint16_t(instance << 4 | 0xF), r.type = type, r.container = true, r.kids = std::move(kids);
  return r;
}

}  // namespace platform::powerpoint::records
