/*
 * Takes add-ins through load, connection and shutdown, and turns each scripted action into calls
 * on one shared application object. Load fills addIns_, and Connect and Shutdown walk that list.
 * Run works on the application's active presentation, current slide and selection, which one
 * action leaves behind for the next, so a shape can be selected only once a presentation is active
 * and a slide is shown. Outcomes go to the output stream, and a failed action also returns false.
 * ReportingDriver handles the dialogs and counts error boxes; Run compares that count before and
 * after a click to see whether the command showed an error.
 */
#include "loader/host/Host.h"

#include <set>
#include <sstream>

#include "platform/base/AsciiCase.h"
#include "platform/fs/Fs.h"
#include "powerpoint/CommandBars.h"
#include "powerpoint/EditControls.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "shared/MessageBoxLayout.h"
#include "shared/PublishReport.h"
#include "shared/Settings.h"
#include "shared/XMessageBox.h"

namespace loader::host {

namespace com = platform::com;
namespace ppt = platform::powerpoint;
namespace reg = platform::registry;
namespace ui = platform::ui;

namespace {

// Must stay the same text as kAddInsKey in loader/Registration.h, because the add-in's entry is
// written under that key and looked up under this one.
constexpr char16_t kAddInsKey[] = u"Software\\Microsoft\\Office\\PowerPoint\\Addins";
// Load behaviour: loaded and connected at start-up.
constexpr uint32_t kLoadAtStartup = 3;

std::string U8(const std::u16string& s) { return ui::ToUtf8(s); }

// A shape's 1-based number written in digits, 0 for anything else.
size_t ShapeNumber(const std::u16string& text) {
  // Nine digits at most keep the sum below 1,000,000,000, so it cannot overflow even a 32-bit
  // size_t. Longer text counts as no number.
  if (text.empty() || text.size() > 9) return 0;
  size_t n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    // For "12" n goes 0, 1, 12. The text "0" also ends as 0, which is the value for "no number",
    // as shapes count from 1.
    n = n * 10 + size_t(c - u'0');
  }
  return n;
}

// True for the menu path of a command that publishes ("Publish..." and
// "Publish to Server..." as the last caption, "&" marks and case aside).
bool IsPublishCommand(const std::u16string& path) {
  // Takes what follows the last "/", or the whole path when it has none: "Vandrelite/&Publish..."
  // gives "&Publish...", which becomes "publish..." once the mark is erased and the case lowered.
  std::u16string last = path.substr(path.rfind(u'/') == std::u16string::npos ? 0 : path.rfind(u'/') + 1);
  std::erase(last, u'&');
  const std::string caption = platform::base::AsciiLower(U8(last));
  return caption == "publish..." || caption == "publish to server...";
}

}  // namespace

// ---- ReportingDriver

ReportingDriver::ReportingDriver(std::ostream& out) : out_(out), answers_(&out) {}

// The line is written before answers_ gets the dialog, because answers_ was given the same stream
// and whatever it writes there should follow the line.
void ReportingDriver::DialogOpened(ui::Dialog& d) {
  out_ << "shown: " << U8(d.Text());
  if (ui::Control* text = d.FindDeep(ui::kMessageBoxTextId))
    out_ << ": " << U8(text->Text());
  else if (ui::Control* suiteText = d.Name() == u"XMessageBox" ? d.FindDeep(kIdXmbText) : nullptr)
    out_ << ": " << U8(suiteText->Text());
  else if (!d.Name().empty())
    out_ << " (" << U8(d.Name()) << ")";
  out_ << "\n";
  answers_.DialogOpened(d);
}

// Error boxes are counted on closing rather than on opening, since the icon is not set earlier.
// The count only grows; Run takes its value before a command and looks for a rise afterwards.
void ReportingDriver::DialogClosed(ui::Dialog& d, intptr_t result) {
  // The box has its icon once it has been laid out.
  auto* icon = d.Get<ui::StaticControl>(kIdXmbIcon);
  if (d.Name() == u"XMessageBox" && icon && icon->icon == int(kIconHand)) {
    ++errorBoxes_;
    ui::Control* text = d.FindDeep(kIdXmbText);
    // A box without the text control still leaves a reason to print: its caption.
    lastError_ = text ? text->Text() : d.Text();
  }
  answers_.DialogClosed(d, result);
}
ui::UiStep ReportingDriver::NextStep(ui::Dialog& d) { return answers_.NextStep(d); }
ui::PickerAnswer ReportingDriver::AnswerFilePicker(const ui::FilePickerRequest& r) {
  return answers_.AnswerFilePicker(r);
}
ui::PickerAnswer ReportingDriver::AnswerFolderPicker(const ui::FolderPickerRequest& r) {
  return answers_.AnswerFolderPicker(r);
}
int ReportingDriver::ChooseMenuItem(const ui::PopupMenu& menu) { return answers_.ChooseMenuItem(menu); }

// ---- AddInHost

AddInHost::AddInHost(std::ostream& out) : out_(out), app_(ppt::TheApplication()) {
  ppt::RegisterApplicationClass();
}

// Covers a host that goes out of scope without an explicit Shutdown; after one, this call returns
// at once.
AddInHost::~AddInHost() { Shutdown(); }

// Names are compared in lower case, so an add-in listed by both hives in different case is still
// found once, spelled as the first hive has it.
std::vector<std::u16string> AddInHost::StartupAddIns() {
  std::vector<std::u16string> found;
  std::set<std::u16string> seen;
  for (reg::Hive hive : {reg::Hive::CurrentUser, reg::Hive::LocalMachine}) {
    for (const std::u16string& name : reg::SubkeyNames(hive, kAddInsKey)) {
      if (seen.count(platform::base::AsciiLower(name))) continue;
      std::optional<reg::Value> v =
          reg::ReadValue(hive, std::u16string(kAddInsKey) + u"\\" + name, u"LoadBehavior");
      // The first hive that lists an add-in decides about it.
      seen.insert(platform::base::AsciiLower(name));
      // The name is already in seen here, whatever its value. A user's entry with load behaviour 2
      // therefore keeps out a machine entry with 3, and a missing or non-DWORD value does the
      // same.
      if (v && v->type == reg::ValueType::Dword && v->number == kLoadAtStartup) found.push_back(name);
    }
  }
  return found;
}

int AddInHost::LoadStartupAddIns() {
  int loaded = 0;
  // A failed add-in adds 0 and the loop goes on, so one that cannot be created does not keep the
  // others from loading.
  for (const std::u16string& progId : StartupAddIns()) loaded += Load(progId) ? 1 : 0;
  return loaded;
}

// Creates the object and lists it, without connecting it; Connect reaches only the add-ins listed
// by the time it is called.
bool AddInHost::Load(const std::u16string& progId) {
  com::DispatchPtr object;
  com::ErrorInfo error;
  com::HRESULT hr = com::CreateObject(progId, object, &error);
  if (com::Failed(hr)) {
    out_ << "add-in " << U8(progId) << ": not loaded (" << com::HResultText(hr)
         << "): " << U8(error.description) << "\n";
    return false;
  }
  // This pointer does not own the object. It stays valid because the same Loaded entry holds the
  // owning reference, so the two must be kept and dropped together.
  auto* addIn = dynamic_cast<com::AddIn*>(object.get());
  if (!addIn) {
    out_ << "add-in " << U8(progId) << ": not loaded: the object is not an add-in\n";
    return false;
  }
  out_ << "add-in " << U8(progId) << ": loaded\n";
  addIns_.push_back({progId, std::move(object), addIn});
  return true;
}

void AddInHost::Report(const std::u16string& progId, const char* call, com::HRESULT hr) {
  out_ << "add-in " << U8(progId) << ": " << call << " " << com::HResultText(hr) << "\n";
}

// A failing result is written but does not remove the add-in from the list, so it still gets the
// later calls.
void AddInHost::Connect(int32_t mode) {
  for (Loaded& a : addIns_) {
    com::Args custom;
    com::HRESULT hr = a.addIn->OnConnection(app_, mode, a.object, custom);
    Report(a.progId, ("connection in mode " + std::to_string(mode)).c_str(), hr);
  }
  if (mode != com::kConnectStartup) return;
  // A second pass, so that every add-in has been connected before the first one hears that
  // start-up is complete.
  for (Loaded& a : addIns_) {
    com::Args custom;
    Report(a.progId, "start-up complete", a.addIn->OnStartupComplete(custom));
  }
}

void AddInHost::Shutdown() {
  if (shutDown_) return;
  // Set before the add-ins are called, so that a Shutdown reached again from within one of those
  // calls returns at once.
  shutDown_ = true;
  for (Loaded& a : addIns_) {
    com::Args custom;
    Report(a.progId, "begin shutdown", a.addIn->OnBeginShutdown(custom));
  }
  // Begins only after every add-in has been told that shutdown begins. The objects are released
  // after this loop, when none has a call left to come.
  for (Loaded& a : addIns_) {
    com::Args custom;
    Report(a.progId, "disconnection", a.addIn->OnDisconnection(com::kDisconnectHostShutdown, custom));
  }
  addIns_.clear();
}

// Gives the active presentation or null. The verb starts the failure line, so a caller that gets
// null returns without writing anything more.
std::shared_ptr<ppt::Presentation> AddInHost::Active(const char* verb) {
  std::shared_ptr<ppt::Presentation> p = app_->ActivePresentation();
  if (!p) out_ << verb << ": failed: no presentation is open\n";
  return p;
}

// Calls the member by name, as an automation client would, so a failure comes back as an HRESULT
// with a description and is written under the verb.
bool AddInHost::CallPresentation(const char* verb, const std::u16string& member, com::Args args) {
  std::shared_ptr<ppt::Presentation> p = Active(verb);
  if (!p) return false;
  com::ErrorInfo error;
  com::HRESULT hr = com::InvokeName(p, member, com::CallKind::Method, std::move(args), nullptr, &error);
  if (com::Failed(hr)) {
    out_ << verb << ": failed (" << com::HResultText(hr) << "): " << U8(error.description) << "\n";
    return false;
  }
  out_ << verb << ": done\n";
  return true;
}

// Each case writes its own outcome and returns. Slide numbers kept in currentSlide are 1-based,
// with 0 for no slide shown.
bool AddInHost::Run(const Action& action) {
  using Kind = Action::Kind;
  switch (action.kind) {
    case Kind::kOpen:
    case Kind::kOpenReadOnly:
      try {
        std::shared_ptr<ppt::Presentation> p =
            app_->Open(action.text, action.kind == Kind::kOpenReadOnly, true);
        app_->Activate(p.get());
        // A presentation without slides gets 0, which SelectShape refuses; otherwise the first
        // slide is shown. The old selection is dropped because it belonged to another slide.
        app_->currentSlide = p->Slides().empty() ? 0 : 1;
        app_->selectedShapes.clear();
        out_ << "open: " << U8(p->Name()) << ", " << p->Slides().size() << " slides\n";
        return true;
      } catch (const com::ComError& e) {
        out_ << "open: failed (" << com::HResultText(e.Code()) << "): " << U8(e.Description()) << "\n";
        return false;
      }
    case Kind::kSlide: {
      std::shared_ptr<ppt::Presentation> p = Active("slide");
      if (!p) return false;
      // The script parser lets 0 through, so the lower bound is tested here. The test against 1
      // also comes before the cast to size_t, which would turn a negative number into a huge one.
      if (action.number < 1 || size_t(action.number) > p->Slides().size()) {
        out_ << "slide: failed: no slide " << action.number << " (of " << p->Slides().size() << ")\n";
        return false;
      }
      app_->currentSlide = int32_t(action.number);
      app_->selectedShapes.clear();
      out_ << "slide: " << action.number << "\n";
      return true;
    }
    case Kind::kShape:
      return SelectShape("shape", action.text) != nullptr;
    case Kind::kDoubleClick: {
      std::shared_ptr<ppt::Shape> chosen = SelectShape("dblclick", action.text);
      if (!chosen) return false;
      auto* reporting = dynamic_cast<ReportingDriver*>(&ui::CurrentDriver());
      // Taken after the shape is selected, so only boxes that close during the double-click count.
      // With a driver of another type the check is left out.
      const int errorsBefore = reporting ? reporting->ErrorBoxes() : 0;
      com::HRESULT hr = ppt::DoubleClickShape(*chosen);
      if (com::Failed(hr)) {
        out_ << "dblclick: failed (" << com::HResultText(hr) << "): " << U8(chosen->Name()) << "\n";
        return false;
      }
      out_ << "dblclick: " << U8(chosen->Name()) << (hr == com::S_FALSE ? " (no control: no verb)" : "")
           << "\n";
      // As with a click: a verb whose command shows an error has failed.
      if (reporting && reporting->ErrorBoxes() > errorsBefore) {
        out_ << "dblclick: failed: the command showed an error: " << U8(reporting->LastError()) << "\n";
        return false;
      }
      return true;
    }
    case Kind::kSave:
      return CallPresentation("save", u"Save", {});
    case Kind::kSaveAs:
      return CallPresentation("saveas", u"SaveAs", {com::Variant::Text(action.text)});
    case Kind::kWait:
      // The number is in milliseconds. Under the manual clock that QvHost switches on, time passes
      // here without real waiting.
      ui::AdvanceClock(action.number);
      out_ << "wait: " << action.number << " ms\n";
      return true;
    case Kind::kClose: {
      std::shared_ptr<ppt::Presentation> p = Active("close");
      if (!p) return false;
      // The name is written before Close, while the presentation is still open.
      out_ << "close: " << U8(p->Name()) << "\n";
      app_->Close(p.get());
      return true;
    }
    case Kind::kQuit:
      out_ << "quit\n";
      return true;
    case Kind::kClick: {
      // Clears the report of an earlier publish; otherwise a click that publishes nothing would be
      // reported with the previous course.
      ResetLastPublishReport();
      auto* reporting = dynamic_cast<ReportingDriver*>(&ui::CurrentDriver());
      const int errorsBefore = reporting ? reporting->ErrorBoxes() : 0;
      ppt::ClickResult r = ppt::ClickMenuPath(*app_->GetCommandBars(), action.text);
      if (r != ppt::ClickResult::kClicked) {
        out_ << "click: failed: " << ppt::ClickResultText(r) << ": " << U8(action.text) << "\n";
        return false;
      }
      out_ << "click: " << U8(action.text) << "\n";
      // The publish outcome is written first, then the error box test can still turn a success
      // into a failure, so both reasons may appear for one click.
      bool ok = ReportPublish(action.text);
      if (reporting && reporting->ErrorBoxes() > errorsBefore) {
        out_ << "click: failed: the command showed an error: " << U8(reporting->LastError()) << "\n";
        ok = false;
      }
      return ok;
    }
    case Kind::kMenu: {
      std::istringstream lines(ppt::MenuText(*app_->GetCommandBars()));
      for (std::string line; std::getline(lines, line);) out_ << "menu: " << line << "\n";
      return true;
    }
    case Kind::kNew: {
      std::shared_ptr<ppt::Presentation> p = app_->Add(true);
      app_->Activate(p.get());
      // The new presentation has no slides, so none is shown.
      app_->currentSlide = 0;
      app_->selectedShapes.clear();
      out_ << "new: " << U8(p->Name()) << "\n";
      return true;
    }
    case Kind::kChange: {
      std::shared_ptr<ppt::Presentation> p = Active("change");
      if (!p) return false;
      p->saved = false;
      out_ << "change: " << U8(p->Name()) << "\n";
      return true;
    }
    case Kind::kCall:
      return CallCoreExport(action.text);
  }
  // Reached only with a kind outside the enumeration, as every listed kind returns above.
  return false;
}

// Finds the shape, then selects it through its own Select method. Each failure is written here, so
// callers only pass on the null.
std::shared_ptr<ppt::Shape> AddInHost::SelectShape(const char* verb, const std::u16string& text) {
  std::shared_ptr<ppt::Presentation> p = Active(verb);
  if (!p) return nullptr;
  if (app_->currentSlide < 1 || size_t(app_->currentSlide) > p->Slides().size()) {
    out_ << verb << ": failed: no slide is shown\n";
    return nullptr;
  }
  const auto& shapes = p->Slides()[size_t(app_->currentSlide - 1)]->Shapes();
  std::shared_ptr<ppt::Shape> chosen;
  // The first shape with the name wins when several share it.
  for (const auto& s : shapes)
    if (!chosen && s->Name() == text) chosen = s;
  size_t n = ShapeNumber(text);
  // The number is tried only when no name matched: with a shape named "2" in first place, the text
  // "2" picks that one and not the second shape. Shape n is at index n - 1.
  if (!chosen && n >= 1 && n <= shapes.size()) chosen = shapes[n - 1];
  if (!chosen) {
    out_ << verb << ": failed: no shape " << U8(text) << " on slide " << app_->currentSlide << "\n";
    return nullptr;
  }
  com::ErrorInfo error;
  com::HRESULT hr = com::InvokeName(chosen, u"Select", com::CallKind::Method, {}, nullptr, &error);
  if (com::Failed(hr)) {
    out_ << verb << ": failed (" << com::HResultText(hr) << "): " << U8(error.description) << "\n";
    return nullptr;
  }
  // Only the shape action reports the selection; a double-click writes its own line after the verb
  // has run.
  if (std::string(verb) == "shape") out_ << "shape: " << U8(chosen->Name()) << "\n";
  return chosen;
}

// Reads the report that Run cleared before the click, so anything in it stems from this click. End
// kNone is normal for commands that do not publish.
bool AddInHost::ReportPublish(const std::u16string& path) {
  const PublishReport r = LastPublishReport();
  switch (r.end) {
    case PublishReport::End::kNone:
      if (!IsPublishCommand(path)) return true;
      // The command stopped before the Publish dialog, with the reason in
      // the boxes shown above.
      out_ << "publish: failed: nothing was published (the messages shown above tell why)\n";
      return false;
    case PublishReport::End::kCancelled:
      out_ << "publish: cancelled\n";
      return false;
    case PublishReport::End::kFailed:
      out_ << "publish: failed: " << U8(r.failure) << "\n";
      return false;
    case PublishReport::End::kPublished:
      break;
  }
  out_ << "publish: done: the course is in " << U8(r.courseFolder) << "\n";
  const std::u16string start = r.courseFolder + u"/start.html";
  // The start page tells the two forms of output apart: with start.html present the course lies
  // open in the folder, without it the course is taken to be a ZIP archive.
  if (platform::fs::IsFile(U8(start)))
    out_ << "publish: start page " << U8(start) << "\n"
         << "publish: open it in a browser: xdg-open " << U8(start) << "\n";
  else
    out_ << "publish: the course was saved as a ZIP archive in that folder\n";
  if (r.conversionErrors > 0) {
    // Stays set for the host's lifetime, so one such publish among many is enough for exit status
    // 3, provided no action failed. The action itself still counts as successful.
    publishedWithErrors_ = true;
    out_ << "publish: the conversion reported " << r.conversionErrors
         << (r.conversionErrors == 1 ? " error" : " errors") << "; the course is written, parts may be missing:\n";
    for (const std::u16string& reason : r.reasons) out_ << "publish:   " << U8(reason) << "\n";
    if (!r.logFile.empty()) out_ << "publish: the whole log: " << U8(r.logFile) << "\n";
  }
  return true;
}

bool AddInHost::CallCoreExport(const std::u16string& name) {
  // Only the core's exports without arguments that the libraries call back.
  if (name != u"StartPublishOptions" && name != u"StartSOEdit") {
    out_ << "call: failed: not an export the host may call: " << U8(name) << "\n";
    return false;
  }
  // The cast fixes the type as a function without arguments or result, and nothing checks it
  // against the library. A name may join the list above only if its export has exactly that form.
  auto function = reinterpret_cast<void (*)()>(GetBinProcAddress(u"QvHub.so", U8(name)));
  if (!function) {
    out_ << "call: failed: the core or " << U8(name) << " is missing\n";
    return false;
  }
  out_ << "call: " << U8(name) << "\n";
  function();
  return true;
}

bool AddInHost::RunAll(const std::vector<Action>& actions) {
  bool ok = true;
  for (const Action& a : actions) {
    // Run stands first so that it is called even after a failure; with the operands swapped, the
    // first failed action would skip all the later ones.
    ok = Run(a) && ok;
    if (a.kind == Action::Kind::kQuit) break;
  }
  return ok;
}

}  // namespace loader::host
