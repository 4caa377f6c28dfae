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
// A click that publishes prints where the course went and how to open it;
// a publish that fails, is cancelled or stops before its dialog is a failed
// action, and so is any click whose command shows an error box.
// Exit status: 0 when every action succeeded, 1 when one failed, 2 for a
// wrong command line or script, 3 when a course was published but its
// conversion reported errors (the reasons are printed).
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "loader/host/Host.h"
#include "platform/ui/Clock.h"

namespace {

using loader::host::Action;

constexpr char kUsage[] =
    "usage: QvHost [--register MODULE] [--unregister MODULE] [--script FILE] [--connect-mode N]\n"
    "              [--ui-answer=NAME=ANSWER]... [ACTION]...\n";

int Usage(const std::string& why) {
  std::cerr << "QvHost: " << why << "\n" << kUsage << "QvHost --help tells more.\n";
  return 2;
}

int Help() {
  std::cout
      << "QvHost plays PowerPoint for the suite's add-ins: it loads the add-ins registered to load at\n"
         "start-up, runs the actions given (from --script, then from the arguments, one an argument)\n"
         "and shuts the add-ins down, printing what happens and every box shown.\n\n"
      << kUsage
      << "\nOptions:\n"
         "  --register MODULE     register a class server first, as an installer does; for the add-in\n"
         "                        PREFIX/bin/QvShim.so this also sets the installation (InstallPath)\n"
         "  --unregister MODULE   remove a class server's registration\n"
         "  --script FILE         take actions from FILE, one a line (# starts a comment)\n"
         "  --connect-mode N      the add-ins' connection mode, 0 to 3 (1: at start-up, the default)\n"
         "  --ui-answer=NAME=ANSWER  answer a dialog or message box: NAME is its caption, template\n"
         "                        number or text; ANSWER a button's caption or id (default: the\n"
         "                        dialog's own default answer)\n"
         "  --help                this text\n"
         "\nActions:\n"
         "  open PATH             open a presentation and make it active\n"
         "  openro PATH           open a presentation read-only\n"
         "  new                   add a presentation without slides that was never saved\n"
         "  slide N               show slide N (1-based)\n"
         "  shape NAME|N          select a shape of the shown slide\n"
         "  dblclick NAME|N       double-click a shape of the shown slide (a control runs its verb)\n"
         "  change                give the active presentation unsaved changes\n"
         "  save | saveas PATH    save the active presentation\n"
         "  click MENU-PATH       click a menu command: captions separated by \"/\", \"&\" marks optional\n"
         "  menu                  print the whole menu bar\n"
         "  call EXPORT           call the core's StartPublishOptions or StartSOEdit\n"
         "  wait MS               let the clock run on\n"
         "  close                 close the active presentation\n"
         "  quit                  leave (the actions after it are not run)\n"
         "\nThe add-in's commands (menu paths for click):\n";
  for (const char* item :
       {"Publish...", "Publish to Server...", "Organize Table of Contents...", "Presentation Properties...",
        "View Presentation", "Record Audio...", "Edit Audio...", "Import Audio...", "Set Audio Timings...",
        "Insert Quiz or Survey...", "Edit Quiz or Survey...", "Insert Flash Movie...", "Import Images...",
        "Options...", "Login to Server", "Fenwright Help", "About Fenwright"})
    std::cout << "  Vandrelite/" << item << "\n";
  std::cout << "\nPublish a deck into a course (in the documents folder, or the folder --ui-answer names):\n"
               "  QvHost \"open deck.ppt\" \"click Vandrelite/Publish...\" quit\n"
               "\nExit status: 0 every action succeeded; 1 an action failed (a command that showed an error,\n"
               "a publish that did not write its course among them); 2 a wrong command line or script; 3 a\n"
               "course was published but its conversion reported errors (their reasons are printed).\n";
  return 0;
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
    if (arg == "--help" || arg == "-h") return Help();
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
  bool publishedWithErrors = false;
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
    publishedWithErrors = host.PublishedWithErrors();
    host.Shutdown();
  }
  std::cout.flush();
  if (!ok) return 1;
  return publishedWithErrors ? 3 : 0;
}
