// The course builder's string table and resource ids.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/MessageBox.h"
#include "shared/DButton.h"
#include "shared/DWinApp.h"

namespace platform::ui {
class Window;
}

namespace course {

// The texts of the string table by number.
const ResourceStrings& Strings();
std::u16string String(int id);

// The library's application object, named after the library's file as the
// class library names an application without a name; made on first use.
DWinApp& CourseApp();
// A message box of the library over one of its windows, through the
// application object; the answer as XMessageBox gives it.
uint32_t CourseMessage(platform::ui::Window* owner, const std::u16string& text, uint32_t style);

// Picture numbers of the table-of-contents tree.
enum TocPicture { kPictureRoot = 0, kPictureSection = 1, kPictureSlide = 2 };

}  // namespace course
