/*
 * Keeps one path per slide with checked indexes: writes outside the table are dropped, and reads
 * there give an empty string.
 */
#include "narration/NarrationFileTable.h"

// Assigning drops all earlier entries, so paths are set after the sizing; a negative count gives
// an empty table.
void NarrationFileTable::SetSize(int n) { paths_.assign(size_t(n > 0 ? n : 0), std::u16string()); }

void NarrationFileTable::SetAt(const std::u16string& path, int index) {
  if (index >= 0 && index < GetCount()) paths_[size_t(index)] = path;
}

std::u16string NarrationFileTable::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? paths_[size_t(index)] : std::u16string();
}

int NarrationFileTable::Find(const std::u16string& path) const {
  for (int i = 1; i < GetCount(); ++i)
    if (paths_[size_t(i)] == path) return i;
  return -1;
}

std::unique_ptr<NarrationFileTable> NarrationFileTable::Clone() const {
  auto copy = std::make_unique<NarrationFileTable>();
  copy->paths_ = paths_;
  if (!copy->paths_.empty()) copy->paths_[0].clear();
  return copy;
}
