/*
 * Hands out 16-bit character ids by incrementing first, so a base of 100 makes 101 the next id;
 * restoring rewinds the counter to the base, after which the same ids are given out again.
 */
#include "converter/swf/SwfCharacterIds.h"

namespace {
// Single-threaded converter: plain process globals.
std::uint16_t gCounter = 0;
std::uint16_t gBase = 0;
bool gRestore = true;
}  // namespace

std::uint16_t NextCharacterID() { return ++gCounter; }
std::uint16_t CurrentCharacterID() { return gCounter; }

void SetCharacterIDBase(std::uint16_t value) {
  gCounter = value;
  gBase = value;
}

std::uint16_t GetCharacterIDBase() { return gBase; }
void SetCharacterIDRestore(bool on) { gRestore = on; }
bool GetCharacterIDRestore() { return gRestore; }
void RestoreCharacterID() { gCounter = gBase; }

void ResetCharacterIDState() {
  gCounter = 0;
  gBase = 0;
  gRestore = true;
}
