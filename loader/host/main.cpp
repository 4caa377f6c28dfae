// QvHost: plays PowerPoint for the suite's add-ins. It loads the add-ins
// registered to load at start-up, connects them, runs the user's actions
// and shuts them down, printing what happens and every box shown.
//
//   QvHost [--register MODULE] [--unregister MODULE] [--script FILE] [--connect-mode N]
//          [--ui-answer=NAME=ANSWER]... [ACTION]...
//
// --register and --unregister run a class server's own registration (its
// DllRegisterServer or DllUnregisterServer) before anything else, as an
// installer does; e.g. --register <InstallPath>/bin/QvShim.so.
// Actions come from the script file, then from the arguments (one action an
// argument, e.g. "open deck.ppt" "slide 2" quit). The ui clock is the manual
// one: "wait" moves it on and fires the timers that fall due.
// Exit status: 0 when every action succeeded, 1 when one failed, 2 for a
// wrong command line or script.
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "loader/host/Host.h"
#include "platform/ui/Clock.h"

namespace {

using loader::host::Action;

int Usage(const std::string& why) {
  std::cerr << "QvHost: " << why << "\n"
            << "usage: QvHost [--register MODULE] [--unregister MODULE] [--script FILE] [--connect-mode N]\n"
            << "              [--ui-answer=NAME=ANSWER]... [ACTION]...\n";
  return 2;
}

// Runs the module's registration export; false (reported) when it cannot.
bool Registration(const std::string& module, const char* exportName) {
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto fn = handle ? reinterpret_cast<platform::com::HRESULT (*)()>(dlsym(handle, exportName)) : nullptr;
  if (!fn) {
    std::cout << exportName << " " << module << ": failed: " << (handle ? "no such export" : dlerror())
              << "\n";
    return false;
  }
  platform::com::HRESULT hr = fn();
  std::cout << exportName << " " << module << ": " << platform::com::HResultText(hr) << "\n";
  return platform::com::Succeeded(hr);
}

bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Action> actions;
  std::vector<std::pair<std::string, const char*>> registrations;
  int32_t mode = platform::com::kConnectStartup;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string error;
    if (arg == "--script" || arg == "--connect-mode" || arg == "--register" || arg == "--unregister") {
      if (++i >= argc) return Usage(arg + " needs a value");
      if (arg == "--register" || arg == "--unregister") {
        registrations.emplace_back(argv[i],
                                   arg == "--register" ? "DllRegisterServer" : "DllUnregisterServer");
        continue;
      }
      if (arg == "--connect-mode") {
        char* end = nullptr;
        long m = std::strtol(argv[i], &end, 10);
        if (*end || end == argv[i] || m < 0 || m > 3) return Usage("connect mode is 0 to 3");
        mode = int32_t(m);
        continue;
      }
      std::string text;
      if (!ReadFile(argv[i], text)) return Usage(std::string("cannot read the script ") + argv[i]);
      std::vector<Action> more;
      if (!loader::host::ParseScript(platform::ui::FromUtf8(text), more, error))
        return Usage(argv[i] + (": " + error));
      actions.insert(actions.end(), more.begin(), more.end());
    } else if (arg.rfind("--ui-answer=", 0) == 0) {
      continue;  // taken by the driver below
    } else if (arg.rfind("--", 0) == 0) {
      return Usage("unknown option " + arg);
    } else {
      Action a;
      if (!loader::host::ParseAction(platform::ui::FromUtf8(arg), a, error)) return Usage(error);
      actions.push_back(std::move(a));
    }
  }

  bool ok = true;
  for (const auto& [module, exportName] : registrations) ok = Registration(module, exportName) && ok;
  if (!ok) return 1;

  platform::ui::UseManualClock(true);
  auto driver = std::make_unique<loader::host::ReportingDriver>(std::cout);
  driver->Answers().AddAnswersFromArguments(argc, argv);
  platform::ui::ScopedDriver scoped(std::move(driver));
  {
    loader::host::AddInHost host(std::cout);
    if (host.LoadStartupAddIns() == 0) std::cout << "no add-in to load at start-up\n";
    host.Connect(mode);
    ok = host.RunAll(actions);
    host.Shutdown();
  }
  std::cout.flush();
  return ok ? 0 : 1;
}
