/*
 * Sends the converter's progress output to a temporary file for the life of an object, so that a
 * test can count how often an event was reported.
 */
#pragma once
// Counts the progress lines the converter writes while it lives.
#include <cstdio>
#include <string>

#include "converter/base/Progress.h"

class ProgressLines {
public:
  ProgressLines() : file_(std::tmpfile()) { SetProgressStream(file_); }
  ~ProgressLines() {
    // Puts stdout back before the file closes, so that no later progress line goes to a closed
    // stream.
    SetProgressStream(stdout);
    std::fclose(file_);
  }
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;
  int Count(const std::string& event) {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(char(c));
    const std::string line = ":wstart:converter:" + event + ":wend:\n";
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

private:
  std::FILE* file_;
};
