// Fixed tables of the core: the address schemes a server address may
// already carry, and the player's controls and window modes as the label
// grid of the options lists them.
#pragma once

#include <cstdint>
#include <string>

namespace core {

extern const char16_t* const ServerUrlPrefixes[4];
// The first prefix the address begins with (without regard to case), or
// null.
const char16_t* FindServerUrlPrefix(const std::u16string& address);

constexpr int kPlayerControlCount = 15;
extern const char16_t* const PlayerControlNames[kPlayerControlCount];
extern const char16_t* const PlayerControlIds[kPlayerControlCount];
// Two bytes a control: normal mode, then maximized mode.
extern const uint8_t PlayerControlAvailability[kPlayerControlCount * 2];
// Display names of modes 0 and 1, their ids, their short ids.
extern const char16_t* const WindowModeNames[6];

// Callers pass valid numbers (controls 0-14, modes 0-1, names 0-5).
const char16_t* GetPlayerControlName(int control);
const char16_t* GetWindowModeName(int index);
uint8_t IsPlayerControlAvailable(int windowMode, int control);
bool CanHidePlayerControl(int windowMode, int control);

}  // namespace core
