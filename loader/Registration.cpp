/*
 * Writes and removes the machine-wide registry keys through which a host finds the add-in's class
 * and loads its module. Registration goes from the program identifiers to the class key, then the
 * install path, and last the add-in key, so the add-in is announced only once its class can be
 * found. It stops at the first failed write and leaves the earlier ones in place. Removal tries
 * each key whatever happened to the others.
 */
#include "loader/Registration.h"

#include "loader/QVAddin.h"
#include "platform/registry/Registry.h"
#include "shared/Settings.h"

namespace loader {

namespace reg = platform::registry;

namespace {

constexpr reg::Hive kMachine = reg::Hive::LocalMachine;
const std::u16string kClasses = u"Software\\Classes\\";
const std::u16string kDescription = u"QVAddin Class";

std::u16string ClassKey() { return kClasses + u"CLSID\\" + kAddInClassId; }
std::u16string AddInKey() { return std::u16string(kAddInsKey) + u"\\" + kAddInProgId; }

// An empty name writes the key's default value.
bool Text(const std::u16string& key, const std::u16string& name, const std::u16string& value) {
  return reg::WriteValue(kMachine, key, name, reg::Value::String(value));
}

bool Number(const std::u16string& key, const std::u16string& name, uint32_t value) {
  return reg::WriteValue(kMachine, key, name, reg::Value::Dword(value));
}

bool IsEmptyKey(const std::u16string& key) {
  return reg::ValueNames(kMachine, key).empty() && reg::SubkeyNames(kMachine, key).empty();
}

// Removes the key's parents that hold nothing else, up to (not including) Software.
void RemoveEmptyParents(std::u16string key) {
  // The key itself is not touched, only those above it: from Software\A\B\C it tries Software\A\B,
  // then Software\A, and stops at Software. A parent that is missing or still holds something ends
  // the climb.
  for (size_t cut = key.rfind(u'\\'); cut != std::u16string::npos; cut = key.rfind(u'\\')) {
    key.resize(cut);
    if (key.find(u'\\') == std::u16string::npos) return;
    if (!reg::KeyExists(kMachine, key) || !IsEmptyKey(key)) return;
    reg::DeleteKey(kMachine, key);
  }
}

}  // namespace

// /opt/app/bin/QvShim.so gives /opt/app, and /bin/QvShim.so gives the root "/". The result is
// empty when the file's folder is not named exactly "bin" or has no folder before it, as in
// bin/QvShim.so.
std::u16string InstallFolderOf(const std::u16string& modulePath) {
  size_t cut = modulePath.find_last_of(u"/\\");
  if (cut == std::u16string::npos) return u"";
  const std::u16string folder = modulePath.substr(0, cut);
  cut = folder.find_last_of(u"/\\");
  if (cut == std::u16string::npos || folder.substr(cut + 1) != u"bin") return u"";
  return cut == 0 ? folder.substr(0, 1) : folder.substr(0, cut);
}

bool RegisterAddIn(const std::u16string& modulePath) {
  const std::u16string versioned = kClasses + kAddInVersionedProgId;
  const std::u16string independent = kClasses + kAddInProgId;
  const std::u16string cls = ClassKey();
  bool ok = Text(versioned, u"", kDescription) && Text(versioned + u"\\CLSID", u"", kAddInClassId) &&
            Text(independent, u"", kDescription) && Text(independent + u"\\CLSID", u"", kAddInClassId) &&
            Text(independent + u"\\CurVer", u"", kAddInVersionedProgId);
  if (!ok) return false;
  // An existing class key is deleted before it is written again, so that no values of an earlier
  // registration remain in it.
  if (reg::KeyExists(kMachine, cls) && !reg::DeleteKey(kMachine, cls)) return false;
  ok = Text(cls, u"", kDescription) && Text(cls + u"\\ProgID", u"", kAddInVersionedProgId) &&
       Text(cls + u"\\VersionIndependentProgID", u"", kAddInProgId) &&
       reg::CreateKey(kMachine, cls + u"\\Programmable") &&
       Text(cls + u"\\InprocServer32", u"", modulePath) &&
       Text(cls + u"\\InprocServer32", u"ThreadingModel", u"Apartment");
  if (!ok) return false;
  // The installation this module belongs to: the folder above its "bin".
  const std::u16string install = InstallFolderOf(modulePath);
  // A module outside a "bin" folder is still registered; InstallPath is then left as it was.
  if (!install.empty() && !Text(std::u16string(kSettingsRoot) + kAddInKey, u"InstallPath", install)) return false;
  const std::u16string addIn = AddInKey();
  // LoadBehavior 3 has the host load the add-in at start-up, the one connection on which QVAddin
  // starts the core.
  return Text(addIn, u"FriendlyName", kAddInProgId) &&
         Text(addIn, u"Description", u"Vandrelite Fenwright PowerPoint Addin") &&
         Number(addIn, u"LoadBehavior", 3) && Number(addIn, u"CommandLineSafe", 0);
}

bool UnregisterAddIn() {
  bool ok = true;
  for (const std::u16string& key :
       {kClasses + kAddInVersionedProgId, kClasses + kAddInProgId, ClassKey(), AddInKey()}) {
    // DeleteKey stands before ok, so a failure does not keep the later keys from being deleted. A
    // key that is already gone counts as success.
    if (reg::KeyExists(kMachine, key)) ok = reg::DeleteKey(kMachine, key) && ok;
  }
  // Only the add-in key's parents are cleared, and this does not affect the result.
  RemoveEmptyParents(AddInKey());
  return ok;
}

}  // namespace loader
