// What Apache POI read of the corpus (tools/PoiDump.java and
// tools/PoiShapeDump.java write the data files): lines per file, in the
// escaping both sides use.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "shared/TextConversion.h"

struct PoiFile {
  bool ok = false;  // "end ok": POI read the file
  std::vector<std::string> lines;
};

// The files of a data file: "file NAME", its lines, "end ok" or "end error ...".
inline std::map<std::string, PoiFile> ReadPoiFiles(const std::string& dataFile) {
  std::map<std::string, PoiFile> files;
  std::ifstream in(std::string(FW_TEST_DATA_DIR) + "/" + dataFile);
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      current = line.substr(5);
      files[current];
    } else if (line.rfind("end ", 0) == 0) {
      files[current].ok = line == "end ok";
    } else {
      files[current].lines.push_back(line);
    }
  }
  return files;
}

// A text as the dumps write it: UTF-8, backslashes doubled, control
// characters as \xHH.
inline std::string PoiEscape(const std::u16string& text) {
  std::string out;
  for (unsigned char c : WideToUtf8(text)) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else {
      out += char(c);
    }
  }
  return out;
}
