#include "formats/ppt/PersistDirectory.h"

#include "platform/base/ByteOrder.h"
#include "formats/ppt/RecordTypes.h"

namespace formats::ppt {

using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;

void PersistDirectory::Append(const uint8_t* words, size_t byteLength) {
  words_.reserve(words_.size() + byteLength / 4);
  for (size_t i = 0; i + 4 <= byteLength; i += 4) words_.push_back(Le32(words + i));
  resolved_ = false;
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

std::vector<uint8_t> PersistDirectoryAtom(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  // Runs of consecutive ids: a word with the first id (20 bits) and the
  // count (12 bits), then one offset each.
  std::vector<uint8_t> dir;
  for (size_t i = 0; i < entries.size();) {
    size_t j = i + 1;
    while (j < entries.size() && entries[j].first == entries[j - 1].first + 1 && j - i < 4095) ++j;
    Put32(dir, (entries[i].first & 0xFFFFF) | uint32_t(j - i) << 20);
    for (size_t k = i; k < j; ++k) Put32(dir, entries[k].second);
    i = j;
  }
  std::vector<uint8_t> atom;
  Put16(atom, 0), Put16(atom, rt::kPersistDirectoryAtom), Put32(atom, uint32_t(dir.size()));
  atom.insert(atom.end(), dir.begin(), dir.end());
  return atom;
}

}  // namespace formats::ppt
