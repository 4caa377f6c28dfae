// The persist directory of a .ppt file: persist ids to offsets in the
// "PowerPoint Document" stream, from the PersistDirectoryAtoms of every
// edit, newest edit first; and the atom an incremental save writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace formats::ppt {

class PersistDirectory {
public:
  // Appends byteLength / 4 words (the body of one PersistDirectoryAtom; an
  // older edit's after the newer ones).
  void Append(const uint8_t* words, size_t byteLength);
  // The stream offset of a persist id: the first entry that holds the id
  // wins, that is the newest edit's. False when no entry holds it.
  bool Find(uint32_t persistId, uint32_t& offset) const;
  size_t WordCount() const { return words_.size(); }

private:
  // Walks the words once into the id map (after words were appended).
  void Resolve() const;

  std::vector<uint32_t> words_;
  mutable std::unordered_map<uint32_t, uint32_t> offsets_;
  mutable bool resolved_ = true;
};

// The PersistDirectoryAtom (header and body) of the entries (persist id,
// stream offset), given by ascending id, each id once: runs of consecutive
// ids share one entry of at most 4095 offsets.
std::vector<uint8_t> PersistDirectoryAtom(const std::vector<std::pair<uint32_t, uint32_t>>& entries);

}  // namespace formats::ppt
