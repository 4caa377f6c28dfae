// The stand-in player as a class module: registered under the player's
// class id, it is what "ShockwaveFlash.ShockwaveFlash" creates.
#include <dlfcn.h>

#include <string>

#include "platform/flash/FlashPlayer.h"

using namespace platform;

extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const char16_t* clsid,
                                                                                 com::ClassFactory** factory) {
  if (!clsid || !factory) return com::E_POINTER;
  if (std::u16string(clsid) != flash::kPlayerClsid) return com::CLASS_E_CLASSNOTAVAILABLE;
  *factory = &flash::PlayerFactory();
  return com::S_OK;
}

// An installation registers the player by running this (QvHost --register).
extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return com::E_FAIL;
  std::string path = info.dli_fname;
  return flash::RegisterPlayerModule(std::u16string(path.begin(), path.end())) ? com::S_OK
                                                                                : int32_t(0x80040201u);
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
  return com::UnregisterClass(flash::kPlayerProgId, flash::kPlayerClsid) ? com::S_OK : int32_t(0x80040201u);
}
