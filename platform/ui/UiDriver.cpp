/*
 * Supplies the actions that drive modal dialogs, pickers and popup menus, from a script, from
 * stored options or from defaults. Dialog::DoModal asks the current driver for a step, applies it
 * and reports back through StepDone until the dialog has ended. Both drivers fall back on
 * DefaultAnswers, which counts its answers by dialog address, so DialogClosed has to run to clear
 * that count. The process holds one driver in a slot that is filled on first use and swapped by
 * SetDriver.
 */
#include "platform/ui/UiDriver.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Window.h"

namespace platform::ui {

std::string ToUtf8(std::u16string_view s) { return codepage::Utf16ToUtf8(s); }

std::u16string FromUtf8(std::string_view s) { return codepage::Utf8ToUtf16(s); }

// --- DefaultAnswers ---

namespace {
// How far one wait for a running dialog moves a manual clock (ms).
constexpr int64_t kPacedWaitMs = 10;
}  // namespace

void DefaultAnswers::Report(const std::u16string& line) {
  lines_.push_back(line);
  if (out_) *out_ << ToUtf8(line) << '\n' << std::flush;
}

// The qualified call to Dialog::DefaultStep below skips any override, which tells a wait the
// dialog asks for itself from one that only the base rule gives.
UiStep DefaultAnswers::Next(Dialog& d, const std::u16string& reason) {
  UiStep step = d.DefaultStep();
  if (step.kind == UiStep::Kind::kWait) {  // the dialog runs by itself
    // Waits returned from this block are not counted, so a dialog may be waited for any number of
    // times without moving on to Escape.
    if (!IsManualClock()) return step;
    // Only a dialog that says so itself is waited for: the plain rule's wait
    // (a disabled default button while some timer is set) could last for ever.
    if (waitOnManualClock_ && d.Dialog::DefaultStep().kind != UiStep::Kind::kWait)
      return UiStep::WaitPaced(kPacedWaitMs);
  }
  // A new key starts at 0, so the first counted call sees n == 1. An unpaced wait on a manual
  // clock is counted too; without that, a dialog whose state never changes would be asked for
  // ever.
  int& n = attempts_[&d];
  ++n;
  std::u16string who = d.Describe() + u": ";
  if (n == 1) {
    if (step.kind == UiStep::Kind::kClick)
      Report(who + reason + u"took the default answer " + d.DescribeCommand(step.id));
    else if (step.kind == UiStep::Kind::kEscape)
      Report(who + reason + u"took the default answer Escape");
    else
      Report(who + reason + u"waited for the dialog");
    return step;
  }
  if (n == 2) {
    Report(who + u"still open after the default answer; pressed Escape");
    return UiStep::Escape();
  }
  Report(who + u"still open; ended with Cancel (2)");
  return UiStep::End(kIdCancel);
}

// --- ScriptedDriver ---

ScriptedDriver::ScriptedDriver() : defaults_(nullptr) {}

ScriptedDriver& ScriptedDriver::Then(UiStep step) {
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedDriver& ScriptedDriver::Then(std::vector<UiStep> steps) {
  for (auto& s : steps) steps_.push_back(std::move(s));
  return *this;
}

void ScriptedDriver::DialogOpened(Dialog& d) { opened_.push_back(d.Describe()); }

void ScriptedDriver::DialogClosed(Dialog& d, intptr_t result) {
  closed_.emplace_back(d.Describe(), result);
  // Another dialog may later be created at the same address; with the old count left in place its
  // first default answer would be Escape or End.
  defaults_.Forget(d);
}

namespace {
bool IsAnswerKind(UiStep::Kind k) {
  return k == UiStep::Kind::kChooseFiles || k == UiStep::Kind::kChooseFolder ||
         k == UiStep::Kind::kCancelPicker || k == UiStep::Kind::kChooseMenu;
}
}  // namespace

// Looks at the front step and removes it only when it fits. A refused step stays at the front, so
// the next request meets it again.
std::optional<UiStep> ScriptedDriver::Take(const std::u16string& who, bool isDialogStep) {
  if (steps_.empty()) {
    errors_.push_back(u"script ran out at " + who);
    return std::nullopt;
  }
  const UiStep& s = steps_.front();
  // Equal flags mean a mismatch: a click offered to a file picker compares false == false and is
  // refused, as is a kChooseFiles step offered to a dialog (true == true).
  if (IsAnswerKind(s.kind) == isDialogStep) {
    errors_.push_back(u"script step of the wrong kind at " + who);
    return std::nullopt;
  }
  // This is a substring search. Dialog::Describe yields the name followed by the caption in
  // quotes, so a step can be addressed by either, or by part of one.
  if (!s.dialog.empty() && who.find(s.dialog) == std::u16string::npos) {
    errors_.push_back(u"step for " + s.dialog + u" reached " + who);
    return std::nullopt;
  }
  // s refers to the front element, so it is copied before the pop destroys it.
  UiStep out = s;
  steps_.pop_front();
  return out;
}

UiStep ScriptedDriver::NextStep(Dialog& d) {
  if (auto s = Take(d.Describe(), true)) return *s;
  return defaults_.Next(d, u"");
}

void ScriptedDriver::StepDone(Dialog& d, const UiStep& step, bool applied) {
  // A wait that finds nothing to run also counts as not applied, but says nothing about the script
  // and is left out.
  if (!applied && step.kind != UiStep::Kind::kWait)
    ignored_.push_back(d.Describe() + u": step on " + FromUtf8(std::to_string(step.id)) +
                       u" not carried out");
}

PickerAnswer ScriptedDriver::AnswerFilePicker(const FilePickerRequest& r) {
  auto s = Take(u"file picker \"" + r.title + u"\"", false);
  // An accepted step is used up even if it is not kChooseFiles; the picker then counts as
  // cancelled, which is how kCancelPicker works.
  if (!s || s->kind != UiStep::Kind::kChooseFiles) return {};
  return {true, s->paths};
}

PickerAnswer ScriptedDriver::AnswerFolderPicker(const FolderPickerRequest& r) {
  auto s = Take(u"folder picker \"" + r.title + u"\"", false);
  if (!s || s->kind != UiStep::Kind::kChooseFolder) return {};
  return {true, {s->text}};
}

int ScriptedDriver::ChooseMenuItem(const PopupMenu&) {
  auto s = Take(u"popup menu", false);
  if (!s || s->kind != UiStep::Kind::kChooseMenu) return 0;
  return static_cast<int>(s->value);
}

// --- CommandLineDriver ---

CommandLineDriver::CommandLineDriver(std::ostream* report) : defaults_(report, true) {}

bool CommandLineDriver::AddAnswer(std::u16string_view option) {
  // Only the first "=" separates, so "Open=a=b" stores the answer "a=b" under "Open". An empty
  // name is refused, and a repeated name replaces the earlier answer.
  size_t eq = option.find(u'=');
  if (eq == std::u16string_view::npos || eq == 0) return false;
  answers_[std::u16string(option.substr(0, eq))] = std::u16string(option.substr(eq + 1));
  return true;
}

int CommandLineDriver::AddAnswersFromArguments(int argc, const char* const* argv) {
  const std::string_view prefix = "--ui-answer=";
  int n = 0;
  // Starts at 1 because argv[0] is the program name. Arguments with the prefix but no valid
  // "name=answer" are not counted.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i] ? argv[i] : "";
    if (a.substr(0, prefix.size()) == prefix && AddAnswer(FromUtf8(a.substr(prefix.size())))) ++n;
  }
  return n;
}

int CommandLineDriver::AddAnswersFromLines(std::u16string_view lines) {
  int n = 0;
  while (!lines.empty()) {
    size_t nl = lines.find(u'\n');
    std::u16string_view line = lines.substr(0, nl);
    // Accepts CR LF line ends; a kept CR would become part of the answer and match no caption.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (AddAnswer(line)) ++n;
    if (nl == std::u16string_view::npos) break;
    lines.remove_prefix(nl + 1);
  }
  return n;
}

// The name a wins over b. The result points into answers_, so it must not be kept across a change
// to that entry.
const std::u16string* CommandLineDriver::AnswerFor(const std::u16string& a, const std::u16string& b) const {
  auto it = answers_.find(a);
  if (it == answers_.end() && !b.empty()) it = answers_.find(b);
  return it == answers_.end() ? nullptr : &it->second;
}

void CommandLineDriver::DialogClosed(Dialog& d, intptr_t) {
  answered_.erase(&d);
  defaults_.Forget(d);
}

namespace {
bool SameCaption(const std::u16string& a, const std::u16string& b) {
  return base::EqualsNoCase(StripPrefix(a), StripPrefix(b));
}

int FindAnswerButton(const Dialog& d, const std::u16string& answer) {
  bool numeric = !answer.empty();
  for (char16_t c : answer) numeric &= c >= u'0' && c <= u'9';
  // A number is returned without checking that the dialog has such a control. The limit of 8
  // digits keeps std::stoi within int; longer digit strings are compared with captions instead.
  // "0" yields 0, which the caller takes as no match.
  if (numeric && answer.size() < 9) return std::stoi(ToUtf8(answer));
  for (const auto& c : d.Controls())
    if (dynamic_cast<Button*>(c.get()) && SameCaption(c->Text(), answer)) return c->Id();
  return 0;
}

std::vector<std::u16string> SplitPaths(const std::u16string& s) {
  std::vector<std::u16string> out;
  size_t start = 0;
  // start may equal the size after a trailing bar: "a|" gives "a", then an empty part that is
  // dropped. In the same way "a||b" gives just "a" and "b".
  while (start <= s.size()) {
    size_t bar = s.find(u'|', start);
    std::u16string part = s.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
    if (!part.empty()) out.push_back(part);
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  return out;
}
}  // namespace

UiStep CommandLineDriver::NextStep(Dialog& d) {
  // An option is tried once per opening of a dialog. If the click leaves it open, later calls go
  // to the defaults instead of repeating the click; DialogClosed clears the mark, so a reopened
  // dialog gets its option again.
  if (!answered_[&d]) {
    answered_[&d] = true;
    if (const std::u16string* answer = AnswerFor(d.Name(), d.Text())) {
      int id = FindAnswerButton(d, *answer);
      if (id) {
        defaults_.Report(d.Describe() + u": answered " + d.DescribeCommand(id) + u" from the options");
        return UiStep::Click(id);
      }
      return defaults_.Next(d, u"the answer \"" + *answer + u"\" fits no button; ");
    }
  }
  return defaults_.Next(d, u"");
}

PickerAnswer CommandLineDriver::AnswerFilePicker(const FilePickerRequest& r) {
  std::u16string who = u"File picker \"" + r.title + u"\": ";
  if (const std::u16string* answer = AnswerFor(r.title, u"")) {
    defaults_.Report(who + u"answered \"" + *answer + u"\" from the options");
    return {true, SplitPaths(*answer)};
  }
  if (!r.fileName.empty()) {
    std::error_code ec;
    std::filesystem::path p(ToUtf8(r.fileName));
    // A relative name is joined to the initial folder: "a.txt" with "in" becomes "in/a.txt".
    // Without a folder it stays relative to the working directory.
    if (p.is_relative() && !r.initialFolder.empty()) p = std::filesystem::path(ToUtf8(r.initialFolder)) / p;
    // A save may name a new file, but an open takes the suggested name only if it exists. Passing
    // ec makes a failed check count as not found instead of throwing.
    if (r.save || std::filesystem::exists(p, ec)) {
      defaults_.Report(who + u"took the default answer \"" + FromUtf8(p.string()) + u"\"");
      return {true, {FromUtf8(p.string())}};
    }
  }
  defaults_.Report(who + u"took the default answer Cancel");
  return {};
}

PickerAnswer CommandLineDriver::AnswerFolderPicker(const FolderPickerRequest& r) {
  std::u16string who = u"Folder picker \"" + r.title + u"\": ";
  if (const std::u16string* answer = AnswerFor(r.title, u"")) {
    defaults_.Report(who + u"answered \"" + *answer + u"\" from the options");
    return {true, {*answer}};
  }
  defaults_.Report(who + u"took the default answer Cancel");
  return {};
}

int CommandLineDriver::ChooseMenuItem(const PopupMenu&) {
  defaults_.Report(u"Popup menu: took the default answer (dismissed)");
  return 0;
}

// --- the process-wide driver ---

namespace {
std::unique_ptr<UiDriver> MakeDefaultDriver() {
  auto d = std::make_unique<CommandLineDriver>(&std::cerr);
  if (const char* env = std::getenv("FENWRIGHT_UI_ANSWERS")) d->AddAnswersFromLines(FromUtf8(env));
  return d;
}

std::unique_ptr<UiDriver>& Slot() {
  // Built on the first call, so the environment variable is read then and not at program start.
  static std::unique_ptr<UiDriver> driver = MakeDefaultDriver();
  return driver;
}
}  // namespace

// The reference lasts only as long as the driver stays alive; after SetDriver, that is up to the
// owner of the returned pointer.
UiDriver& CurrentDriver() { return *Slot(); }

std::unique_ptr<UiDriver> SetDriver(std::unique_ptr<UiDriver> driver) {
  if (!driver) driver = MakeDefaultDriver();
  // Slot() builds the default driver if none was used before, so the caller gets a real driver
  // back that can be reinstalled later.
  std::swap(driver, Slot());
  return driver;
}

}  // namespace platform::ui
