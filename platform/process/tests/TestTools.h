#pragma once
// What tests ask of the machine they run on: the CI flag, programs on the
// PATH and the class path of Apache POI.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// True under CI, where a missing corpus or tool is a failure, not a skip.
inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

// True when `program` is found on the PATH.
inline bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The class path of Apache POI with what it needs, empty where a jar is missing.
inline std::string PoiClassPath() {
  std::string cp;
  for (const char* jar :
       {"poi", "poi-scratchpad", "commons-collections4", "commons-math3", "commons-codec"}) {
    std::string path = std::string("/usr/share/java/") + jar + ".jar";
    if (!std::filesystem::exists(path)) return "";
    cp += (cp.empty() ? "" : ":") + path;
  }
  return cp;
}
