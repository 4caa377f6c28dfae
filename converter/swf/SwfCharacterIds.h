// The process-wide character-id counter that every defining tag draws from,
// with its saved base and the restore switch SwfMovie::Save obeys.
#pragma once

#include <cstdint>

// Increments the counter (modulo 65536) and returns the new value.
std::uint16_t NextCharacterID();
// The last id handed out.
std::uint16_t CurrentCharacterID();
// Sets the counter and the saved base to one value (presentation import).
void SetCharacterIDBase(std::uint16_t value);
std::uint16_t GetCharacterIDBase();
// On: every completed save puts the counter back to the base.
void SetCharacterIDRestore(bool on);
bool GetCharacterIDRestore();
// Puts the counter back to the base (what a save does when restore is on).
void RestoreCharacterID();
// Program-start state: counter and base 0, restore on. For tests.
void ResetCharacterIDState();
