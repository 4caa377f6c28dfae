// The add-in's entries in the settings store: its class (by ProgID, with a
// version-independent ProgID, and by class id with the module's file) and
// its entry among PowerPoint's add-ins, loaded at start-up; and the
// machine's InstallPath, the installation the module lies in.
#pragma once

#include <string>

namespace loader {

inline constexpr char16_t kAddInsKey[] = u"Software\\Microsoft\\Office\\PowerPoint\\Addins";

// Writes every entry; the class id's key is removed and written afresh.
// InstallPath is written when the module lies in a folder named "bin".
// False when a write failed.
bool RegisterAddIn(const std::u16string& modulePath);
// Removes the ProgIDs, the class id's key and the add-in's entry, then the
// parent keys that are left empty. The classes' CLSID key stays.
bool UnregisterAddIn();
// The folder above the module's "bin" folder; empty when the module lies
// elsewhere.
std::u16string InstallFolderOf(const std::u16string& modulePath);

}  // namespace loader
