// The module's exports: class objects for the control and its property
// page, and self-registration in the settings store.
#include <dlfcn.h>

#include <string>

#include "swfview/QvSwfViewCtrl.h"
#include "shared/TextConversion.h"

using namespace platform::com;

namespace {

class PropPageFactory : public ClassFactory {
public:
  HRESULT CreateInstance(DispatchPtr&) override { return E_NOINTERFACE; }  // no automation side
};

std::u16string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return u"";
  return Utf8ToWide(info.dli_fname);
}

constexpr HRESULT kSelfRegClass = int32_t(0x80040201u);

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const char16_t* clsid, ClassFactory** factory) {
  static PropPageFactory page;
  if (!clsid || !factory) return E_POINTER;
  std::u16string id(clsid);
  if (id == kSwfViewClsid) {
    *factory = &SwfViewFactory();
    return S_OK;
  }
  if (id == kSwfViewPropPageClsid) {
    *factory = &page;
    return S_OK;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return CQvSwfViewCtrl::LiveObjects() == 0 ? S_OK : S_FALSE;
}

// The control and its page by ProgID. No component category is claimed:
// the control is not marked safe for scripting or for initialising from
// data, so a browser never runs it on a page's say-so.
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  std::u16string module = ModulePath();
  if (module.empty()) return kSelfRegClass;
  if (!RegisterClass(kSwfViewProgId, kSwfViewClsid, module, u"QvSwfView Control") ||
      !RegisterClass(kSwfViewPropPageProgId, kSwfViewPropPageClsid, module, u"QvSwfView Property Page"))
    return kSelfRegClass;
  return S_OK;
}

// Leaves the class entries in place, as the registration wrote them.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"
