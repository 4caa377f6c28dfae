// Saving a presentation into its .ppt file as an incremental save: the
// changed slides and the document container are written again at the end of
// the "PowerPoint Document" stream, with a persist directory for them and a
// user edit that points back at the previous one; "Current User" is pointed
// at the new edit and the property-set streams are written anew. Every other
// stream is copied as it was. The new file is written beside the target and
// renamed over it only once it was written whole and reads back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

using TagList = std::vector<std::pair<std::u16string, std::u16string>>;

// Writes the presentation's tags (of the presentation, of its slides and of
// the shapes read from the file) and its document properties into the .ppt
// file at source, and puts the result at target (which may be source).
// S_OK, or the failure with its description in error; on failure the target
// is as it was.
com::HRESULT WritePresentationFile(Presentation& presentation, const std::u16string& source,
                                   const std::u16string& target, com::ErrorInfo* error);

// The same into a copy: the presentation stays bound to its own file (what
// the copy holds of the edits is written into the own file again by its
// next save).
com::HRESULT WritePresentationCopy(Presentation& presentation, const std::u16string& source,
                                   const std::u16string& target, com::ErrorInfo* error);

// The same as a copy that holds only the slide with the given id (the
// other slides are left out of the slide list): what slide pictures are
// made from.
com::HRESULT WriteOneSlideCopy(Presentation& presentation, const std::u16string& source,
                               const std::u16string& target, int32_t slideId, com::ErrorInfo* error);

// The string tags of the presentation itself: those of the document
// container at the offset of a "PowerPoint Document" stream. Names in upper
// case. Nothing when the container cannot be read.
TagList ReadPresentationTags(const uint8_t* document, size_t size, uint64_t offset);

// For tests: the files a save writes fail once this many bytes were written
// (as on a full disk); a negative limit writes whole files again.
void SetSaveWriteLimitForTests(int64_t bytes);

}  // namespace platform::powerpoint
