// The problems the converter wrote into its log (convertLog.html): how many
// errors it counted and the reasons of the first few, as plain text, for
// the author to read without opening the log.
#pragma once

#include <string>
#include <vector>

struct ConversionProblems {
  int errors = 0;                        // the log's "Number of errors", else the error lines
  std::vector<std::u16string> reasons;   // the first error lines' texts
};

// Reads at most a few megabytes of the log; a missing or odd file gives no
// problems.
ConversionProblems ReadConversionProblems(const std::u16string& logFile, size_t maxReasons = 5);
// The text of one log line with its tags taken out and the common
// entities read.
std::string PlainLogText(const std::string& html);
