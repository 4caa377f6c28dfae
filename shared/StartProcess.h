#pragma once
// Starting a program with redirected output, as the publishing library runs
// the converter: an argument vector (no shell reads it), the caller's
// environment, a working folder, and standard output (with standard error)
// going into a pipe the caller reads.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"

struct StartupInformation {
  platform::process::OutputMode output = platform::process::OutputMode::Capture;
  platform::process::ErrorMode errors = platform::process::ErrorMode::ToOutput;
};

struct ProcessInformation {
  std::unique_ptr<platform::process::Process> process;  // owns the child and its pipe
  pid_t processId = -1;
};

// arguments[0] names the program (a path, or a name looked up on PATH).
// lastError receives the system's error code in every case (0 on success,
// e.g. ENOENT when the program does not exist). True when the process was
// started.
bool StartProcess(const std::vector<std::u16string>& arguments, const std::u16string& currentFolder,
                  int& lastError, ProcessInformation& info, const StartupInformation& startup = {});
