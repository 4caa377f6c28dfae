// The add-in's entries in the settings store: its class (by ProgID, with a
// version-independent ProgID, and by class id with the module's file) and
// its entry among PowerPoint's add-ins, loaded at start-up.
#pragma once

#include <string>

namespace loader {

inline constexpr char16_t kAddInsKey[] = u"Software\\Microsoft\\Office\\PowerPoint\\Addins";

// Writes every entry; the class id's key is removed and written afresh.
// False when a write failed.
bool RegisterAddIn(const std::u16string& modulePath);
// Removes the ProgIDs, the class id's key and the add-in's entry, then the
// parent keys that are left empty. The classes' CLSID key stays.
bool UnregisterAddIn();

}  // namespace loader
