// The persist directory as a piece of the document model: look-ups in the
// directory the file's edits make (formats/ppt), with the reader's error
// for a persist id it does not hold.
#pragma once

#include <cstdint>

#include "converter/reader/Object.h"
#include "formats/ppt/PersistDirectory.h"

class PersistDirectory : public Object {
public:
  explicit PersistDirectory(const formats::ppt::PersistDirectory& entries) : entries_(entries) {}
  // The stream offset of a persist id; the first entry that holds the id
  // wins, that is the newest edit's. Throws WException when no entry holds it.
  uint32_t GetOffSet(uint32_t persistId) const;
  // Like GetOffSet, without throwing.
  bool Find(uint32_t persistId, uint32_t& offset) const { return entries_.Find(persistId, offset); }
  size_t WordCount() const { return entries_.WordCount(); }
  const formats::ppt::PersistDirectory& Entries() const { return entries_; }

private:
  const formats::ppt::PersistDirectory& entries_;
};
