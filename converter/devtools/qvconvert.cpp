// qvconvert: converts one presentation the way the publishing library starts
// the converter: the parameter text is built and enciphered under a fresh
// key, and QvSwfMaker (beside this program) runs with the hex text and the
// key as its two arguments, in its own folder.
//
// On a terminal the run shows a progress bar made from the converter's
// progress lines; anywhere else (a pipe, a file) those lines pass through as
// they are, as the publishing library reads them. Either way the end is the
// log's final message, the reasons of its first errors and where the log is.
// Exit status: 0 when the log reports success, 3 when the converter ran and
// its log reports errors or asserts, 1 when it could not run, 2 for a wrong
// command line.
//
// Without --config-folder the configuration is the user's (the per-user
// application-data folder, as Options writes it), else the machine's (the
// all-users folder), else the installation's own defaults beside this
// program.
//
//   qvconvert [--config-folder DIR] [--sound-quality N] [--second-sound N]
//             PRESENTATION OUTPUT-FOLDER
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "converter/base/Configuration.h"
#include "converter/base/LogText.h"
#include "platform/base/Escape.h"
#include "shared/AppHelpers.h"
#include "shared/ConverterParameters.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kShownReasons = 5;
constexpr size_t kMaxReason = 300;
constexpr int kBarWidth = 30;

int Usage() {
  std::cerr << "usage: qvconvert [--config-folder DIR] [--sound-quality N] [--second-sound N]"
               " PRESENTATION OUTPUT-FOLDER\n";
  return 2;
}

fs::path OwnFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The folder whose configuration file the run reads: the first of the
// user's, the machine's and the installation's folders that has one.
fs::path ConfigurationFolder(const fs::path& installation) {
  for (const std::u16string& folder : {GetUserAppDataFolder(), GetCommonAppDataFolder()}) {
    if (folder.empty()) continue;
    const fs::path f = WideToUtf8(folder);
    std::error_code ec;
    if (fs::is_regular_file(f / Configuration::kFileName, ec)) return f;
  }
  return installation;
}

// The last "Conversion ..." message of the log, without its markup.
std::string FinalMessage(const std::string& page) {
  size_t p = page.rfind("INFO:Conversion ");
  if (p == std::string::npos) return "";
  p += 5;
  return page.substr(p, page.find("</font>", p) - p);
}

// The texts of the log's first error and assert lines.
std::vector<std::string> LogReasons(const std::string& page) {
  std::vector<std::string> reasons;
  for (const char* mark : {"<b>ERROR (", "<b> ASSERT:"}) {
    for (size_t at = page.find(mark); at != std::string::npos && reasons.size() < kShownReasons;
         at = page.find(mark, at + 1)) {
      size_t begin = page.rfind("<br>", at);
      begin = begin == std::string::npos ? at : begin;
      size_t end = page.find("<br>", at);
      end = end == std::string::npos ? page.size() : end;
      std::string reason = platform::base::PlainTextOfHtml(std::string_view(page).substr(begin, end - begin));
      if (reason.size() >= 8 && reason.compare(reason.size() - 8, 8, " Reason=") == 0) reason.resize(reason.size() - 8);
      if (reason.size() > kMaxReason) reason = reason.substr(0, kMaxReason) + "...";
      reasons.push_back(reason);
    }
  }
  return reasons;
}

// Where the run is, from the converter's progress lines
// (":wstart:converter:<event>[:<count>]:wend:").
class ProgressBar {
public:
  // Takes one line; true when it was a progress line.
  bool Take(std::string_view line) {
    const size_t start = line.find(":wstart:converter:");
    const size_t end = line.rfind(":wend:");
    if (start == std::string_view::npos || end == std::string_view::npos || end < start) return false;
    std::string_view event = line.substr(start + 18, end - start - 18);
    long count = -1;
    if (const size_t colon = event.rfind(':'); colon != std::string_view::npos) {
      count = std::strtol(std::string(event.substr(colon + 1)).c_str(), nullptr, 10);
      event = event.substr(0, colon);
    }
    struct Phase {
      const char* announce;
      const char* next;
      const char* name;
      int base, span;
    };
    static const Phase kPhases[] = {
        {"numofshapes", "nextshape", "shapes", 10, 40},         {"numofsounds", "nextsound", "sounds", 50, 10},
        {"numofvideos", "nextvideo", "videos", 60, 10},         {"numofmultimedia", "nextmultimedia", "movies", 70, 10},
        {"startedinstances", "nextinstance", "instances", 80, 5}, {"startedelements", "nextelement", "elements", 85, 5},
    };
    if (event == "start") {
      percent_ = 1;
      label_ = "reading";
    } else if (event == "done") {
      percent_ = 100;
      label_ = "done";
    }
    for (const Phase& p : kPhases) {
      if (event == p.announce) {
        phase_ = &p;
        done_ = 0;
        if (p.base == 10) shapes_ = std::max(0L, count);
        total_ = count >= 0 ? count : shapes_;  // instances and elements: one a shape
        percent_ = p.base;
        label_ = p.name;
      } else if (event == p.next && phase_ == &p) {
        ++done_;
        if (total_ > 0) percent_ = p.base + int(std::min<long>(done_, total_) * p.span / total_);
        label_ = std::string(p.name) + " " + std::to_string(std::min<long>(done_, total_)) + "/" +
                 std::to_string(total_);
      }
    }
    return true;
  }
  std::string Text() const {
    const int filled = percent_ * kBarWidth / 100;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", percent_);
    return "[" + std::string(size_t(filled), '#') + std::string(size_t(kBarWidth - filled), '.') + "] " + percent +
           "  " + label_;
  }

private:
  const void* phase_ = nullptr;
  long done_ = 0, total_ = 0, shapes_ = 0;
  int percent_ = 0;
  std::string label_ = "starting";
};

// Runs the program in the folder; with `pipeTo`, its standard output and
// standard error go to a pipe whose reading end is given back there.
pid_t Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
            int* pipeTo) {
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (pipeTo && pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (pipeTo) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeTo) {
    close(fds[1]);
    if (rc != 0)
      close(fds[0]);
    else
      *pipeTo = fds[0];
  }
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the run's output, keeping the bar on the terminal's last line; any
// other line the converter writes shows above it.
void ShowProgress(int fd) {
  ProgressBar bar;
  std::string pending;
  std::string shown;
  auto draw = [&] {
    const std::string text = bar.Text();
    if (text == shown) return;
    shown = text;
    std::cout << "\r\033[K" << text << std::flush;
  };
  draw();
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, size_t(n));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (bar.Take(line)) {
        draw();
      } else if (!line.empty()) {
        std::cout << "\r\033[K" << line << "\n";
        shown.clear();
        draw();
      }
    }
  }
  if (!pending.empty() && !bar.Take(pending)) std::cout << "\r\033[K" << pending << "\n";
  std::cout << "\r\033[K" << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  ConverterParameterFields fields;
  std::vector<std::string> positional;
  std::string configFolder;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--config-folder" && hasValue)
      configFolder = argv[++i];
    else if (a == "--sound-quality" && hasValue)
      fields.soundQuality = Utf8ToWide(argv[++i]);
    else if (a == "--second-sound" && hasValue)
      fields.secondSound = Utf8ToWide(argv[++i]);
    else if (a.rfind("--", 0) == 0)
      return Usage();
    else
      positional.push_back(a);
  }
  if (positional.size() != 2) return Usage();
  fs::path presentation = fs::absolute(positional[0]);
  fs::path output = fs::absolute(positional[1]).lexically_normal();
  if (output.has_filename() == false) output = output.parent_path();
  const fs::path folder = OwnFolder();
  if (configFolder.empty()) configFolder = ConfigurationFolder(folder).string();
  // The parameters carry the paths as UTF-8; a name in another encoding
  // would reach the converter as a different name.
  const std::string paths[] = {presentation.string(), output.string(), fs::absolute(configFolder).string()};
  for (const std::string& p : paths)
    if (!IsValidUtf8(p)) {
      std::cerr << "qvconvert: " << p
                << ": the name is not UTF-8 text, which the converter's parameters cannot carry\n";
      return 1;
    }
  fields.presentation = Utf8ToWide(paths[0]);
  fields.output = Utf8ToWide(paths[1]);
  fields.configFolder = Utf8ToWide(paths[2]);
  std::string whyNot;
  std::string text = FormatConverterParameters(fields, &whyNot);
  if (text.empty()) {
    std::cerr << "qvconvert: the converter's parameters cannot carry this: " << whyNot << "\n";
    return 1;
  }
  std::error_code ec;
  fs::create_directories(output, ec);
  if (ec) {
    std::cerr << "qvconvert: cannot create " << output << ": " << ec.message() << "\n";
    return 1;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string key =
      MakeRunKey(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  std::string hex = EncipherConverterParameters(text, key);

  const bool terminal = isatty(STDOUT_FILENO) == 1;
  int fd = -1;
  const pid_t pid = Start(folder / "QvSwfMaker", {hex, key}, folder, terminal ? &fd : nullptr);
  if (pid < 0) {
    std::cerr << "qvconvert: QvSwfMaker could not run: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (terminal) {
    ShowProgress(fd);
    close(fd);
  }
  const int rc = Wait(pid);
  if (rc != 0) {
    std::cerr << "qvconvert: QvSwfMaker could not run (status " << rc << ")\n";
    return 1;
  }
  const fs::path log = output / "convertLog.html";
  const std::string page = ReadWhole(log);
  const std::string message = FinalMessage(page);
  std::cout << "qvconvert: " << (message.empty() ? "no final message in the log" : message) << "\n";
  const bool success = message == "Conversion successfully done.";
  if (!success)
    for (const std::string& reason : LogReasons(page)) std::cout << "qvconvert:   " << reason << "\n";
  std::cout << "qvconvert: log " << log.string() << "\n";
  if (message.empty()) return 1;
  return success ? 0 : 3;
}
