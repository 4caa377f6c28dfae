// The module's exports: class objects for the control and its property
// page, and self-registration in the settings store.
#include <dlfcn.h>

#include <string>

#include "platform/registry/Registry.h"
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

// What a container reads of the control before it makes one: that it can
// be inserted and is a control, the miscellaneous status of its content
// and its verb for the container's menu.
bool RegisterControlData() {
  namespace reg = platform::registry;
  const reg::Hive lm = reg::Hive::LocalMachine;
  const std::u16string cls = std::u16string(u"Software\\Classes\\CLSID\\") + kSwfViewClsid;
  const std::u16string status = Utf8ToWide(std::to_string(kSwfViewMiscStatus));
  for (const OleVerb& v : SwfViewVerbs())
    if (!reg::WriteValue(lm, cls + u"\\Verb\\" + Utf8ToWide(std::to_string(v.number)), u"",
                         reg::Value::String(v.name + u",0,2")))
      return false;
  return reg::WriteValue(lm, cls + u"\\Insertable", u"", reg::Value::String(u"")) &&
         reg::WriteValue(lm, cls + u"\\Control", u"", reg::Value::String(u"")) &&
         reg::WriteValue(lm, cls + u"\\MiscStatus", u"", reg::Value::String(u"0")) &&
         reg::WriteValue(lm, cls + u"\\MiscStatus\\1", u"", reg::Value::String(status));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const char16_t* clsid,
                                                                 ClassFactory** factory) {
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
  if (!RegisterClass(kSwfViewProgId, kSwfViewClsid, module, SwfViewString(kStringControlName)) ||
      !RegisterControlData() ||
      !RegisterClass(kSwfViewPropPageProgId, kSwfViewPropPageClsid, module, SwfViewString(kStringPageName)))
    return kSelfRegClass;
  return S_OK;
}

// Leaves the class entries in place, as the registration wrote them.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return S_OK; }

}  // extern "C"
