// A record type the readers do not know, kept once per type in the
// presentation's list of unknown records (the run reports it).
#pragma once

#include <cstdint>
#include <string>

#include "converter/reader/Object.h"
#include "converter/reader/RecordTypes.h"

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
