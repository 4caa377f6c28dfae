/*
 * Classes are recorded in the registry by program id and class id, and objects are created from a
 * program id. CreateObject first looks for a factory registered within the process; failing that,
 * it follows the registry from program id to class id to module path, loads the module and asks
 * its DllGetClassObject for a factory. RegisterClass writes the keys that this lookup reads. The
 * table of process factories is shared state behind one mutex.
 */
#include "platform/com/Classes.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/base/AsciiCase.h"
#include "platform/registry/Registry.h"
#include "platform/codepage/CodePage.h"

namespace platform::com {

namespace reg = platform::registry;

namespace {

const std::u16string kClasses = u"Software\\Classes\\";

// The current user's entry overrides the machine's. A value that is missing, empty or not a string
// does not end the search but passes it to the next hive.
std::optional<std::u16string> ReadDefault(const std::u16string& key) {
  for (reg::Hive hive : {reg::Hive::CurrentUser, reg::Hive::LocalMachine}) {
    std::optional<reg::Value> v = reg::ReadValue(hive, kClasses + key, u"");
    if (v && v->type == reg::ValueType::String && !v->text.empty()) return v->text;
  }
  return std::nullopt;
}

std::mutex& FactoryLock() {
  static std::mutex m;
  return m;
}

// Hold FactoryLock for every access. Keys are lower-cased, so lookups ignore ASCII case; the
// factories are not owned.
std::map<std::u16string, ClassFactory*>& ProcessFactories() {
  static std::map<std::u16string, ClassFactory*> f;
  return f;
}

}  // namespace

bool RegisterClass(const std::u16string& progId, const std::u16string& clsid,
                   const std::u16string& modulePath, const std::u16string& description) {
  if (progId.empty() || clsid.empty()) return false;
  const reg::Hive lm = reg::Hive::LocalMachine;
  const std::u16string cls = kClasses + u"CLSID\\" + clsid;
  // Writing stops at the first failure, and the values written before it remain.
  return reg::WriteValue(lm, kClasses + progId, u"", reg::Value::String(description)) &&
         reg::WriteValue(lm, kClasses + progId + u"\\CLSID", u"", reg::Value::String(clsid)) &&
         reg::WriteValue(lm, cls, u"", reg::Value::String(description)) &&
         reg::WriteValue(lm, cls + u"\\ProgID", u"", reg::Value::String(progId)) &&
         reg::WriteValue(lm, cls + u"\\InprocServer32", u"", reg::Value::String(modulePath)) &&
         reg::WriteValue(lm, cls + u"\\InprocServer32", u"ThreadingModel", reg::Value::String(u"Apartment"));
}

bool UnregisterClass(const std::u16string& progId, const std::u16string& clsid) {
  const reg::Hive lm = reg::Hive::LocalMachine;
  // Both deletions run before the results are combined, so a failure of the first does not leave
  // the second key in place.
  bool a = reg::DeleteKey(lm, kClasses + progId);
  bool b = reg::DeleteKey(lm, kClasses + u"CLSID\\" + clsid);
  return a && b;
}

std::u16string ClassIdOfProgId(const std::u16string& progId) {
  return ReadDefault(progId + u"\\CLSID").value_or(u"");
}

std::u16string ModuleOfClassId(const std::u16string& clsid) {
  return ReadDefault(u"CLSID\\" + clsid + u"\\InprocServer32").value_or(u"");
}

// A null factory removes the entry, and a second registration replaces the first. The factory must
// stay alive while registered and until any CreateObject call that has already fetched it returns.
void RegisterProcessFactory(const std::u16string& progId, ClassFactory* factory) {
  std::lock_guard<std::mutex> lock(FactoryLock());
  if (factory)
    ProcessFactories()[base::AsciiLower(progId)] = factory;
  else
    ProcessFactories().erase(base::AsciiLower(progId));
}

HRESULT CreateObject(const std::u16string& progId, DispatchPtr& object, ErrorInfo* error) {
  object.reset();
  auto fail = [&](HRESULT hr, const std::u16string& text) {
    if (error) error->description = text;
    return hr;
  };
  ClassFactory* local = nullptr;
  {
    // The lock covers only the lookup. CreateInstance runs without it, so a factory may itself
    // call CreateObject or RegisterProcessFactory without deadlock.
    std::lock_guard<std::mutex> lock(FactoryLock());
    auto it = ProcessFactories().find(base::AsciiLower(progId));
    if (it != ProcessFactories().end()) local = it->second;
  }
  // The factory's result is returned as it is, with no text put in error.
  if (local) return local->CreateInstance(object);
  std::u16string clsid = ClassIdOfProgId(progId);
  if (clsid.empty()) return fail(REGDB_E_CLASSNOTREG, u"Class not registered: " + progId);
  std::u16string module = ModuleOfClassId(clsid);
  if (module.empty()) return fail(REGDB_E_CLASSNOTREG, u"Class has no module: " + clsid);
  // The module stays loaded for the life of the process, as an in-process
  // server does while objects of it may live.
  void* handle = dlopen(platform::codepage::Utf16ToUtf8(module).c_str(), RTLD_NOW | RTLD_LOCAL);
  // With RTLD_NOW a module whose symbols cannot be resolved fails here, not later in the middle of
  // a call.
  if (!handle) return fail(CO_E_DLLNOTFOUND, u"The module does not load: " + module);
  auto get = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (!get) return fail(CO_E_ERRORINDLL, u"The module has no DllGetClassObject: " + module);
  ClassFactory* factory = nullptr;
  HRESULT hr = get(clsid.c_str(), &factory);
  if (Failed(hr)) return fail(hr, u"The module does not serve the class " + clsid);
  // A success code alone is not enough: the factory here, and the object below, must also be
  // non-null.
  if (!factory) return fail(CLASS_E_CLASSNOTAVAILABLE, u"The module gave no factory for " + clsid);
  hr = factory->CreateInstance(object);
  if (Failed(hr)) return fail(hr, u"The class did not create an object: " + progId);
  if (!object) return fail(E_FAIL, u"The class created no object: " + progId);
  return S_OK;
}

}  // namespace platform::com
