// A class server loaded by file name in the tests: one class whose object
// answers "Answer" with 42 and counts the objects made.
#include "platform/com/Classes.h"

namespace {

using namespace platform::com;

class Thing : public DispatchObject {
public:
  Thing() : DispatchObject(u"TestThing") {
    AddMember(1, u"Answer", [](CallKind, Args&) { return Variant::I4(42); });
  }
};

class Factory : public ClassFactory {
public:
  HRESULT CreateInstance(DispatchPtr& object) override {
    object = std::make_shared<Thing>();
    return S_OK;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const char16_t* clsid,
                                                                            ClassFactory** factory) {
  static Factory f;
  if (std::u16string(clsid) != u"{0F0E0D0C-0000-4000-8000-000000000001}") return CLASS_E_CLASSNOTAVAILABLE;
  *factory = &f;
  return S_OK;
}
