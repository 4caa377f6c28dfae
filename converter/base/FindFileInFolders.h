#pragma once
// The folders and name under which a file the presentation links to is
// looked for; the search itself is the foundation's FindFileInFolders.
#include <string>
#include <vector>

#include "shared/FileUtil.h"

namespace converter {

using ::FindFileInFolders;

// The folders searched for a file the presentation links to (a sound, a
// movie): the presentation's own folder P, then P/externalTemp, P/external
// and P/converted. None without a presentation path.
std::vector<std::u16string> LinkedFileFolders(const std::u16string& presentationPath);

// The name a linked file is looked for under: the last component of the path
// the document gives ("\" and "/" both separate, a drive is dropped). The
// folders the path names are never used. Empty when that component is no
// bare name: empty, "." or "..", or holding a control character.
std::u16string LinkedFileName(const std::u16string& documentPath);

}  // namespace converter
