/*
 * Parses record bytes into a tree of Node values and writes such a tree back. Parse and
 * ParseContainer make the top node from its header and hand the body to Fill, which calls itself
 * for each child. Bytes that do not form a whole record stay in the container's body, and Write
 * puts them out after the children, so damaged content survives a round trip. Lengths are not kept
 * in a node but worked out again from its content, so an edit needs no length to be updated.
 */
#include "formats/ppt/RecordTree.h"

#include <cstdio>
#include <stdexcept>

#include "platform/base/ByteOrder.h"

namespace formats::ppt {

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Set32;

namespace {

// Keeps only the first fault: a text already in damage makes later calls do nothing, and a null
// pointer means the caller does not want one. The offset is counted from the start of the body
// being read, not from the start of the file.
void Fault(std::string* damage, uint16_t type, size_t offset, const char* what, uint64_t value) {
  if (!damage || !damage->empty()) return;
  char buf[160];
  snprintf(buf, sizeof buf, "record 0x%04X at offset %zu: %s %llu", type, offset, what,
           static_cast<unsigned long long>(value));
  *damage = buf;
}

// Fills a record from its body: a container's children up to the first
// bytes that hold no whole record, which stay in its body; an atom's body.
void Fill(Node& r, const uint8_t* body, size_t length, int depth, std::string* damage) {
  if (!r.container) {
    r.body.assign(body, body + length);
    return;
  }
  size_t at = 0;
  // at never passes length, because it moves only over records that were checked to fit, so the
  // unsigned subtraction cannot wrap. Fewer than 8 bytes left cannot hold a header and go to the
  // container's body without a fault.
  while (length - at >= 8) {
    const uint8_t* p = body + at;
    Node k;
    k.verInst = Le16(p), k.type = Le16(p + 2);
    uint32_t len = Le32(p + 4);
    // Compared by subtraction so that a huge length cannot overflow a sum. With 20 bytes left, a
    // child may claim at most 12; at 13 the loop ends, and the child's header stays with its bytes
    // in the parent's body.
    if (len > length - at - 8) {
      Fault(damage, k.type, at, "length runs past its parent:", len);
      break;
    }
    if (k.Version() == 0xF) {
      // k sits at depth + 1. When that reaches kMaxDepth, k.container stays false and Fill keeps
      // its bytes as an atom's body, which is what bounds the recursion.
      if (depth + 1 < kMaxDepth)
        k.container = true;
      else
        Fault(damage, k.type, at, "containers nested deeper than", kMaxDepth);
    }
    Fill(k, p + 8, len, depth + 1, damage);
    r.kids.push_back(std::move(k));
    at += 8 + size_t(len);
  }
  // Empty when the children used up the whole body; otherwise it holds the bytes from the first
  // one that could not be read as a record.
  r.body.assign(body + at, body + length);
}

}  // namespace

// Walks the whole subtree on each call, adding 8 header bytes per child. An empty container gives
// 0; one with a single atom of 4 bytes gives 12.
uint64_t Node::Length() const {
  uint64_t n = body.size();
  for (const Node& k : kids) n += 8 + k.Length();
  return n;
}

// Looks at direct children only. The pointer goes into the kids vector, so adding or removing
// children can make it invalid.
Node* Node::Child(uint16_t t) {
  for (Node& k : kids)
    if (k.type == t) return &k;
  return nullptr;
}

const Node* Node::Child(uint16_t t) const {
  for (const Node& k : kids)
    if (k.type == t) return &k;
  return nullptr;
}

// The record's own header and length must fit, or nothing is returned and used keeps its old
// value. Faults further down do not reject the record; they only go into damage.
std::optional<Node> Parse(const uint8_t* p, size_t avail, size_t& used, int depth, std::string* damage) {
  if (avail < 8) return std::nullopt;
  Node r;
  r.verInst = Le16(p), r.type = Le16(p + 2);
  uint32_t length = Le32(p + 4);
  if (length > avail - 8) return std::nullopt;
  used = 8 + size_t(length);
  // A caller that is already kMaxDepth containers deep gets an unopened atom here, by the same
  // limit that Fill applies to children.
  r.container = r.Version() == 0xF && depth < kMaxDepth;
  Fill(r, p + 8, length, depth, damage);
  return r;
}

Node ParseContainer(uint32_t headerWord, uint32_t length, const uint8_t* body, size_t available,
                    std::string* damage) {
  Node r;
  r.verInst = uint16_t(headerWord), r.type = uint16_t(headerWord >> 16), r.container = true;
  if (available < length) Fault(damage, r.type, 0, "length runs past the bytes that exist:", length);
  // Only the bytes that exist are read, so a container declared as 100 bytes with 60 present is
  // parsed from 60. Depth starts again at 0, because this node is taken as the top of its tree.
  Fill(r, body, length < available ? length : available, 0, damage);
  return r;
}

void Write(const Node& r, std::vector<uint8_t>& out) {
  size_t at = out.size();
  // The length is not known until the children and the trailing bytes are out, so four zero bytes
  // hold its place and are patched at the end.
  Put16(out, r.verInst), Put16(out, r.type), out.insert(out.end(), 4, 0);
  for (const Node& k : r.kids) Write(k, out);
  out.insert(out.end(), r.body.begin(), r.body.end());
  // Counts what was appended since this record began, without its 8-byte header. The place is kept
  // as an index and not a pointer, because the vector may move its storage while it grows.
  uint64_t length = out.size() - at - 8;
  if (length > 0xFFFFFFFFu) throw std::length_error("record too long");
  Set32(out.data() + at + 4, uint32_t(length));
}

// Instance and version share one word: instance 3 with version 2 gives 0x32. The version has four
// bits, so a value above 15 would run into the instance, and the instance has twelve.
Node Atom(uint16_t type, std::vector<uint8_t> body, uint16_t instance, uint8_t version) {
  Node r;
  r.verInst = uint16_t(instance << 4 | version), r.type = type, r.body = std::move(body);
  return r;
}

// The version is fixed at 0xF, the mark of a container that Parse looks for, so instance 1 gives
// 0x1F. Without it the written record would be read back as an atom.
Node Box(uint16_t type, std::vector<Node> kids, uint16_t instance) {
  Node r;
  r.verInst = uint16_t(instance << 4 | 0xF), r.type = type, r.container = true, r.kids = std::move(kids);
  return r;
}

}  // namespace formats::ppt
