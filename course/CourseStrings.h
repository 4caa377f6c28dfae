// The course builder's string table and resource ids.
#pragma once

#include <string>

#include "shared/DButton.h"

namespace course {

// The texts of the string table by number.
const ResourceStrings& Strings();
std::u16string String(int id);

// Picture numbers of the table-of-contents tree.
enum TocPicture { kPictureRoot = 0, kPictureSection = 1, kPictureSlide = 2 };

}  // namespace course
