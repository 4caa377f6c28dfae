#pragma once
// The converter's own file search over a list of folders, and the folders
// and name under which a file the presentation links to is looked for.
#include <string>
#include <vector>

namespace converter {

// The first folder, in list order, that holds a regular file of the name
// gives the path and true; otherwise the path is empty and the answer false.
// A name that is not a bare name (IsBareName) is never looked for.
bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& path);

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
