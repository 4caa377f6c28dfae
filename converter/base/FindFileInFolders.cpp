#include "converter/base/FindFileInFolders.h"

#include <sys/stat.h>

#include "shared/PathUtil.h"

namespace converter {

bool FindFileInFolders(const std::u16string& name, const std::vector<std::u16string>& folders,
                       std::u16string& path) {
  path.clear();
  if (!IsBareName(name)) return false;
  for (const std::u16string& folder : folders) {
    std::u16string candidate = CombinePath(folder, name);
    struct stat st;
    if (stat(NativePath(candidate).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> LinkedFileFolders(const std::u16string& presentationPath) {
  if (presentationPath.empty()) return {};
  const std::u16string p = GetPathFolder(presentationPath);
  return {p, CombinePath(p, u"externalTemp"), CombinePath(p, u"external"), CombinePath(p, u"converted")};
}

std::u16string LinkedFileName(const std::u16string& documentPath) {
  std::u16string name = GetPathFileName(documentPath);
  return IsBareName(name) ? name : std::u16string();
}

}  // namespace converter
