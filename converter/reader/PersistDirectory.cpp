/*
 * Looks up a persist id through Find and turns a miss into a WException that reports the
 * directory's word count.
 */
#include "converter/reader/PersistDirectory.h"

#include <cstdio>

#include "converter/base/WException.h"

uint32_t PersistDirectory::GetOffSet(uint32_t id) const {
  uint32_t offset = 0;
  if (Find(id, offset)) return offset;
  char reason[64];
  snprintf(reason, sizeof reason, "Size of PersDir: %zu.", WordCount());
  throw WException("Persit Directory Entry not found !", reason, "PersistDirectory::GetOffSet", 0);
}
