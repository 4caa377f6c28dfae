// A readable dump of a record tree, one line per record (offset, type and
// name, instance, length), for bug reports and tests. Damage is marked in
// the dump instead of being read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Dumps the records found in the bytes, descending into containers; at most
// maxRecords lines.
std::string DumpRecords(const uint8_t* data, size_t size, size_t maxRecords = 100000);
