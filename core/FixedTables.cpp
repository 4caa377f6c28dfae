/*
 * Holds constant tables for server address prefixes, player controls and window modes, with small
 * functions that look them up. Position ties the control tables together: a control's number is
 * its index in the name and id tables and, doubled, the start of its pair in the availability
 * table.
 */
#include "core/FixedTables.h"

#include "platform/base/AsciiCase.h"

namespace core {

const char16_t* const ServerUrlPrefixes[4] = {u"http://", u"https://", u"file://", u"file:///"};

const char16_t* FindServerUrlPrefix(const std::u16string& address) {
  // Prefixes are tried in table order without regard to case, and the result points into the
  // table. No match gives null.
  for (const char16_t* prefix : ServerUrlPrefixes)
    if (platform::base::StartsWithNoCase(address, prefix)) return prefix;
  return nullptr;
}

const char16_t* const PlayerControlNames[kPlayerControlCount] = {u"Play/Pause Button",
                                                                 u"Next Slide Button",
                                                                 u"Previous Slide Button",
                                                                 u"Slide Indicator",
                                                                 u"Progress Bar",
                                                                 u"View Progress",
                                                                 u"View Notes",
                                                                 u"Mute Audio",
                                                                 u"Mute Audio With Background",
                                                                 u"Audio Settings",
                                                                 u"Student Name (LMS only)",
                                                                 u"Session Time",
                                                                 u"Exit Button",
                                                                 u"Headshot",
                                                                 u"Toggle Window Mode"};

// Same order as PlayerControlNames; a control added to or moved in one table needs the same change
// in the others.
const char16_t* const PlayerControlIds[kPlayerControlCount] = {
    u"playpause",    u"nextslide",   u"prevslide",  u"slideindicator",     u"progressbar",
    u"viewprogress", u"viewnotes",   u"muteaudio",  u"mutewithbackground", u"audiosettings",
    u"studentname",  u"sessiontime", u"exitbutton", u"headshot",           u"togglemode"};

const uint8_t PlayerControlAvailability[kPlayerControlCount * 2] = {
    1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};

const char16_t* const WindowModeNames[6] = {
    u"Normal (slide navigation mode)", u"Maximized (view mode)", u"normal", u"maximized", u"norm", u"max"};

// The index is not checked; it must lie between 0 and kPlayerControlCount - 1.
const char16_t* GetPlayerControlName(int control) { return PlayerControlNames[control]; }
const char16_t* GetWindowModeName(int index) { return WindowModeNames[index]; }
uint8_t IsPlayerControlAvailable(int windowMode, int control) {
  // Two entries per control, window mode 0 first: control 3 in mode 1 reads entry 3 * 2 + 1 = 7,
  // which is 0, so it is unavailable there.
  return PlayerControlAvailability[control * 2 + windowMode];
}
// Control 14, the window mode toggle, is the one that cannot be hidden; the first parameter plays
// no part in the answer.
bool CanHidePlayerControl(int, int control) { return control != 14; }

}  // namespace core
