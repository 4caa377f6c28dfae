// The exports of QvShim.so: the class server's four entry points.
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "loader/QVAddin.h"
#include "loader/Registration.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/UiDriver.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace com = platform::com;

// The full path of this module's own file.
std::u16string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
  // The name the module was loaded by may be relative; the store keeps it whole.
  char* full = realpath(info.dli_fname, nullptr);
  if (!full) return {};
  std::u16string path = platform::ui::FromUtf8(full);
  free(full);
  return path;
}

}  // namespace

QV_EXPORT com::HRESULT DllCanUnloadNow() { return loader::LiveObjects() == 0 ? com::S_OK : com::S_FALSE; }

QV_EXPORT com::HRESULT DllGetClassObject(const char16_t* clsid, com::ClassFactory** factory) {
  if (!factory) return com::E_POINTER;
  *factory = nullptr;
  if (!clsid || !platform::base::EqualsNoCase(clsid, loader::kAddInClassId)) return com::CLASS_E_CLASSNOTAVAILABLE;
  *factory = &loader::TheFactory();
  return com::S_OK;
}

QV_EXPORT com::HRESULT DllRegisterServer() {
  std::u16string path = ModulePath();
  if (path.empty()) return com::E_FAIL;
  return loader::RegisterAddIn(path) ? com::S_OK : com::E_FAIL;
}

QV_EXPORT com::HRESULT DllUnregisterServer() { return loader::UnregisterAddIn() ? com::S_OK : com::E_FAIL; }
