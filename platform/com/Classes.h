// Classes created by ProgID. A class is registered in the settings store
// as Windows registers it (ProgID -> class id -> the module's file); a
// module is a shared object that exports
//   extern "C" HRESULT DllGetClassObject(const char16_t* clsid, ClassFactory** factory)
// and hands out a factory that it owns. A process may also register a
// factory of its own under a ProgID (a running application that others
// attach to); such a factory is found before the settings store.
#pragma once

#include <memory>
#include <string>

#include "platform/com/Dispatch.h"

namespace platform::com {

class ClassFactory {
public:
  virtual ~ClassFactory() = default;
  virtual HRESULT CreateInstance(DispatchPtr& object) = 0;
};

using DllGetClassObjectFn = HRESULT (*)(const char16_t* clsid, ClassFactory** factory);

// Keys below Software\Classes of the local-machine hive, read through the
// current user's first, as the merged classes root reads.
// ProgID\CLSID = class id; CLSID\<class id>\InprocServer32 = module path
// (with ThreadingModel); CLSID\<class id>\ProgID = ProgID.
bool RegisterClass(const std::u16string& progId, const std::u16string& clsid,
                   const std::u16string& modulePath, const std::u16string& description);
bool UnregisterClass(const std::u16string& progId, const std::u16string& clsid);
// The class id of a ProgID, empty when it is not registered.
std::u16string ClassIdOfProgId(const std::u16string& progId);
// The module file of a class id, empty when it is not registered.
std::u16string ModuleOfClassId(const std::u16string& clsid);

// Factories of this process by ProgID; a null factory removes the entry.
// The factory is borrowed and must outlive its registration.
void RegisterProcessFactory(const std::u16string& progId, ClassFactory* factory);

// Creates an object of a ProgID: a factory of this process first, then the
// registered module (loaded once and kept loaded). REGDB_E_CLASSNOTREG for
// an unknown ProgID, CO_E_DLLNOTFOUND when the module does not load,
// CO_E_ERRORINDLL when it lacks DllGetClassObject.
HRESULT CreateObject(const std::u16string& progId, DispatchPtr& object, ErrorInfo* error = nullptr);

}  // namespace platform::com
