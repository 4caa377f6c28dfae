/*
 * Helpers for tests that write files and check their exact contents, all working on whole strings.
 */
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fs/tests/TestScratch.h"

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as "".
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A path in the running test's own scratch folder; "" gives the folder.
inline std::string Scratch(const std::string& name) {
  return name.empty() ? fw_test::ScratchFolder().string() : fw_test::ScratchPath(name);
}

inline int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}
