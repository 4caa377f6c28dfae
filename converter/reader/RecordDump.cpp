/*
 * Turns raw record bytes into indented text by recursion, with one output string and one record
 * count shared by all depths, so the limit holds for the whole walk.
 */
#include "converter/reader/RecordDump.h"

#include <cstdio>

#include "converter/reader/Records.h"
#include "formats/ppt/RecordTree.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le32;

namespace {

struct Dumper {
  const uint8_t* data;
  size_t maxRecords;
  size_t lines = 0;
  std::string out;

  void Range(size_t begin, size_t end, int depth) {
    size_t pos = begin;
    while (pos + 8 <= end && lines < maxRecords) {
      uint32_t word = Le32(data + pos), len = Le32(data + pos + 4);
      char line[160];
      snprintf(line, sizeof line, "%*s@%zu %s ins %u len %u", depth * 2, "", pos,
               RecordTypeName(uint16_t(word >> 16)).c_str(), (word & 0xFFFF) >> 4, len);
      out += line;
      ++lines;
      // Subtracting cannot wrap because pos + 8 <= end holds here; with 20 bytes in range and pos
      // 0, a length of 13 already fails.
      if (len > end - pos - 8) {
        out += " ! runs past its parent\n";
        return;
      }
      out += "\n";
      // A container at the depth limit still gets its line, but its body is skipped.
      if ((word & 0xF) == 0xF && depth + 1 < formats::ppt::kMaxDepth)
        Range(pos + 8, pos + 8 + len, depth + 1);
      pos += 8 + size_t(len);
    }
    if (pos < end && lines < maxRecords) {
      char line[96];
      snprintf(line, sizeof line, "%*s@%zu %zu leftover bytes\n", depth * 2, "", pos, end - pos);
      out += line;
    }
  }
};

}  // namespace

std::string DumpRecords(const uint8_t* data, size_t size, size_t maxRecords) {
  Dumper d{data, maxRecords, 0, {}};
  d.Range(0, size, 0);
  return d.out;
}
