// The record tree of a .ppt file: a record's header, its children when it is
// a container and its body otherwise, parsed from the bytes a file holds and
// written back to them. The readers walk it; the save code edits it and
// writes it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats::ppt {

// Containers nest no deeper than this in any file PowerPoint writes (a real
// timing tree is about a dozen levels deep). A container below it is kept
// unopened: an atom whose body holds its bytes untouched.
constexpr int kMaxDepth = 64;

// A record with its children when it is a container; bytes of a container
// that hold no whole record (damage a reader skips) are kept after its
// children as they were. Any other record keeps its body as it is.
struct Node {
  uint16_t verInst = 0, type = 0;
  bool container = false;
  std::vector<uint8_t> body;  // an atom's body, or what follows a container's children
  std::vector<Node> kids;

  uint8_t Version() const { return uint8_t(verInst & 0xF); }
  uint16_t Instance() const { return uint16_t(verInst >> 4); }
  // recVer and recInstance in the low 16 bits, recType in the high 16.
  uint32_t HeaderWord() const { return uint32_t(verInst) | uint32_t(type) << 16; }
  // The length the record's header gives when it is written: its body, or
  // its children and the bytes after them.
  uint64_t Length() const;
  // A container nested deeper than kMaxDepth, kept as an atom. A walk of the
  // tree ends its container's children there.
  bool Unopened() const { return !container && Version() == 0xF; }
  // The first child of the type, or null.
  Node* Child(uint16_t type);
  const Node* Child(uint16_t type) const;
};

// The record at p (avail bytes there) with used set to its whole size, or
// nothing when its header or body runs past avail. depth counts the
// containers around it. The first fault met below it (a child that runs
// past its parent, a container nested too deep) goes into damage when that
// is given and still empty: "record 0x.. at offset ..: ...".
std::optional<Node> Parse(const uint8_t* p, size_t avail, size_t& used, int depth,
                          std::string* damage = nullptr);

// The container of the header word over its body, of which available bytes
// exist (fewer than the declared length is damage: the bytes that exist are
// read). The header is taken as a container's whatever its version says.
Node ParseContainer(uint32_t headerWord, uint32_t length, const uint8_t* body, size_t available,
                    std::string* damage = nullptr);

// Appends the record with its length made from what it holds; throws
// std::length_error when that no longer fits a record's length field.
void Write(const Node& r, std::vector<uint8_t>& out);

Node Atom(uint16_t type, std::vector<uint8_t> body, uint16_t instance = 0, uint8_t version = 0);
Node Box(uint16_t type, std::vector<Node> kids, uint16_t instance = 0);

}  // namespace formats::ppt
