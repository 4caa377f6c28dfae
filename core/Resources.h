// The core library's resources: its string table, the icon of its message
// boxes and the 16x16 face bitmaps of its menu buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/ui/Application.h"

namespace core {

inline constexpr char16_t kAppName[] = u"Vandrelite Fenwright";
constexpr unsigned kIconId = 236;
constexpr unsigned kStringConfigError = 119;
constexpr unsigned kStringOwnJava = 123;
constexpr unsigned kStringJava = 124;

// The library's module, filled on first use.
platform::ui::Module& CoreModule();
std::u16string LoadCoreString(unsigned id);

// A face: 16 rows of 16 pixels, 0xRRGGBB, magenta (0xFF00FF) where the
// button face shows through.
using FaceBitmap = std::array<uint32_t, 256>;
constexpr uint32_t kMagenta = 0xFF00FF;
// False for an id the library has no bitmap of.
bool LoadFaceBitmap(int id, FaceBitmap& out);

// A button picture: the bitmap with magenta turned into the button-face
// colour. Answers Width (2), Height (3) and Type (5, 1 for a bitmap).
class FacePicture : public platform::com::DispatchObject {
public:
  static constexpr uint32_t kButtonFace = 0xD4D0C8;
  explicit FacePicture(const FaceBitmap& bitmap);
  const FaceBitmap& Pixels() const { return pixels_; }

private:
  FaceBitmap pixels_;
};

}  // namespace core
