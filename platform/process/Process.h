// Starting other programs. A program is started with posix_spawn from an
// argument vector: no shell ever reads the arguments, so outside text in an
// argument stays one argument. Standard input is /dev/null; standard output
// and standard error can be captured through pipes. A child runs in a
// process group of its own, so that a time-out or a cancel kills it with
// whatever it started.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::process {

enum class OutputMode { Inherit, Discard, Capture };
enum class ErrorMode { Inherit, Discard, Capture, ToOutput };

struct Options {
  std::string workingFolder;  // empty: the caller's
  OutputMode output = OutputMode::Capture;
  ErrorMode errors = ErrorMode::ToOutput;
  std::vector<std::string> environment;  // "NAME=value" entries added to (or replacing) the caller's
};

// A started child. Destroying it kills the child (and its group) when it
// still runs, and reaps it.
class Process {
public:
  enum class ReadResult { Data, Timeout, End };

  // argv[0] names the program: a path when it holds "/", else a name looked
  // up on PATH. Null when it cannot be started; error then says why.
  static std::unique_ptr<Process> Start(const std::vector<std::string>& argv, const Options& options,
                                        std::string* error = nullptr);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Id() const { return pid_; }

  // Waits up to timeoutMs (-1: without limit) for captured output. Data:
  // *chunk holds the next piece of standard output (captured standard error
  // is kept for TakeErrors). End: both pipes are closed.
  ReadResult ReadOutput(std::string* chunk, int timeoutMs);
  // Standard error captured so far (ErrorMode::Capture).
  std::string TakeErrors();

  // Waits up to timeoutMs (-1: without limit) for the child to end; true
  // when it has ended.
  bool Wait(int timeoutMs);
  // Kills the child's process group and reaps the child.
  void Kill();

  // Gives up the child: it is neither killed nor reaped by this object any
  // more. Returns its process id, which the caller must reap.
  pid_t Release();

  bool Ended() const { return ended_; }
  // The exit status when the child exited, else -1.
  int ExitCode() const { return exitCode_; }
  // The signal that ended the child, else 0.
  int TermSignal() const { return signal_; }

private:
  Process() = default;
  bool Reap(bool block);
  void CloseFd(int& fd);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string errors_;
  bool ended_ = false;
  int exitCode_ = -1;
  int signal_ = 0;
};

struct RunResult {
  bool started = false;
  bool timedOut = false;  // the child was killed at the time-out
  int exitCode = -1;      // -1 when it did not exit by itself
  std::string output;     // standard output (with standard error for ErrorMode::ToOutput)
  std::string errors;     // standard error for ErrorMode::Capture
  std::string error;      // why it could not be started

  bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};

// Starts the program, collects its output and waits for its end; after
// timeoutMs (-1: without limit) the child is killed.
RunResult Run(const std::vector<std::string>& argv, const Options& options = Options(), int timeoutMs = -1);

// ---- opening addresses and documents ----

// True for what ShellOpen accepts: an http, https or mailto address, a
// file:// address or a path of an existing document file or folder. Never a
// program: a file with an execute permission bit or of a launchable type
// (.desktop, scripts, executables, packages) is refused.
bool IsShellOpenable(const std::string& target);

// Hands the target, as one argument, to the desktop's opener (xdg-open).
// One pair of surrounding double quotes is removed first. True when the
// opener took it: it exited with 0, or it still runs (as some openers do
// while the document is shown) after a short wait.
bool ShellOpen(const std::string& target, std::string* error = nullptr);

// The opener program: "xdg-open" unless set (tests set a program of their
// own). An empty text sets it back.
void SetShellOpenProgram(const std::string& program);
std::string ShellOpenProgram();

}  // namespace platform::process
