/*
 * Connects the add-in to PowerPoint and turns clicks and save events into work for the core.
 * AddinLauncherInit creates the single CZRAddin, whose Connect makes the controller, loads the
 * configuration, fills the menu and advises the save events; Disconnect and the destructor take
 * this down again. A click travels from CButtonHandler::Invoke through RunCommand to
 * ExecuteCommand. A save arrives as two events: the first remembers the old path, the second uses
 * it to carry the assets along. The controller, the Edit button, the timer id and the save lock
 * are file-level state shared by these paths.
 */
#include "core/Addin.h"

#include "core/Commands.h"
#include "core/Configuration.h"
#include "core/EventSink.h"
#include "core/JavaProbe.h"
#include "core/Resources.h"
#include "powerpoint/CommandBars.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "shared/CmdBarDispatch.h"
#include "shared/PPTController.h"
#include "shared/PptDispatch.h"
#include "shared/XMessageBox.h"

namespace core {

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

// Set before Connect runs, so messages shown during start-up already go through the object's
// DoMessageBox.
CZRAddin* g_addin = nullptr;
std::unique_ptr<PPTController> g_controller;
// Depth of nested save locks. While it is above zero, the save handlers leave the assets alone.
int g_saveLock = 0;
// Zero means that no timer is running; StopButtonTimer relies on this.
int g_timer = 0;
// The button of kEditCommand, filled in while the menu is built. It stays empty when the build
// ends before that row, so its users test it first.
DispatchPtr g_editSlot;
std::u16string g_supportCaption;
std::function<void(int)> g_commandHook;

// The support text of the installation: a machine setting, else the
// text every installation has shipped with.
constexpr char16_t kDefaultSupportCaption[] = u"Fenwright Support!";

// An error variant with this code is how Automation marks an optional argument as left out.
com::Variant Missing() { return com::Variant::Error(int32_t(0x80020004u)); }

// The application object's sink: each event goes to its handler.
class AddinEventSink : public PPTEventHandler {
public:
  // Holds the add-in without owning it. Disconnect and the destructor of CZRAddin disconnect the
  // sink before the pointer can go stale.
  explicit AddinEventSink(CZRAddin* addin) : addin_(addin) {}
  void OnPresentationSave(const DispatchPtr& presentation) override {
    addin_->OnPresentationSave(presentation);
  }
  void OnPresentationBeforeSave(const DispatchPtr& presentation, bool cancel) override {
    addin_->OnPresentationBeforeSave(presentation, cancel);
  }

private:
  CZRAddin* addin_;
};

}  // namespace

std::u16string ReadSupportCaption() {
  std::optional<platform::registry::Value> v = platform::registry::ReadValue(
      platform::registry::Hive::LocalMachine, u"Software\\Vandrelite\\Fenwright\\AddIn", u"SupportCaption");
  // A value of another type, or an empty text, counts as no setting and gives the default.
  if (v && v->type == platform::registry::ValueType::String && !v->text.empty()) return v->text;
  return kDefaultSupportCaption;
}

// Keeps whatever module was current instead of assuming none, so scopes can nest: an inner one
// hands back the core's module, the outermost one the caller's.
ModuleScope::ModuleScope() : saved_(ui::ResourceModule()) { ui::SetResourceModule(&CoreModule()); }
ModuleScope::~ModuleScope() { ui::SetResourceModule(saved_); }

// ---- button sink ----

com::HRESULT CButtonHandler::GetIDOfName(const std::u16string& name, com::DISPID& id) {
  if (name == u"Click") {
    id = 1;
    return com::S_OK;
  }
  id = com::DISPID_UNKNOWN;
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT CButtonHandler::Invoke(com::DISPID id, com::CallKind, com::Args& args, com::Variant* result,
                                    com::ErrorInfo*) {
  // Cleared before the checks, so a rejected call also leaves an empty result.
  if (result) *result = com::Variant();
  if (id != 1) return com::DISP_E_MEMBERNOTFOUND;
  if (args.size() != 2) return com::DISP_E_BADPARAMCOUNT;
  ModuleScope scope;
  try {
    if (command_) command_();
  } catch (...) {
    // A command's failure stays inside the core.
  }
  // The answer is S_OK even when the command threw or was empty; the event's source sees no
  // difference.
  return com::S_OK;
}

void CButtonHandler::SinkEvents(const DispatchPtr& button) {
  auto* container = dynamic_cast<platform::powerpoint::ConnectionPointContainer*>(button.get());
  if (!container) {
    ShowCoreMessage(u"SinkEvents failed!", ui::kMbOk);
    return;
  }
  // A button that is a container but lacks this event interface stays unsunk without a message,
  // and IsSunk remains false.
  if (com::ConnectionPoint* point =
          container->FindConnectionPoint(platform::powerpoint::kCommandBarButtonEventsIid)) {
    point_ = point;
    source_ = button;
    // shared_from_this needs a handler that a shared_ptr already owns, which is why BuildAddinMenu
    // creates it with make_shared.
    cookie_ = point->Advise(shared_from_this());
  }
}

void CButtonHandler::UnsinkEvents() {
  if (!point_) return;
  // Unadvise must come before source_ is released, because point_ is a raw pointer kept valid by
  // the button. Clearing point_ makes a second call harmless.
  point_->Unadvise(cookie_);
  point_ = nullptr;
  source_.reset();
  cookie_ = 0;
}

size_t CommandButtonTable::Add(DispatchPtr button, std::shared_ptr<CButtonHandler> handler, int number) {
  entries_.push_back({std::move(button), std::move(handler), number});
  // The count after the insertion, which is the new entry's position counted from one.
  return entries_.size();
}

// ---- command table ----

const CommandRow kCommandRows[17] = {
    {0, 301, 226, false},  {1, 302, -1, false},  {3, 303, 227, true},  {4, 321, -1, false},
    {5, 304, 240, false},  {13, 305, 228, true}, {14, 306, -1, false}, {15, 307, -1, false},
    {16, 308, 237, false}, {17, 310, 241, true}, {20, 314, -1, false}, {23, 315, -1, true},
    {24, 316, 236, false}, {25, 317, 239, true}, {26, 318, -1, false}, {28, 319, -1, false},
    {29, 320, -1, false},
};

// With the string "Help", row 28 would read "Fenwright Help", row 29 "Help Fenwright" and any
// other row just "Help".
std::u16string CommandCaption(const CommandRow& row) {
  std::u16string text = LoadCoreString(row.stringId);
  if (row.number == 28) return u"Fenwright " + text;
  if (row.number == 29) return text + u" Fenwright";
  return text;
}

void RunCommand(int number) {
  if (g_commandHook) {
    g_commandHook(number);
    return;
  }
  // ExecuteCommand shows COM and standard errors itself. What a hook throws goes on to the caller,
  // where Invoke and StartSOEdit catch it.
  ExecuteCommand(number);
}

void SetCommandHookForTesting(std::function<void(int)> hook) { g_commandHook = std::move(hook); }

int ShowCoreMessage(const std::u16string& text, uint32_t style) {
  if (g_addin) return g_addin->DoMessageBox(text, style, 0);
  // Without an application object, as before start-up or after shutdown, the box is shown directly
  // with the same name and icon and no owner window.
  XMessageBoxParams params;
  params.windowIconInstance = &CoreModule();
  params.windowIconId = kIconId;
  return int(XMessageBox(nullptr, text, kAppName, style, &params));
}

// ---- menu ----

DispatchPtr FindMenuBar(const DispatchPtr& bars) {
  // Stays empty only when there are no bars at all. If none is named "Menu Bar", the caller gets
  // the last bar looked at instead of nothing.
  DispatchPtr last;
  long count = CmdBarDispatch::GetBarCount(bars);
  // Office collections count from 1, so the last index is the count itself.
  for (long i = 1; i <= count; ++i) {
    last = CmdBarDispatch::GetBarItem(bars, i);
    if (CmdBarDispatch::GetBarName(last) == u"Menu Bar") return last;
  }
  return last;
}

namespace {

DispatchPtr FindOrAdd(const DispatchPtr& controls, int type, const std::u16string& caption,
                      const std::u16string& afterCaption, bool* added) {
  long count = CmdBarDispatch::GetControlCount(controls), before = 0;
  for (long i = 1; i <= count; ++i) {
    DispatchPtr control = CmdBarDispatch::GetControlItem(controls, i);
    std::u16string text = CmdBarDispatch::GetCaption(control);
    // The new control goes in front of the one that follows the anchor: an anchor at position 6
    // gives 7. Zero means the anchor was not seen, and the position is then left to PowerPoint.
    if (text == afterCaption) before = i + 1;
    if (text == caption) {
      *added = false;
      return control;
    }
  }
  // The arguments follow Office's order: type, id, parameter, before, temporary. A temporary
  // control is dropped by Office when the application closes.
  DispatchPtr control = CmdBarDispatch::AddControl(controls, com::Variant::I4(type), Missing(), Missing(),
                                                   before ? com::Variant::I4(int32_t(before)) : Missing(),
                                                   com::Variant::Bool(true));
  // The caption is also the key of the next search, so a changed caption makes a second control
  // instead of finding this one.
  CmdBarDispatch::SetCaption(control, caption);
  *added = true;
  return control;
}

}  // namespace

DispatchPtr FindOrAddPopup(const DispatchPtr& controls, int type, const std::u16string& caption,
                           const std::u16string& afterCaption) {
  bool added = false;
  return FindOrAdd(controls, type, caption, afterCaption, &added);
}

DispatchPtr FindOrAddButton(const DispatchPtr& controls, int type, const std::u16string& caption, int faceId,
                            const std::u16string& afterCaption) {
  bool added = false;
  DispatchPtr button = FindOrAdd(controls, type, caption, afterCaption, &added);
  // Only a newly added button gets a picture; one found by its caption keeps what it has. A faceId
  // of -1 means no picture.
  if (added && faceId >= 0) {
    try {
      FaceBitmap bitmap;
      if (LoadFaceBitmap(faceId, bitmap))
        CmdBarDispatch::SetPicture(button, std::make_shared<FacePicture>(bitmap));
    } catch (...) {
      // The button shows its caption only.
    }
  }
  return button;
}

bool CurrentSlideHasQuizOrSurvey() {
  if (!g_controller) return false;
  try {
    long slide = g_controller->GetSelectedSlideIndex();
    // Slides count from 1, so a smaller index means that no single slide can be asked about.
    if (slide < 1) return false;
    return g_controller->SlideHasQuizzes(slide) || g_controller->SlideHasSurveys(slide);
  } catch (...) {
    return false;
  }
}

// Runs on each tick. A refused SetEnabled is dropped, since the next tick tries again with a fresh
// answer.
void ButtonStateTimerProc() {
  ModuleScope scope;
  bool answer = CurrentSlideHasQuizOrSurvey();
  if (!g_editSlot) return;
  try {
    CmdBarDispatch::SetEnabled(g_editSlot, answer);
  } catch (...) {}
}

// Expects no running timer, because g_timer is overwritten without killing an earlier one. Without
// a visible Edit button there is nothing to update and no timer is started.
void StartButtonTimer() {
  try {
    if (g_editSlot && CmdBarDispatch::GetVisible(g_editSlot) != 0)
      g_timer = ui::SetFreeTimer(500, ButtonStateTimerProc);
  } catch (const com::ComError&) {}
}

void StopButtonTimer() {
  if (!g_timer) return;
  ui::KillFreeTimer(g_timer);
  // Cleared so that a repeated stop does nothing, for instance when Disconnect follows a stop made
  // by a narration command.
  g_timer = 0;
}

// ---- application object ----

CZRAddin::CZRAddin() : DWinApp(kAppName) {
  SetInstance(&CoreModule());
  captionIconId = kIconId;
}

// Also correct after Disconnect, when eventSink_ is already empty. The controller is released here
// and not in Disconnect, so TheController still answers between the two.
CZRAddin::~CZRAddin() {
  if (eventSink_) {
    eventSink_->Disconnect();
    SetSaveLockHandler(nullptr);
  }
  g_controller.reset();
  application_ = nullptr;
  connected_ = containmentReady_ = false;
  rememberedFullName_.clear();
}

bool CZRAddin::InitInstance() {
  bool ok = DWinApp::InitInstance();
  containmentReady_ = true;
  return ok;
}

int CZRAddin::ExitInstance() {
  int r = DWinApp::ExitInstance();
  containmentReady_ = false;
  return r;
}

int CZRAddin::Connect(com::Dispatch* application) {
  if (connected_) return 0;
  // Set before the work starts: if a later step throws, Disconnect can still undo what was done,
  // as it returns at once for an unconnected object.
  connected_ = true;
  application_ = application;
  DispatchPtr app;
  if (application) {
    try {
      // An object not owned by a shared_ptr throws here. The controller is then made with an empty
      // application.
      app = application->shared_from_this();
    } catch (const std::bad_weak_ptr&) {}
  }
  g_controller = std::make_unique<PPTController>(app);
  g_supportCaption = ReadSupportCaption();
  // A configuration that fails to load costs a message and the Java probe, but start-up goes on
  // and the menu is still built.
  if (TheConfiguration().Load())
    RunJavaProbe(TheConfiguration().installPath);
  else
    ShowCoreMessage(LoadCoreString(kStringConfigError), ui::kMbOk | ui::kMbIconHand);
  BuildAddinMenu();
  // The core's own saves count on its own lock.
  SetSaveLockHandler(&Addin_LockSaveEvents);
  // Without PowerPoint's save events a Save As would leave the assets
  // folder behind: a start-up that cannot advise them has failed.
  com::HRESULT events = com::S_OK;
  if (g_controller->GetApplication()) {
    eventSink_ = std::make_shared<AddinEventSink>(this);
    events = eventSink_->Connect(application_);
  }
  containmentReady_ = true;
  return events;
}

int CZRAddin::Disconnect() {
  if (!connected_) return 0;
  connected_ = false;
  // The sink goes first, so that no save event arrives while the rest is being taken down.
  if (eventSink_) eventSink_->Disconnect();
  eventSink_.reset();
  SetSaveLockHandler(nullptr);
  // Stopped before g_editSlot is released, as each tick works on that button.
  StopButtonTimer();
  CommandButtonTable& table = TheCommandButtonTable();
  // Each handler is unadvised while the table still owns it. The controls stay in the menu; a
  // later connection finds them by caption.
  for (size_t i = 0; i < table.Count(); ++i)
    if (table.At(i).handler) table.At(i).handler->UnsinkEvents();
  // The next connection adds its own entries: none is left to be
  // unadvised twice.
  table.Clear();
  g_editSlot.reset();
  containmentReady_ = false;
  return 0;
}

bool CZRAddin::EventsAdvised() const { return eventSink_ && eventSink_->IsConnected(); }

bool CZRAddin::IsControllersPresentation(const DispatchPtr& presentation) const {
  if (!g_controller || !g_controller->GetApplication() || !presentation) return false;
  // The application hands out one object per presentation.
  return g_controller->GetPresentation() == presentation;
}

void CZRAddin::OnPresentationBeforeSave(const DispatchPtr& presentation, bool) {
  ModuleScope scope;
  // A save that never reaches its second event leaves its marks behind. Clearing both here keeps
  // them from affecting this save.
  rememberedFullName_.clear();
  saveSkipped_ = false;
  if (g_saveLock > 0) {
    saveSkipped_ = true;
    return;
  }
  try {
    if (IsControllersPresentation(presentation))
      rememberedFullName_ = g_controller->GetPresentationFullPath();
  } catch (...) {
    // PowerPoint's save goes on; nothing follows it.
    rememberedFullName_.clear();
  }
}

void CZRAddin::OnPresentationSave(const DispatchPtr& presentation) {
  ModuleScope scope;
  // Used up by one save. The decision made before the save counts, even if the lock was released
  // in between.
  if (saveSkipped_) {
    saveSkipped_ = false;
    return;
  }
  // Covers a lock taken between the two events, which saveSkipped_ cannot know about.
  if (g_saveLock > 0) return;
  if (!g_controller || !g_controller->GetApplication()) return;
  std::u16string oldFullPath = rememberedFullName_;
  // Taken out before the copying starts, so a failure there cannot leave an old path for the next
  // save.
  rememberedFullName_.clear();
  try {
    if (IsControllersPresentation(presentation)) g_controller->CarryAssetsAfterSave(oldFullPath);
  } catch (...) {
    // A failed copy leaves the saved presentation as it is.
  }
}

void CZRAddin::BuildAddinMenu() {
  if (!g_controller || !g_controller->GetApplication()) return;
  try {
    DispatchPtr bar = FindMenuBar(PptDispatch::GetObject2007(g_controller->GetApplication()));
    if (!bar) return;
    DispatchPtr popup =
        FindOrAddPopup(CmdBarDispatch::GetBarControls(bar), 10, u"&Vandrelite", u"Sli&de Show");
    DispatchPtr controls = CmdBarDispatch::GetPopupControls(popup);
    for (const CommandRow& row : kCommandRows) {
      DispatchPtr button = FindOrAddButton(controls, 1, CommandCaption(row), row.faceId, u"");
      if (row.beginsGroup) CmdBarDispatch::SetBeginGroup(button, true);
      // Copied into the lambda by value, because the click comes long after the loop has ended.
      int number = row.number;
      auto handler = std::make_shared<CButtonHandler>([number] { RunCommand(number); });
      handler->SinkEvents(button);
      // The table keeps the handler so that Disconnect can find and unadvise it.
      TheCommandButtonTable().Add(button, handler, number);
      if (number == kEditCommand) g_editSlot = button;
    }
    // Edit starts disabled; the first tick, 500 ms later, decides by the selected slide.
    if (g_editSlot) CmdBarDispatch::SetEnabled(g_editSlot, false);
  } catch (const com::ComError&) {
    // PowerPoint refused a call: the menu stays as far as it got.
    return;
  }
  // Not reached after a refused call: the buttons made so far work, but no timer runs.
  StartButtonTimer();
}

CZRAddin* TheAddin() { return g_addin; }
PPTController* TheController() { return g_controller.get(); }
CommandButtonTable& TheCommandButtonTable() {
  static CommandButtonTable table;
  return table;
}
DispatchPtr EditSlot() { return g_editSlot; }
int ButtonTimerId() { return g_timer; }
int SaveLockCount() { return g_saveLock; }
const std::u16string& SupportCaption() { return g_supportCaption; }

}  // namespace core

// ---- exports ----

#define CORE_EXPORT __attribute__((visibility("default")))

// The result of the connection: 0 once the core runs. After a failure the
// half-made application object is gone again, so that a later call starts
// afresh instead of finding an object that never connected.
extern "C" CORE_EXPORT int AddinLauncherInit(platform::com::Dispatch* application) {
  core::ModuleScope scope;
  if (core::g_addin) return 0;
  // Remains the answer when the constructor or Connect throws, so the clean-up below also runs for
  // exceptions.
  int result = int(platform::com::E_FAIL);
  try {
    core::g_addin = new core::CZRAddin();
    result = core::g_addin->Connect(application);
  } catch (...) {}
  if (result != 0 && core::g_addin) {
    try {
      core::g_addin->Disconnect();
    } catch (...) {}
    delete core::g_addin;
    core::g_addin = nullptr;
  }
  return result;
}

extern "C" CORE_EXPORT int AddinLauncherShutdown() {
  core::ModuleScope scope;
  try {
    if (!core::g_addin) return 0;
    core::g_addin->Disconnect();
    delete core::g_addin;
    core::g_addin = nullptr;
  } catch (...) {}
  return 0;
}

extern "C" CORE_EXPORT void StartPublishOptions() {
  core::ModuleScope scope;
  try {
    core::OpenOptionsDialog(3);
  } catch (...) {}
}

extern "C" CORE_EXPORT void StartSOEdit() {
  core::ModuleScope scope;
  try {
    // Without a controller the call ends quietly; the command itself would show an error box about
    // the missing connection.
    if (core::TheController()) core::RunCommand(core::kEditCommand);
  } catch (...) {}
}

extern "C" CORE_EXPORT void Addin_LockSaveEvents(int lock) {
  // Locks nest: two locks and one unlock leave 1, so saves are still skipped. A surplus unlock
  // stays at 0 and cannot cancel a later lock.
  if (lock)
    ++core::g_saveLock;
  else if (core::g_saveLock > 0)
    --core::g_saveLock;
}
