// The core's application object and its menu in PowerPoint: start-up
// connects to the Application the loader gives, loads the configuration,
// adds the "&Vandrelite" popup after "Sli&de Show" with one button a
// command, and runs the 500 ms timer that enables the Edit button while the
// selected slide holds a quiz or survey; shutdown undoes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "shared/DWinApp.h"

class PPTController;

namespace core {

class PPTEventHandler;

using platform::com::DispatchPtr;

// Makes the core's resources current for the length of a call from
// outside (an export, a Click, a tick) and restores the caller's.
class ModuleScope {
public:
  ModuleScope();
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

private:
  const platform::ui::Module* saved_;
};

// The sink of one button's Click: answers "Click" as id 1, and runs its
// command for a call of id 1 with exactly two arguments (the button and the
// cancel flag, which it leaves alone).
class CButtonHandler : public platform::com::Dispatch {
public:
  using Command = std::function<void()>;
  explicit CButtonHandler(Command command) : command_(std::move(command)) {}
  platform::com::HRESULT GetIDOfName(const std::u16string& name, platform::com::DISPID& id) override;
  platform::com::HRESULT Invoke(platform::com::DISPID id, platform::com::CallKind kind,
                                platform::com::Args& args, platform::com::Variant* result,
                                platform::com::ErrorInfo* error) override;
  // Advises this handler on the button's _CommandBarButtonEvents; a
  // button that is no event source shows "SinkEvents failed!".
  void SinkEvents(const DispatchPtr& button);
  void UnsinkEvents();
  bool IsSunk() const { return point_ != nullptr; }

private:
  Command command_;
  DispatchPtr source_;  // keeps the connection point alive while advised
  platform::com::ConnectionPoint* point_ = nullptr;
  uint32_t cookie_ = 0;
};

struct CommandButtonEntry {
  DispatchPtr button;
  std::shared_ptr<CButtonHandler> handler;
  int number;
};

// One entry a menu button, in menu order.
class CommandButtonTable {
public:
  size_t Add(DispatchPtr button, std::shared_ptr<CButtonHandler> handler, int number);
  size_t Count() const { return entries_.size(); }
  const CommandButtonEntry& At(size_t i) const { return entries_.at(i); }
  void Clear() { entries_.clear(); }

private:
  std::vector<CommandButtonEntry> entries_;
};

// A row of the command table.
struct CommandRow {
  int number;
  unsigned stringId;
  int faceId;  // -1: none
  bool beginsGroup;
};
extern const CommandRow kCommandRows[17];
constexpr int kEditCommand = 20;
// The caption of a row: its string; rows 28 and 29 with the product word.
std::u16string CommandCaption(const CommandRow& row);

class CZRAddin : public DWinApp {
public:
  CZRAddin();
  ~CZRAddin() override;
  int Connect(platform::com::Dispatch* application);
  int Disconnect();
  bool IsConnected() const { return connected_; }
  bool InitInstance() override;
  int ExitInstance() override;
  // Builds the popup and its buttons, disables Edit and starts the timer.
  // A call the command bars refuse ends the build.
  void BuildAddinMenu();

  // PowerPoint's save events, from the sink advised at start-up. Before a
  // save the presentation's full path is remembered (nothing while the save
  // lock is held: the save is then skipped, also when PresentationSave comes
  // after the unlock); after it the assets folder follows the new name.
  // Only saves of the controller's presentation count. Errors stay here.
  void OnPresentationBeforeSave(const DispatchPtr& presentation, bool cancel);
  void OnPresentationSave(const DispatchPtr& presentation);
  const std::u16string& RememberedFullName() const { return rememberedFullName_; }
  bool SaveSkipped() const { return saveSkipped_; }
  bool EventsAdvised() const;

private:
  bool IsControllersPresentation(const DispatchPtr& presentation) const;
  std::shared_ptr<PPTEventHandler> eventSink_;
  platform::com::Dispatch* application_ = nullptr;
  bool connected_ = false;
  bool containmentReady_ = false;
  std::u16string rememberedFullName_;
  bool saveSkipped_ = false;
};

// Process-wide state, for the exports and the tests.
CZRAddin* TheAddin();
PPTController* TheController();
CommandButtonTable& TheCommandButtonTable();
DispatchPtr EditSlot();
int ButtonTimerId();
int SaveLockCount();
const std::u16string& SupportCaption();
// The installation's support text: the machine setting "SupportCaption",
// else the text every installation has shipped with.
std::u16string ReadSupportCaption();

DispatchPtr FindMenuBar(const DispatchPtr& bars);
DispatchPtr FindOrAddPopup(const DispatchPtr& controls, int type, const std::u16string& caption,
                           const std::u16string& afterCaption);
DispatchPtr FindOrAddButton(const DispatchPtr& controls, int type, const std::u16string& caption, int faceId,
                            const std::u16string& afterCaption);
void StartButtonTimer();
void StopButtonTimer();
void ButtonStateTimerProc();
// The selected slide holds a quiz or a survey; false without a controller,
// without a selected slide or on any error.
bool CurrentSlideHasQuizOrSurvey();

// Runs a command of the menu by its number; a test may stand in for the
// commands with a hook of its own, which then runs instead.
void RunCommand(int number);
void SetCommandHookForTesting(std::function<void(int)> hook);

// Shows a message box of the core: its caption and icon.
int ShowCoreMessage(const std::u16string& text, uint32_t style);

}  // namespace core

// The library's exports, found by name.
extern "C" {
int AddinLauncherInit(platform::com::Dispatch* application);
int AddinLauncherShutdown();
void StartPublishOptions();
void StartSOEdit();
void Addin_LockSaveEvents(int lock);
}
