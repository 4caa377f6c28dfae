// qvconvert: converts one presentation the way the publishing library starts
// the converter: the parameter text is built and enciphered under a fresh
// key, and QvSwfMaker (beside this program) runs with the hex text and the
// key as its two arguments, in its own folder. Its progress lines pass
// through. Exit status: 0 when the log reports success, 3 when the
// converter ran and its log reports errors or asserts, 1 when it could not
// run, 2 for a wrong command line.
//
// Without --config-folder the configuration is read where the publishing
// library would find it.
//
//   qvconvert [--config-folder DIR] [--sound-quality N] [--second-sound N]
//             PRESENTATION OUTPUT-FOLDER
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "converter/base/Configuration.h"
#include "converter/base/LogText.h"
#include "shared/ConverterParameters.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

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

// The last "Conversion ..." message of the log, without its markup.
std::string FinalMessage(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string page = ss.str();
  size_t p = page.rfind("INFO:Conversion ");
  if (p == std::string::npos) return "";
  p += 5;
  return page.substr(p, page.find("</font>", p) - p);
}

int Spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder) {
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  if (configFolder.empty()) {
    // As the publishing library: the folder of the default configuration
    // file (the user's or else the all-users application-data folder).
    fs::path defaultFile = Configuration::DefaultPath();
    configFolder = defaultFile.is_absolute() ? defaultFile.parent_path().string() : output.string();
  }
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

  fs::path folder = OwnFolder();
  int rc = Spawn(folder / "QvSwfMaker", {hex, key}, folder);
  if (rc != 0) {
    std::cerr << "qvconvert: QvSwfMaker could not run (status " << rc << ")\n";
    return 1;
  }
  std::string message = FinalMessage(output / "convertLog.html");
  std::cout << "qvconvert: " << (message.empty() ? "no final message in the log" : message)
            << "\nqvconvert: log " << (output / "convertLog.html").string() << "\n";
  if (message.empty()) return 1;
  return message == "Conversion successfully done." ? 0 : 3;
}
