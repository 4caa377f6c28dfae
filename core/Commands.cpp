/*
 * Carries out a menu command by its number. ExecuteCommand passes the number to Dispatch and turns
 * the COM and standard errors that escape it into message boxes. Commands that work on slides
 * first check for an open presentation, slides and, where needed, a saved file, telling the user
 * what is missing. They then call a function looked up by name in a separate library, while other
 * commands open a dialog or a web page. The PowerPoint connection and the settings come from the
 * shared TheController and TheConfiguration.
 */
#include "core/Commands.h"

#include <exception>

#include "core/Addin.h"
#include "core/Configuration.h"
#include "core/Dialogs.h"
#include "core/PreferencesDlg.h"
#include "core/Publish.h"
#include "core/Resources.h"
#include "core/SavePrompt.h"
#include "core/ServerFunctions.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "shared/AppHelpers.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace core {

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

using NoArgumentExport = int (*)();
// The media imports return nothing.
using NoResultExport = void (*)();
using CourseBuilderExport = void (*)(const void*, const void*, int);
using CoursePropertiesExport = int (*)(int, int);
// The interaction library's commands return nothing.
using FolderAndTextExport = void (*)(const void*, const void*, int);
using FolderExport = void (*)(const void*, int);

PPTController& Controller() {
  PPTController* c = TheController();
  // Throwing spares the helpers a null test; ExecuteCommand shows this text to the user.
  if (!c) throw com::ComError(com::E_FAIL, u"The add-in is not connected to PowerPoint.");
  return *c;
}

long PresentationCount() {
  com::DispatchPtr list = Controller().GetPresentations();
  // No list, or an answer that is not a number, counts as zero open presentations.
  return list ? com::GetId(list, 11).ToLong().value_or(0) : 0;
}

// The export of a library that may be missing without a word.
void* QuietExport(const char16_t* library, const char* name) { return GetBinProcAddress(library, name); }

}  // namespace

// Shows the message itself, so a caller only has to return on false.
bool CheckPresentationOpen() {
  if (PresentationCount() > 0) return true;
  ShowInfoMessage(kStringNoPresentation);
  return false;
}

bool CheckHasSlides() {
  if (Controller().GetSlideCount() > 0) return true;
  ShowInfoMessage(kStringNoSlides);
  return false;
}

// ---- narration ----

bool Narration::CallExport(const char* name) {
  // Loading the library separately tells two cases apart: a missing library is reported, a missing
  // function only gives false.
  void* library = LoadBinLibrary(u"QvVoice.dll");
  if (!library) {
    ShowErrorMessage(kStringFilesMissing);
    return false;
  }
  // The cast is unchecked: every name passed in must belong to a function without arguments that
  // returns an int.
  auto function = reinterpret_cast<NoArgumentExport>(GetBinProcAddress(u"QvVoice.dll", name));
  if (!function) return false;
  // Non-zero counts as success and makes RunNarration refresh the window.
  return function() != 0;
}

bool Narration::Run(int kind) {
  if (!CheckPresentationOpen()) return false;
  // Asked before the save prompt, so the user is not told to save a presentation that is refused
  // anyway.
  if (Controller().IsReadOnly()) {
    ShowInfoMessage(kStringReadOnly);
    return false;
  }
  if (!CheckHasSlides()) return false;
  if (!EnsureSavedAndUnchanged()) return false;
  static const char* const kExports[] = {"RecordNarration", "EditNarration", "SetNarrationTimings"};
  // Must stay ahead of the lookup, as kind is the index into kExports: 0 records, 1 edits, 2 sets
  // timings.
  if (kind < 0 || kind > 2) return false;
  return CallExport(kExports[kind]);
}

// ---- interactions ----

std::u16string SmartObjectsFolder() { return TheConfiguration().installPath + u"/SmartObjects"; }

// Repeats the presentation check of RunInteraction and adds the one for slides. A kind not listed
// does nothing.
void SmartObjects::Launch(unsigned kind) {
  if (!CheckPresentationOpen() || !CheckHasSlides()) return;
  switch (kind) {
    case 6:
      LaunchFlashMovie();
      break;
    case 7:
      LaunchEdit();
      break;
    case 1:
      LaunchInsert();
      break;
  }
}

void SmartObjects::LaunchInsert() {
  PPTController& c = Controller();
  long slide = c.GetSelectedSlideIndex();
  if (slide < 1) {
    ShowInfoMessage(kStringSelectSlide);
    return;
  }
  // A slide that already holds an interaction gets no second one this way.
  if (c.SlideHasSmartObjects(slide)) {
    ShowInfoMessage(kStringHasInteraction);
    return;
  }
  if (!LoadBinLibrary(u"QvInteract.dll")) {
    ShowErrorMessage(kStringFilesMissing);
    return;
  }
  auto insert = reinterpret_cast<FolderAndTextExport>(QuietExport(u"QvInteract.dll", "InsertSmartObjects"));
  if (!insert) return;
  // The export takes bare pointers, so both strings are named locals that live until the call
  // returns.
  const std::u16string folder = SmartObjectsFolder();
  const std::u16string builder = u"quizzes\\Quiz Builder.swf";
  insert(folder.c_str(), builder.c_str(), 1);
}

// Unlike LaunchInsert, this asks neither for a selected slide nor for one without an interaction.
void SmartObjects::LaunchFlashMovie() {
  if (!LoadBinLibrary(u"QvInteract.dll")) {
    ShowErrorMessage(kStringFilesMissing);
    return;
  }
  auto insert = reinterpret_cast<FolderExport>(QuietExport(u"QvInteract.dll", "InsertFlashMovie"));
  if (!insert) return;
  const std::u16string folder = SmartObjectsFolder();
  insert(folder.c_str(), 1);
}

void SmartObjects::LaunchEdit() {
  PPTController& c = Controller();
  std::u16string reference;
  try {
    com::DispatchPtr shape = c.GetSelectedShape();
    // A selected interaction wins. Otherwise the one at index 0 on the selected slide is taken and
    // selected: with a text box selected on slide 4, that is slide 4's entry 0.
    if (!shape || !c.IsSmartObjectShape(shape)) {
      long slide = c.GetSelectedSlideIndex();
      shape = slide >= 1 ? c.GetSmartObjectShape(slide, 0) : nullptr;
      if (!shape) {
        ShowInfoMessage(kStringSelectInteraction);
        return;
      }
      c.SelectShape(shape);
    }
    reference = c.GetSmartObjectEditRef(shape);
  } catch (const com::ComError&) {
    // A COM error while looking for the shape is treated like having none selected, so the user
    // gets a hint instead of an error text.
    ShowInfoMessage(kStringSelectInteraction);
    return;
  }
  if (!LoadBinLibrary(u"QvInteract.dll")) {
    ShowErrorMessage(kStringFilesMissing);
    return;
  }
  auto edit = reinterpret_cast<FolderAndTextExport>(QuietExport(u"QvInteract.dll", "EditSmartObjects"));
  if (!edit) return;
  const std::u16string folder = SmartObjectsFolder();
  edit(folder.c_str(), reference.c_str(), 1);
}

// ---- options and the window ----

void OpenOptionsDialog(int tab) {
  PreferencesDlg dialog;
  // With -1 the dialog chooses its own first tab.
  if (tab != -1) dialog.SetInitialTab(tab);
  dialog.DoModal();
  // Done however the dialog was closed, as DoModal's result is not looked at. LoginToServer
  // depends on it to see the new account.
  TheConfiguration().Reload();
}

void RefreshPowerPointWindow() {
  ui::Window* window = ui::ActiveWindow();
  if (!window) return;
  if (window->IsMaximized()) {
    // A maximized window is made to redraw by switching its style to minimized and back. The
    // second line reads the style again, so it builds on the first change.
    window->SetStyle((window->Style() & ~platform::ui::kWsMaximize) | platform::ui::kWsMinimize);
    window->SetStyle((window->Style() & ~platform::ui::kWsMinimize) | platform::ui::kWsMaximize);
    return;
  }
  ui::Rect full = window->WindowRect();
  ui::Rect narrow = full;
  // Setting the same size again would change nothing, so the window becomes one pixel narrower
  // first: a right edge of 800 goes to 799 and back.
  narrow.right -= 1;
  window->SetWindowRect(narrow);
  window->SetWindowRect(full);
  window->RedrawFrame();
}

// ---- server login ----

namespace {

bool AccountComplete(const Configuration& c) {
  // The test for empty must come first, since s[0] is read next. A text starting with '@' counts
  // as not filled in.
  auto bad = [](const std::u16string& s) { return s.empty() || s[0] == u'@'; };
  return !bad(c.userName) && !bad(c.serverAddress);
}

}  // namespace

void LoginToServer() {
  Configuration& config = TheConfiguration();
  // With an empty path the folder name would begin at the root of the file system, so the step is
  // left out.
  if (!config.installPath.empty()) RecreateFolder(config.installPath + u"/Fenwright/temp");
  // A port of 0 stands for "not set" and becomes 80, the usual HTTP port.
  int port = config.serverPort == 0 ? 80 : config.serverPort;
  if (!AccountComplete(config)) {
    if (!AskQuestion(kStringAccount)) return;
    OpenOptionsDialog(6);
    if (!AccountComplete(config)) return;
    // The dialog may have changed the port as well, so the value worked out above is out of date.
    port = config.serverPort == 0 ? 80 : config.serverPort;
  }
  const HostCheck check = CheckServerHost(config.serverAddress, port, LoadCoreString(kStringHostCheckPath));
  // A cancelled check ends quietly; only a host that did not answer brings up the offer of help.
  if (check == HostCheck::kCancelled) return;
  if (check != HostCheck::kAnswered) {
    int answer = ShowCoreMessage(u"Unable to find Server on host '" + config.serverAddress + u"'. " +
                                     u"Click OK to visit our site for more help.",
                                 ui::kMbOkCancel | ui::kMbIconExclamation);
    if (answer == ui::kIdOk) OpenUrlInBrowser(config.lendingSite);
    return;
  }
  std::u16string productVersion = TheVersionInfo().GetProductVersion();
  // The part before the first comma becomes the number to compare with: "6,1,0,0" gives 6. Without
  // a comma the result is 0.
  size_t comma = productVersion.find(u',');
  std::string head = comma == std::u16string::npos ? "" : WideToUtf8(productVersion.substr(0, comma));
  double number = head.empty() ? 0 : std::strtod(head.c_str(), nullptr);
  const std::u16string server = MakeServerUrl(config.serverAddress, port);
  if (IsMajorVersionAtLeast(config.versionText, number)) {
    // AccountComplete has already looked at the user name, so the password is the new condition
    // here.
    if (config.userName.empty() || config.password.empty() || config.userName[0] == u'@') {
      ShowInfoMessage(kStringServerOnly);
      return;
    }
    OpenUrlInBrowser(server + u"/lms/login/");
  } else {
    OpenUrlInBrowser(server);
  }
}

// ---- the command table ----

namespace {

void RunCourseLibraryCall(int number) {
  if (!CheckPresentationOpen() || !CheckHasSlides()) return;
  switch (number) {
    case 3: {
      auto start = reinterpret_cast<CourseBuilderExport>(QuietExport(u"QvCourse.dll", "StartCourseBuilder"));
      // A missing library or function ends the command without a message, here and in the cases
      // below.
      if (!start) return;
      const std::u16string product = TheVersionInfo().GetProductName();
      const std::u16string install = TheConfiguration().installPath;
      start(product.c_str(), install.c_str(), 1);
      return;
    }
    case 4: {
      // Course properties and the audio import need a presentation that exists as a file; the
      // other two cases do not ask for it.
      if (!EnsureSavedToFile()) return;
      auto start =
          reinterpret_cast<CoursePropertiesExport>(QuietExport(u"QvCourse.dll", "StartCourseProperties"));
      if (start) start(1, 1);
      return;
    }
    case 15: {
      if (!EnsureSavedToFile()) return;
      auto start = reinterpret_cast<NoResultExport>(QuietExport(u"QvMedia.dll", "StartAudioImport"));
      if (start) start();
      return;
    }
    case 24: {
      auto start = reinterpret_cast<NoResultExport>(QuietExport(u"QvMedia.dll", "StartImageImport"));
      if (start) start();
      return;
    }
  }
}

void RunNarration(int kind) {
  // The timer's ticks query the selected slide, so they are held off while the narration library
  // works.
  StopButtonTimer();
  try {
    if (Narration().Run(kind)) RefreshPowerPointWindow();
  } catch (...) {
    // Restarted on the error path too, or the Edit button would stop following the selection. The
    // error then goes on to ExecuteCommand.
    StartButtonTimer();
    throw;
  }
  StartButtonTimer();
}

void RunInteraction(unsigned kind) {
  // A presentation must be open before the save check can look at it.
  if (!CheckPresentationOpen()) return;
  if (!EnsureSavedToFile()) return;
  SmartObjects().Launch(kind);
  // Launch returns nothing, so the window is refreshed even when it only showed a message.
  RefreshPowerPointWindow();
}

// The numbers are those of kCommandRows; an unknown one does nothing. Narration kinds 0, 1 and 2
// belong to 13, 14 and 16, because 15 is the audio import.
void Dispatch(int number) {
  switch (number) {
    case 0:
    case 1:
      Fenwright().Publish(number);
      return;
    case 3:
    case 4:
    case 15:
    case 24:
      RunCourseLibraryCall(number);
      return;
    case 5:
      ViewPresentation();
      return;
    case 13:
      RunNarration(0);
      return;
    case 14:
      RunNarration(1);
      return;
    case 16:
      RunNarration(2);
      return;
    case 17:
      RunInteraction(1);
      return;
    case 20:
      RunInteraction(7);
      return;
    case 23:
      RunInteraction(6);
      return;
    case 25:
      OpenOptionsDialog(-1);
      return;
    case 26:
      LoginToServer();
      return;
    case 28:
      OpenHelpTopicByIndex(0);
      return;
    case 29:
      ShowAbout();
      return;
  }
}

}  // namespace

void ExecuteCommand(int number) {
  try {
    Dispatch(number);
  } catch (const com::ComError& e) {
    // An empty description is replaced, so the box is never blank.
    ShowErrorText(e.Description().empty() ? u"PowerPoint reported an error." : e.Description());
  } catch (const std::exception& e) {
    // Exception texts are taken as UTF-8. Anything thrown that is neither a ComError nor a
    // std::exception passes through to the caller.
    ShowErrorText(Utf8ToWide(e.what()));
  }
}

}  // namespace core
