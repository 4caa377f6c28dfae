// One of a pair of modules built from this file, each as the suite builds a
// library: what it sees of the process's platform state, so a test can
// tell whether the two share one application, clock, driver and store.
#include <cstdint>

#include "powerpoint/PowerPoint.h"
#include "platform/ui/Clock.h"
#include "platform/ui/UiDriver.h"
#include "shared/Settings.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int ticks = 0;
}

EXPORT const void* SeenApplication() { return platform::powerpoint::TheApplication().get(); }
EXPORT const void* SeenDriver() { return &platform::ui::CurrentDriver(); }
EXPORT int64_t SeenClock() { return platform::ui::NowMs(); }
EXPORT const char16_t* SeenInstallPath() {
  static std::u16string path;
  path = GetInstallPath();
  return path.c_str();
}
EXPORT int32_t SeenCurrentSlide() { return platform::powerpoint::TheApplication()->currentSlide; }
// A timer of the module's own on the ui clock; Ticks counts how often it fired.
EXPORT int StartTicking(int periodMs) {
  return platform::ui::SetFreeTimer(periodMs, [] { ++ticks; });
}
EXPORT int Ticks() { return ticks; }
