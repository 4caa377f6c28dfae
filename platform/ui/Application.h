#pragma once
// The application object of a library or program, its resource modules,
// the runtime class registry, the visual manager and the sounds and help
// requests of the toolkit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class Window;

// A module's resources: string table and the ids of its icons and bitmaps.
// Libraries register what they carry; the program module is the running
// program's own.
class Module {
public:
  explicit Module(std::u16string name) : name_(std::move(name)) {}
  const std::u16string& Name() const { return name_; }
  void AddString(unsigned id, std::u16string text) { strings_[id] = std::move(text); }
  // False (and an empty text) when the module has no such string.
  bool LoadString(unsigned id, std::u16string& out) const;
  void AddIcon(unsigned id) { icons_.push_back(id); }
  bool HasIcon(unsigned id) const;

private:
  std::u16string name_;
  std::map<unsigned, std::u16string> strings_;
  std::vector<unsigned> icons_;
};

Module& ProgramModule();
// The resource module of a library by its name ("QvOutput"), made on first
// use; a library fills its own at load.
Module& NamedModule(const std::u16string& name);

// Full path of the running program (seam for tests).
std::u16string ProgramPath();
void SetProgramPathForTesting(std::u16string path);  // empty: the real one

// The application object: its name, its main window and the hook through
// which every message box of the application passes.
class Application {
public:
  explicit Application(std::u16string name = u"");
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const std::u16string& Name() const { return name_; }
  Module* Instance() const { return instance_; }
  void SetInstance(Module* m) { instance_ = m; }
  Window* MainWnd() const { return mainWnd_; }
  void SetMainWnd(Window* w) { mainWnd_ = w; }

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return 0; }
  // Shows a message box for the application; the default is the plain box.
  virtual int DoMessageBox(const std::u16string& text, uint32_t style, unsigned helpId);

private:
  std::u16string name_;
  Module* instance_ = nullptr;
  Window* mainWnd_ = nullptr;
};

// The application object of the process: the one an AppScope made current,
// else the last constructed one that still lives; null without one.
Application* CurrentApp();
// Makes a library's application object the current one for the length of
// one of its calls, whatever objects other libraries it calls construct
// meanwhile: the library's message boxes then carry its own caption and icon.
class AppScope {
public:
  explicit AppScope(Application& app);
  ~AppScope();
  AppScope(const AppScope&) = delete;
  AppScope& operator=(const AppScope&) = delete;

private:
  Application* app_;
};
// A message box through the application's hook (the plain box without one).
int AppMessageBox(const std::u16string& text, uint32_t style = 0, unsigned helpId = 0);

Window* MainWindow();
void SetMainWindow(Window* w);

// Runtime classes: created by name, with a schema number for stored data.
struct RuntimeClass {
  std::u16string name;
  unsigned schema = 0;
  std::function<void*()> create;
};
bool RegisterRuntimeClass(RuntimeClass rc);
const RuntimeClass* FindRuntimeClass(std::u16string_view name);

// The visual manager: how frames and captions are drawn.
enum class VisualStyle { kOffice2003, kOffice2007 };
struct VisualManager {
  VisualStyle style = VisualStyle::kOffice2003;
  const Module* resources = nullptr;  // where its pictures come from
  bool DrawsCaptions() const { return style == VisualStyle::kOffice2007; }
};
void SetDefaultVisualManager(VisualStyle style);
// Creates the manager instance of the default kind, taking its pictures
// from the current resource module.
const VisualManager& CreateVisualManagerInstance();
const VisualManager& CurrentVisualManager();
const Module* ResourceModule();
void SetResourceModule(const Module* m);
// Popup menus being tracked (caption tracking pauses while one is open).
bool IsPopupMenuOpen();
void ResetVisualManagerForTesting();

// Sounds: a headless run has no speaker; the requests are counted so that a
// caller can tell whether one was made.
void MessageBeep(uint32_t type);
int BeepCount();
uint32_t LastBeep();

// Help files (a headless run shows none). The request goes to the handler
// when one is set.
using HelpHandler = std::function<void(const std::u16string& file, unsigned command, uint32_t data)>;
void SetHelpHandler(HelpHandler h);
void WinHelp(const std::u16string& file, unsigned command, uint32_t data);

}  // namespace platform::ui
