/*
 * Holds the process-wide state of the UI layer in file-level variables: the living applications,
 * the main window, runtime classes, the visual manager, and the beep and help hooks. Applications
 * enter and leave the list through their constructor and destructor, and AppScope puts one in
 * front for a while. Message boxes and the main window lookup go through CurrentApp, so they
 * follow that choice. The variables have no lock.
 */
#include "platform/ui/Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/ui/MessageBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// Borrowed pointers in order of construction; the destructor of Application takes them out.
std::vector<Application*> g_apps;
std::vector<Application*> g_scoped;  // AppScope, innermost last
Window* g_mainWindow = nullptr;
std::u16string g_programPathOverride;
std::vector<RuntimeClass> g_classes;
VisualStyle g_defaultStyle = VisualStyle::kOffice2003;
VisualManager g_manager;
const Module* g_resourceModule = nullptr;
int g_beeps = 0;
uint32_t g_lastBeep = 0;
HelpHandler g_help;
}  // namespace

// A missing id also empties out, so a caller that ignores the result does not go on with old text.
bool Module::LoadString(unsigned id, std::u16string& out) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) {
    out.clear();
    return false;
  }
  out = it->second;
  return true;
}

bool Module::HasIcon(unsigned id) const {
  return std::find(icons_.begin(), icons_.end(), id) != icons_.end();
}

Module& ProgramModule() {
  static Module program(u"program");
  return program;
}

// The first request for a name makes the module and later ones return the same object. Modules are
// not removed, so the reference stays valid until the statics are destroyed at exit.
Module& NamedModule(const std::u16string& name) {
  static std::map<std::u16string, std::unique_ptr<Module>> modules;
  auto& slot = modules[name];
  if (!slot) slot = std::make_unique<Module>(name);
  return *slot;
}

std::u16string ProgramPath() {
  if (!g_programPathOverride.empty()) return g_programPathOverride;
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. A failure
  // gives an empty path.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return u"";
  return FromUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

void SetProgramPathForTesting(std::u16string path) { g_programPathOverride = std::move(path); }

Application::Application(std::u16string name) : name_(std::move(name)), instance_(&ProgramModule()) {
  g_apps.push_back(this);
}

Application::~Application() {
  g_apps.erase(std::remove(g_apps.begin(), g_apps.end(), this), g_apps.end());
  // An application can be scoped more than once, so every entry of it goes, not just the
  // innermost.
  g_scoped.erase(std::remove(g_scoped.begin(), g_scoped.end(), this), g_scoped.end());
}

int Application::DoMessageBox(const std::u16string& text, uint32_t style, unsigned) {
  return SystemMessageBox(mainWnd_, text, name_, style);
}

// With A and then B constructed, B is current; an AppScope on A makes it A until the scope ends.
// Without scopes, destroying B brings A back.
Application* CurrentApp() {
  if (!g_scoped.empty()) return g_scoped.back();
  return g_apps.empty() ? nullptr : g_apps.back();
}

AppScope::AppScope(Application& app) : app_(&app) { g_scoped.push_back(app_); }

AppScope::~AppScope() {
  // The innermost entry of this object (an application destroyed while
  // scoped has left the list already).
  auto it = std::find(g_scoped.rbegin(), g_scoped.rend(), app_);
  // A reverse iterator's base() lies one past its element, so it is advanced first. In A, B, A
  // this erases the last A and keeps the outer one.
  if (it != g_scoped.rend()) g_scoped.erase(std::next(it).base());
}

int AppMessageBox(const std::u16string& text, uint32_t style, unsigned helpId) {
  if (Application* app = CurrentApp()) return app->DoMessageBox(text, style, helpId);
  return SystemMessageBox(nullptr, text, u"", style);
}

// A window set explicitly wins over the current application's; setting null returns to the latter.
Window* MainWindow() {
  if (g_mainWindow) return g_mainWindow;
  Application* app = CurrentApp();
  return app ? app->MainWnd() : nullptr;
}

void SetMainWindow(Window* w) { g_mainWindow = w; }

bool RegisterRuntimeClass(RuntimeClass rc) {
  if (FindRuntimeClass(rc.name)) return false;
  g_classes.push_back(std::move(rc));
  return true;
}

// The result points into g_classes and holds only until the next successful registration, whose
// push_back may move the elements.
const RuntimeClass* FindRuntimeClass(std::u16string_view name) {
  for (const auto& rc : g_classes)
    if (rc.name == name) return &rc;
  return nullptr;
}

// Takes effect at the next CreateVisualManagerInstance; the current manager keeps its style until
// then.
void SetDefaultVisualManager(VisualStyle style) { g_defaultStyle = style; }

// Refills the one shared manager rather than making a new object, so references handed out earlier
// see the new style and resources too.
const VisualManager& CreateVisualManagerInstance() {
  g_manager.style = g_defaultStyle;
  g_manager.resources = g_resourceModule;
  return g_manager;
}

const VisualManager& CurrentVisualManager() { return g_manager; }
const Module* ResourceModule() { return g_resourceModule; }
void SetResourceModule(const Module* m) { g_resourceModule = m; }
bool IsPopupMenuOpen() { return IsPopupMenuTracking(); }

void ResetVisualManagerForTesting() {
  g_defaultStyle = VisualStyle::kOffice2003;
  g_manager = VisualManager{};
  g_resourceModule = nullptr;
}

// Makes no sound; it only records the call for BeepCount and LastBeep.
void MessageBeep(uint32_t type) {
  ++g_beeps;
  g_lastBeep = type;
}

int BeepCount() { return g_beeps; }
uint32_t LastBeep() { return g_lastBeep; }

void SetHelpHandler(HelpHandler h) { g_help = std::move(h); }

void WinHelp(const std::u16string& file, unsigned command, uint32_t data) {
  // Without a handler the request is dropped silently.
  if (g_help) g_help(file, command, data);
}

}  // namespace platform::ui
