/*
 * Converts a UTF-16 command to UTF-8 and hands it to the process layer, which reports failure as
 * text. The numeric error the caller gets is recovered from the end of that text.
 */
#include "shared/StartProcess.h"

#include <cerrno>
#include <cstring>

#include "shared/TextConversion.h"

namespace {
// The error code named at the end of the process layer's message.
int ErrorCodeOf(const std::string& message) {
  // Tries the codes in ascending order, so the lowest one whose system text ends the message wins;
  // EINVAL stands for no match.
  for (int code = 1; code < 256; ++code) {
    std::string name = std::string(": ") + std::strerror(code);
    if (message.size() >= name.size() &&
        message.compare(message.size() - name.size(), name.size(), name) == 0)
      return code;
  }
  return EINVAL;
}
}  // namespace

bool StartProcess(const std::vector<std::u16string>& arguments, const std::u16string& currentFolder,
                  int& lastError, ProcessInformation& info, const StartupInformation& startup) {
  // Cleared first, so that a failed start leaves no earlier process in info.
  info = ProcessInformation{};
  if (arguments.empty() || arguments[0].empty()) {
    lastError = ENOENT;
    return false;
  }
  std::vector<std::string> argv;
  for (const auto& a : arguments) argv.push_back(WideToUtf8(a));
  platform::process::Options options;
  options.workingFolder = WideToUtf8(currentFolder);
  options.output = startup.output;
  options.errors = startup.errors;
  std::string error;
  info.process = platform::process::Process::Start(argv, options, &error);
  if (!info.process) {
    lastError = ErrorCodeOf(error);
    return false;
  }
  info.processId = info.process->Id();
  lastError = 0;
  return true;
}
