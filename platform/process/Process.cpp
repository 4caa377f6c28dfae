/*
 * Starts child programs, collects what they print, waits for them or kills them, and opens
 * documents and web addresses with the desktop's opener. Start makes the pipes and spawns the
 * child, ReadOutput drains both pipes, and Wait or Kill reaps the child, after which its pid must
 * not be signalled again. Run puts these steps together under one deadline. ShellOpen uses the
 * same Process but may let go of a child that is still running, and its pid then waits in a shared
 * list until a later call reaps it.
 */
#include "platform/process/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform::process {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline; -1 stays "without limit".
int Remaining(Clock::time_point deadline, int timeoutMs) {
  if (timeoutMs < 0) return -1;
  // The cast cuts off fractions, so less than a whole millisecond left counts as 0, which callers
  // take as expired.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// An inherited entry is dropped when extra has one of the same name, so the child does not see
// two: with "LANG=C" in extra, an inherited "LANG=de" goes. Names are compared up to the first
// '='.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra)
      if (x.substr(0, x.find('=')) == name) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged while it is used. The closing null is the end mark that the spawn calls need.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// Spawn set-up: a file-actions list and attributes freed on every path.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// The child starts with no signal blocked and with default handling, whatever this process has
// set. Group 0 gives it a group of its own whose id is its pid, which Kill relies on to reach the
// child's descendants.
void SetAttributes(posix_spawnattr_t* attr) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(attr, &none);
  posix_spawnattr_setsigdefault(attr, &all);
  posix_spawnattr_setpgroup(attr, 0);
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

struct Pipe {
  int read = -1, write = -1;
  bool Open() {
    int fds[2];
    // Close-on-exec keeps these descriptors out of every program started; the copies that dup2
    // makes on 1 and 2 lack the flag and so survive in the child.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void Close() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
    read = write = -1;
  }
};

std::string g_shellOpenProgram;

// Openers that were still running when ShellOpen returned.
std::mutex g_openersMutex;
std::vector<pid_t> g_openers;

void ReapOpeners() {
  std::lock_guard<std::mutex> lock(g_openersMutex);
  std::erase_if(g_openers, [](pid_t pid) {
    int status;
    // A result of 0 means still running and keeps the pid; both a reaped child and an error take
    // it off the list.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

constexpr int kOpenerWaitMs = 3000;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool HasControlOrBlank(const std::string& text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return true;
  return false;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the sign, else it is kept as text: "a%20b" becomes "a
    // b", while "50%" and "%zz" stay as they are.
    if (s[i] == '%' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Types the desktop would run rather than show.
bool IsLaunchableType(const std::string& path) {
  static const char* const kTypes[] = {
      "desktop",  "sh",      "bash",        "csh", "zsh",     "ksh",        "fish",    "run", "bin",
      "appimage", "exe",     "com",         "bat", "cmd",     "msi",        "jar",     "py",  "pyc",
      "pl",       "rb",      "php",         "ps1", "vbs",     "vbe",        "js",      "jse", "wsf",
      "wsh",      "deb",     "rpm",         "apk", "flatpak", "flatpakref", "snap",    "so",  "dll",
      "scr",      "pif",     "lnk",         "reg", "hta",     "cpl",        "command", "out", "elf",
      "x86_64",   "service", "application", "url", "kdelnk"};
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.d/run" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  for (const char* t : kTypes)
    if (strcasecmp(ext.c_str(), t) == 0) return true;
  return false;
}

// The path a target names, or empty when it is no local document.
std::string DocumentPath(const std::string& target) {
  std::string path = target;
  if (StartsWithNoCase(path, "file://")) {
    path = PercentDecoded(path.substr(7));
    // Nine characters are cut, not ten, so that the slash stays: "localhost/tmp/a" becomes
    // "/tmp/a".
    if (StartsWithNoCase(path, "localhost/")) path = path.substr(9);
  }
  if (path.empty()) return std::string();
  if (path[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    path = std::string(cwd) + "/" + path;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::string();
  // Folders are accepted before the permission test, because their execute bits mean that they may
  // be entered and would otherwise rule them out.
  if (S_ISDIR(st.st_mode)) return path;
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) || IsLaunchableType(path)) return std::string();
  return path;
}

std::string Unquoted(const std::string& target) {
  if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
    return target.substr(1, target.size() - 2);
  return target;
}

bool IsWebAddress(const std::string& t) {
  return (StartsWithNoCase(t, "http://") || StartsWithNoCase(t, "https://") ||
          StartsWithNoCase(t, "mailto:")) &&
         !HasControlOrBlank(t);
}

}  // namespace

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const Options& options,
                                        std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program given";
    return nullptr;
  }
  Pipe out, err;
  bool needOut = options.output == OutputMode::Capture;
  bool needErr = options.errors == ErrorMode::Capture;
  // When the second pipe fails the first may already be open; Close passes over ends that are
  // still -1, so closing both is right in each case.
  if ((needOut && !out.Open()) || (needErr && !err.Open())) {
    if (error) *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    out.Close();
    err.Close();
    return nullptr;
  }
  SpawnSetup setup;
  SetAttributes(&setup.attr);
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  if (needOut)
    posix_spawn_file_actions_adddup2(&setup.actions, out.write, 1);
  else if (options.output == OutputMode::Discard)
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  if (needErr)
    posix_spawn_file_actions_adddup2(&setup.actions, err.write, 2);
  else if (options.errors == ErrorMode::Discard)
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  else if (options.errors == ErrorMode::ToOutput)
    posix_spawn_file_actions_adddup2(&setup.actions, 1, 2);
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingFolder.c_str());

  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(options.environment);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  pid_t pid = -1;
  bool searchPath = argv[0].find('/') == std::string::npos;
  // The spawn calls return the error number instead of setting errno. A name without a slash is
  // looked up on PATH.
  int rc = searchPath
               ? posix_spawnp(&pid, argv[0].c_str(), &setup.actions, &setup.attr, argp.data(), envp.data())
               : posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attr, argp.data(), envp.data());
  // The parent has to give up its write ends: while it held one, reading would never reach the end
  // of the pipe.
  if (out.write >= 0) close(out.write);
  if (err.write >= 0) close(err.write);
  if (rc != 0) {
    if (error) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    if (out.read >= 0) close(out.read);
    if (err.read >= 0) close(err.read);
    return nullptr;
  }
  std::unique_ptr<Process> p(new Process());
  p->pid_ = pid;
  p->outFd_ = out.read;
  p->errFd_ = err.read;
  return p;
}

// A child that has not been reaped or released is killed, so dropping the Process ends the
// program.
Process::~Process() {
  if (!ended_) Kill();
  CloseFd(outFd_);
  CloseFd(errFd_);
}

void Process::CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Hands out at most one piece of output per call and gathers errors on the side. Both pipes are
// watched together because a child blocks once either is full. End comes when both are closed,
// which says nothing yet about the child having exited.
Process::ReadResult Process::ReadOutput(std::string* chunk, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  char buffer[8192];
  while (outFd_ >= 0 || errFd_ >= 0) {
    // poll passes over negative descriptors, so a pipe that is closed or was not captured needs no
    // special case.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    int n = poll(fds, 2, Remaining(deadline, timeoutMs));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ReadResult::Timeout;
    // Errors are read first, because a piece of output returns at once and would leave them for
    // the next call.
    if (fds[1].revents) {
      ssize_t got = read(errFd_, buffer, sizeof buffer);
      if (got > 0)
        errors_.append(buffer, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR)
        CloseFd(errFd_);
    }
    if (fds[0].revents) {
      ssize_t got = read(outFd_, buffer, sizeof buffer);
      if (got > 0) {
        if (chunk) chunk->assign(buffer, static_cast<size_t>(got));
        return ReadResult::Data;
      }
      if (got == 0 || errno != EINTR) CloseFd(outFd_);
    }
  }
  return ReadResult::End;
}

std::string Process::TakeErrors() {
  std::string e;
  e.swap(errors_);
  return e;
}

// Collects the child's status at most once, since its pid may be reused afterwards. False means
// still running. If waitpid fails for good the child counts as ended, and exitCode_ and signal_
// keep the values they had.
bool Process::Reap(bool block) {
  if (ended_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  ended_ = true;
  if (r > 0 && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  if (r > 0 && WIFSIGNALED(status)) signal_ = WTERMSIG(status);
  return true;
}

bool Process::Wait(int timeoutMs) {
  if (timeoutMs < 0) return Reap(true);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int pause = 1;
  while (!Reap(false)) {
    int left = Remaining(deadline, timeoutMs);
    if (left == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pause, left)));
    // The pauses grow as 1, 2, 4, 8, 16 and then 20 ms, so short programs are noticed quickly and
    // long ones cost little polling.
    pause = std::min(pause * 2, 20);
  }
  return true;
}

// Setting ended_ keeps the destructor from killing the child. Whoever takes the pid has to reap
// it.
pid_t Process::Release() {
  ended_ = true;
  CloseFd(outFd_);
  CloseFd(errFd_);
  return pid_;
}

void Process::Kill() {
  if (ended_) return;
  kill(-pid_, SIGKILL);  // the child's own group: what it started goes too
  kill(pid_, SIGKILL);
  Reap(true);
}

// Reading and waiting share one deadline, so the second gets only what the first left over. With
// nothing captured, ReadOutput reports End at once and the wait takes all the time. After a
// timeout the output so far is kept and the exit code is -1.
RunResult Run(const std::vector<std::string>& argv, const Options& options, int timeoutMs) {
  RunResult result;
  std::unique_ptr<Process> p = Process::Start(argv, options, &result.error);
  if (!p) return result;
  result.started = true;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::string chunk;
  for (;;) {
    Process::ReadResult r = p->ReadOutput(&chunk, Remaining(deadline, timeoutMs));
    if (r == Process::ReadResult::Data) result.output += chunk;
    if (r == Process::ReadResult::End) break;
    if (r == Process::ReadResult::Timeout) {
      result.timedOut = true;
      break;
    }
  }
  // A child can close its pipes and run on, so the end of output still has to be followed by a
  // wait.
  if (!result.timedOut && !p->Wait(Remaining(deadline, timeoutMs))) result.timedOut = true;
  if (result.timedOut) p->Kill();
  result.errors = p->TakeErrors();
  result.exitCode = result.timedOut ? -1 : p->ExitCode();
  return result;
}

bool IsShellOpenable(const std::string& target) {
  std::string t = Unquoted(target);
  return IsWebAddress(t) || !DocumentPath(t).empty();
}

bool ShellOpen(const std::string& target, std::string* error) {
  ReapOpeners();
  std::string t = Unquoted(target);
  std::string argument = IsWebAddress(t) ? t : DocumentPath(t);
  if (argument.empty()) {
    if (error) *error = "not an address or a document: " + t;
    return false;
  }
  Options options;
  options.output = OutputMode::Discard;
  options.errors = ErrorMode::Discard;
  std::unique_ptr<Process> p = Process::Start({ShellOpenProgram(), argument}, options, error);
  if (!p) return false;
  // A quick exit tells whether the opener succeeded; one that outlasts the wait counts as success.
  if (p->Wait(kOpenerWaitMs)) {
    if (p->ExitCode() != 0 && error)
      *error = "the opener failed with exit code " + std::to_string(p->ExitCode());
    return p->ExitCode() == 0;
  }
  // Still running while it shows the document: let it be; it is reaped by a
  // later call once it has ended.
  std::lock_guard<std::mutex> lock(g_openersMutex);
  // Without Release, p's destructor would kill the opener on return.
  g_openers.push_back(p->Release());
  return true;
}

void SetShellOpenProgram(const std::string& program) { g_shellOpenProgram = program; }

std::string ShellOpenProgram() { return g_shellOpenProgram.empty() ? "xdg-open" : g_shellOpenProgram; }

}  // namespace platform::process
