// The persist directory of a PowerPoint file: persist ids to stream offsets,
// from the PersistDirectoryAtoms of every edit, newest edit first.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "converter/reader/Object.h"

class PersistDirectory : public Object {
public:
  // Appends byteLength / 4 words (the body of one PersistDirectoryAtom).
  void ImputPersistDirectory(const uint8_t* words, size_t byteLength);
  // The stream offset of a persist id; the first entry that holds the id
  // wins, that is the newest edit's. Throws WException when no entry holds it.
  uint32_t GetOffSet(uint32_t persistId) const;
  // Like GetOffSet, without throwing.
  bool Find(uint32_t persistId, uint32_t& offset) const;
  size_t WordCount() const { return words_.size(); }

private:
  // Walks the words once into the id map (after words were appended).
  void Resolve() const;

  std::vector<uint32_t> words_;
  mutable std::unordered_map<uint32_t, uint32_t> offsets_;
  mutable bool resolved_ = true;
};
