/*
 * Gives a record type its printable name by expanding the shared type table into rows and
 * spreading those over an array indexed by the code. RecordTypeName formats the code and takes the
 * name from RecordTypeLabel, so both follow the same table.
 */
#include "formats/ppt/RecordTypes.h"

#include <array>
#include <cstdio>

namespace formats::ppt {

namespace {

// One row of the table; the name is a string literal and lives as long as the program.
struct TypeName {
  uint16_t code;
  const char* name;
};

// The # operator makes the name text from the identifier, so X(CString, 0x0FBA) becomes {0x0FBA,
// "CString"},. A Y row brings its own text, because its identifier carries the code as a suffix
// that must not be printed.
#define FW_RECORD_TYPE_X(name, code) {code, #name},
#define FW_RECORD_TYPE_Y(ident, code, name) {code, name},
constexpr TypeName kTypeNames[] = {FW_RECORD_TYPES(FW_RECORD_TYPE_X, FW_RECORD_TYPE_Y)};
#undef FW_RECORD_TYPE_X
#undef FW_RECORD_TYPE_Y

// Codes 0 to 0xFFFF index their names directly: a look-up per record read.
const std::array<const char*, 0x10000>& NameByCode() {
  // Filled on the first call and kept after that; C++ makes the initialization of a local static
  // happen once even when threads meet here. It costs 65536 pointers of memory.
  static const std::array<const char*, 0x10000> table = [] {
    // The braces set all entries to null, and that is what a code without a row returns.
    std::array<const char*, 0x10000> t{};
    for (const TypeName& n : kTypeNames) t[n.code] = n.name;
    return t;
  }();
  return table;
}

}  // namespace

// A uint16_t cannot exceed 0xFFFF, the last index, so no range check is needed. The result may be
// null and must be tested before it is used as a string.
const char* RecordTypeLabel(uint16_t type) { return NameByCode()[type]; }

std::string RecordTypeName(uint16_t type) {
  char buf[16];
  // The code is padded to four digits, so 0x3E8 prints as "0x03E8": six characters and the
  // terminator in a buffer of 16.
  snprintf(buf, sizeof buf, "0x%04X", type);
  const char* name = RecordTypeLabel(type);
  return name ? std::string(buf) + " " + name : std::string(buf);
}

}  // namespace formats::ppt
