/*
 * Pulls the error lines out of a conversion's HTML log as short plain-text reasons, with an error
 * total that may exceed the number of reasons.
 */
#include "publish/ConversionProblems.h"

#include <cstdlib>

#include "platform/base/Escape.h"
#include "platform/fs/Fs.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

constexpr uint64_t kMaxLog = 64u << 20;
constexpr size_t kMaxReason = 400;

}  // namespace

std::string PlainLogText(const std::string& html) { return platform::base::PlainTextOfHtml(html); }

// An empty name or a failed read returns the result as constructed, the same as for a log without
// errors.
ConversionProblems ReadConversionProblems(const std::u16string& logFile, size_t maxReasons) {
  ConversionProblems problems;
  std::string log;
  if (logFile.empty() || !platform::fs::ReadFile(NativePath(logFile), &log, kMaxLog)) return problems;
  int lines = 0;
  for (size_t at = log.find("ERROR ("); at != std::string::npos; at = log.find("ERROR (", at + 1)) {
    ++lines;
    // Past maxReasons the loop still runs, so that further errors are counted.
    if (problems.reasons.size() >= maxReasons) continue;
    // The line runs from its "<br>" to the next one.
    size_t begin = log.rfind("<br>", at);
    // Without a "<br>" before it, the reason starts at the marker itself.
    begin = begin == std::string::npos ? at : begin;
    size_t end = log.find("<br>", at);
    end = end == std::string::npos ? log.size() : end;
    std::string reason = PlainLogText(log.substr(begin, end - begin));
    const std::string emptyReason = " Reason=";  // the log's field, written also when empty
    // Only a trailing empty field is cut: "X Reason=" becomes "X".
    if (reason.size() > emptyReason.size() &&
        reason.compare(reason.size() - emptyReason.size(), emptyReason.size(), emptyReason) == 0)
      reason.resize(reason.size() - emptyReason.size());
    if (reason.size() > kMaxReason) reason = reason.substr(0, kMaxReason) + "...";
    problems.reasons.push_back(Utf8ToWide(reason));
  }
  problems.errors = lines;
  const std::string counted = "Number of errors = ";
  const size_t n = log.rfind(counted);
  if (n != std::string::npos) {
    const int stated = std::atoi(log.c_str() + n + counted.size());
    // The larger number wins: 3 markers and a stated 5 give 5, a stated 2 leaves 3.
    if (stated > problems.errors) problems.errors = stated;
  }
  return problems;
}
