// The in-memory record tree the save code edits: a record's header, its
// children when it is a container and its body otherwise, parsed from and
// written back to the bytes a file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::powerpoint::records {

// Containers nest no deeper than this in any file PowerPoint writes; a
// container below it is kept as an atom, its body untouched.
constexpr int kMaxDepth = 64;

// A record with its children when it is a container; bytes of a container
// that hold no whole record (damage a reader skips) are kept after its
// children as they were. Any other record keeps its body as it is.
struct Node {
  uint16_t verInst = 0, type = 0;
  bool container = false;
  std::vector<uint8_t> body;  // an atom's body, or what follows a container's children
  std::vector<Node> kids;
  uint16_t Instance() const { return uint16_t(verInst >> 4); }
  // The first child of the type, or null.
  Node* Child(uint16_t type);
};

// The record at p (avail bytes there) with used set to its whole size, or
// nothing when its header or body runs past avail. depth counts the
// containers around it.
std::optional<Node> Parse(const uint8_t* p, size_t avail, size_t& used, int depth);

// Appends the record with its length made from what it holds; throws
// std::length_error when that no longer fits a record's length field.
void Write(const Node& r, std::vector<uint8_t>& out);

Node Atom(uint16_t type, std::vector<uint8_t> body, uint16_t instance = 0, uint8_t version = 0);
Node Box(uint16_t type, std::vector<Node> kids, uint16_t instance = 0);

}  // namespace platform::powerpoint::records
