#include "converter/base/FindFileInFolders.h"

#include <sys/stat.h>

#include "shared/PathUtil.h"

namespace converter {

bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& path) {
  path.clear();
  for (const std::u16string& folder : folders) {
    std::u16string candidate = CombinePath(folder, name);
    struct stat st;
    if (stat(NativePath(candidate).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace converter
