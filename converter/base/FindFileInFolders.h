#pragma once
// The converter's own file search over a list of folders.
#include <string>
#include <vector>

namespace converter {

// The first folder, in list order, that holds a file (not a folder) of the
// name gives the path and true; otherwise the path is empty and the answer
// false.
bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& path);

}  // namespace converter
