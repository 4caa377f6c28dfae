/*
 * Builds a tree from a container's bytes by recursing in the constructor, each container parsing
 * its own body and owning its children. At a fault a container stops but keeps the children
 * already built, and the text of the first fault is passed up to the root.
 */
#include "converter/reader/RecordTree.h"

#include <cstdio>
#include "shared/ByteOrder.h"

namespace {

std::string Fault(uint32_t word, size_t offset, const char* what, uint64_t value) {
  char buf[160];
  snprintf(buf, sizeof buf, "record 0x%04X at offset %zu: %s %llu", word >> 16, offset, what,
           static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace

RecordContainer::RecordContainer(uint32_t headerWord, uint32_t length, RecordNode* parent,
                                 const uint8_t* body, size_t available, int depth)
    : RecordNode(headerWord, length, parent) {
  size_t end = length < available ? length : available;
  // Parsing goes on with the bytes that exist; as this fault is set first, later ones are not
  // recorded here.
  if (available < length) damage_ = Fault(headerWord, 0, "length runs past the bytes that exist:", length);
  size_t pos = 0;
  while (pos + 8 <= end) {
    uint32_t word = Le32(body + pos);
    uint32_t len = Le32(body + pos + 4);
    if (len > end - pos - 8) {
      if (damage_.empty()) damage_ = Fault(word, pos, "length runs past its parent:", len);
      break;
    }
    const uint8_t* childBody = body + pos + 8;
    if ((word & 0xF) == 0xF) {
      if (depth + 1 >= kMaxDepth) {
        if (damage_.empty()) damage_ = Fault(word, pos, "containers nested deeper than", kMaxDepth);
        break;
      }
      auto child = std::make_unique<RecordContainer>(word, len, this, childBody, len, depth + 1);
      // The offset in a fault handed up counts from the body of the container that met it, not
      // from this one.
      if (damage_.empty() && !child->damage_.empty()) damage_ = child->damage_;
      children_.push_back(std::move(child));
    } else {
      children_.push_back(std::make_unique<RecordAtom>(word, len, this, childBody));
    }
    pos += 8 + size_t(len);
  }
}

std::vector<RecordNode*> RecordContainer::GetChildren() const {
  std::vector<RecordNode*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}
