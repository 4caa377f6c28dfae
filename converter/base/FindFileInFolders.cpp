/*
 * Turns the presentation's path into the ordered list of folders to search, and a path given in
 * the document into the bare file name to look for there.
 */
#include "converter/base/FindFileInFolders.h"

#include "shared/PathUtil.h"

namespace converter {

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
