#include "converter/reader/PersistDirectory.h"

#include <cstdio>

#include "converter/base/WException.h"
#include "shared/ByteOrder.h"

void PersistDirectory::ImputPersistDirectory(const uint8_t* words, size_t byteLength) {
  Guarded("PersistDirectory::ImputPersistDirectory", [&] {
    words_.reserve(words_.size() + byteLength / 4);
    for (size_t i = 0; i + 4 <= byteLength; i += 4) words_.push_back(Le32(words + i));
    resolved_ = false;
  });
}

// The words are one run of entries (a header word of 20 bits of first id
// and 12 bits of count, then count offsets), newest edit first: the first
// entry that holds an id wins. An entry cut short ends the walk.
void PersistDirectory::Resolve() const {
  offsets_.clear();
  size_t i = 0;
  while (i < words_.size()) {
    uint32_t start = words_[i] & 0xFFFFF;
    uint32_t count = words_[i] >> 20;
    if (i + 1 + count > words_.size()) break;
    for (uint32_t k = 0; k < count; ++k) offsets_.emplace(start + k, words_[i + 1 + k]);
    i += 1 + count;
  }
  resolved_ = true;
}

bool PersistDirectory::Find(uint32_t id, uint32_t& offset) const {
  if (!resolved_) Resolve();
  auto it = offsets_.find(id);
  if (it == offsets_.end()) return false;
  offset = it->second;
  return true;
}

uint32_t PersistDirectory::GetOffSet(uint32_t id) const {
  uint32_t offset = 0;
  if (Find(id, offset)) return offset;
  char reason[64];
  snprintf(reason, sizeof reason, "Size of PersDir: %zu.", words_.size());
  throw WException("Persit Directory Entry not found !", reason, "PersistDirectory::GetOffSet", 0);
}
