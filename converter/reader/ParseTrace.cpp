/*
 * Builds a run of dashes, testing the sign before the cast to size_t.
 */
#include "converter/reader/ParseTrace.h"

#include "converter/base/WException.h"

std::string printMinuses(int count) {
  return Guarded("printMinuses", [&] { return count > 0 ? std::string(size_t(count), '-') : std::string(); });
}
