// The stand-in player as a class module: registered under the player's
// class id, it is what "ShockwaveFlash.ShockwaveFlash" creates.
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
