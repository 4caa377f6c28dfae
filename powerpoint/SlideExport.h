// Pictures of slides (Slide.Export): a copy of the presentation holding only
// the slide is rendered by LibreOffice Impress, run headless with a profile
// of its own and a time-out, and the picture is scaled to the size asked.
#pragma once

#include <string>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

// Writes the slide as a picture: filter "png", "jpg" (or "jpeg") or "wmf";
// width and height in pixels, 0 or less for the slide's own size at 96
// pixels an inch (one given: the other follows the slide's proportions).
// A metafile keeps the size LibreOffice gives it. Throws ComError saying
// why when no picture was written (LibreOffice missing or failing, an
// unknown filter, a presentation without a file).
void ExportSlide(Slide& slide, const std::u16string& path, const std::u16string& filter, int32_t width,
                 int32_t height);

// For tests: the LibreOffice program to run; empty looks soffice up on
// PATH again.
void SetOfficeProgramForTests(const std::string& program);

}  // namespace platform::powerpoint
