#include "converter/reader/PersistDirectory.h"

#include <cstdio>

#include "converter/base/WException.h"
#include "shared/ByteOrder.h"

void PersistDirectory::ImputPersistDirectory(const uint8_t* words, size_t byteLength) {
  Guarded("PersistDirectory::ImputPersistDirectory", [&] {
    words_.reserve(words_.size() + byteLength / 4);
    for (size_t i = 0; i + 4 <= byteLength; i += 4) words_.push_back(Le32(words + i));
  });
}

bool PersistDirectory::Find(uint32_t id, uint32_t& offset) const {
  size_t i = 0;
  while (i < words_.size()) {
    uint32_t start = words_[i] & 0xFFFFF;
    uint32_t count = words_[i] >> 20;
    if (i + 1 + count > words_.size()) return false;  // an entry cut short ends the walk
    if (count > 0 && id >= start && id - start < count) {
      offset = words_[i + 1 + (id - start)];
      return true;
    }
    i += 1 + count;
  }
  return false;
}

uint32_t PersistDirectory::GetOffSet(uint32_t id) const {
  uint32_t offset = 0;
  if (Find(id, offset)) return offset;
  char reason[64];
  snprintf(reason, sizeof reason, "Size of PersDir: %zu.", words_.size());
  throw WException("Persit Directory Entry not found !", reason, "PersistDirectory::GetOffSet", 0);
}
