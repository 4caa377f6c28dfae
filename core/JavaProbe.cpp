/*
 * Finds out whether a Java runtime answers by running candidates with -version and judging their
 * output. RunJavaProbe tries the installation's own executable first, searches PATH only when that
 * one does not answer, and then stores both results as settings.
 */
#include "core/JavaProbe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/Resources.h"
#include "core/ServerFunctions.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace core {

bool ProbeJava(const std::string& executable) {
  if (executable.empty()) return false;
  std::string output = RunAndCaptureOutput({executable, "-version"});
  // Output that starts with "E#" counts as a failed run, as does no output.
  return !output.empty() && output.rfind("E#", 0) != 0;
}

std::string FindJavaOnPath() {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  const std::string name = WideToUtf8(LoadCoreString(kStringJava));
  std::string list(path);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    // The last entry has no colon after it, so it ends with the list: for "/a:/b", start goes 0,
    // 3, 6 and the loop stops.
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate = folder + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

void RunJavaProbe(const std::u16string& installPath) {
  bool dedicated = false;
  if (!installPath.empty()) dedicated = ProbeJava(WideToUtf8(installPath + LoadCoreString(kStringOwnJava)));
  bool any = dedicated || ProbeJava(FindJavaOnPath());
  WriteAddInBool(u"DedicatedJava", dedicated);
  WriteAddInBool(u"Java", any);
}

}  // namespace core
