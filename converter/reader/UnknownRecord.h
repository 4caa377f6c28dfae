// A record type the readers do not know, kept once per type in the
// presentation's list of unknown records (the run reports it).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/Records.h"

class UnknownRecord : public Object {
public:
  UnknownRecord(uint16_t type, uint32_t length) : length_(length) { SetId(type); }
  // The length of the first record of the type met.
  uint32_t GetInfoWord() const override { return length_; }
  // True when the type has no name in the reader's table.
  static bool IsUnknown(uint16_t type) { return RecordTypeLabel(type) == nullptr; }

private:
  uint32_t length_;
};

// The presentation's list of unknown record types: each type once, with the
// length of its first record, found without walking the list.
class UnknownRecordList : public List {
public:
  void Note(uint16_t type, uint32_t length) {
    if (seen_.test(type)) return;
    seen_.set(type);
    Add(std::make_unique<UnknownRecord>(type, length));
  }

private:
  std::bitset<0x10000> seen_;
};

// Notes a record type in the list given to an import (the presentation's
// list, or any other list a caller passes), once per type.
inline void NoteUnknownRecord(List* list, uint16_t type, uint32_t length) {
  if (!list) return;
  if (auto* known = dynamic_cast<UnknownRecordList*>(list))
    known->Note(type, length);
  else
    list->AddNoDuplicates(std::make_unique<UnknownRecord>(type, length));
}
