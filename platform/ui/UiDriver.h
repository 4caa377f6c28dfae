#pragma once
// Who answers modal loops, pickers and popup menus. Tests script a
// ScriptedDriver; command-line runs use a CommandLineDriver, which answers
// from options and otherwise takes each dialog's default and reports it.

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class Dialog;
class PopupMenu;
struct FilePickerRequest;
struct FolderPickerRequest;

// One user action on the dialog that runs the modal loop.
struct UiStep {
  enum class Kind {
    kClick,        // press a button / toggle a check box / choose a radio (id)
    kType,         // type text into an edit or an editable combo (id, text)
    kSelect,       // choose an item of a list, combo or tab (id, value); tree: text path or value handle
    kToggle,       // toggle an item of a multi-selection list (id, value)
    kDoubleClick,  // double-click a list item (id, value)
    kCheckItem,    // tree item check (id, text path, value = state)
    kSetCell,      // grid cell (id, row = value, column = value2, text)
    kSetPos,       // slider position (id, value)
    kPickColor,    // colour picker (id, value = 0x00BBGGRR)
    kEnter,        // Return: the default button
    kEscape,       // Escape: IDCANCEL
    kClose,        // the system Close command
    kMouseMove,    // pointer at (value, value2) in screen coordinates
    kMouseDown,
    kMouseUp,
    kMouseDoubleClick,  // a double click of the left button at (value, value2)
    kMouseRightDown,    // the right button at (value, value2)
    kMouseRightUp,
    kCaptionClick,  // a press of the left button in the middle of the caption
    kResize,        // new window size (value × value2)
    kAdvance,       // the clock moves on by ms
    kWait,          // run posted work and due timers, waiting on the real clock; with value > 0
                    // on a manual clock: waits value ms of real time and moves the clock on as far
    kEnd,           // end the dialog with value (a run that gives up)
    kKey,           // a key pressed: value = virtual key, value2 = kMod* bits held
    kMenuCommand,   // choose the command value from the dialog's menu bar
    kToolButton,    // press the button of command value on the toolbar id
    kToolDropDown,  // press the arrow of the drop-down button value on the toolbar id
    kCaptionDoubleClick,
    // Answers to pickers and popup menus (not dialog actions):
    kChooseFiles,   // paths
    kChooseFolder,  // text
    kCancelPicker,
    kChooseMenu,  // value: command id (0: dismiss)
  };
  Kind kind = Kind::kEnter;
  int id = 0;
  int64_t value = 0;
  int value2 = 0;
  std::u16string text;
  std::vector<std::u16string> paths;
  // When not empty: the step is meant for the dialog of this name or caption.
  std::u16string dialog;

  static UiStep Make(Kind k, int id = 0) {
    UiStep s;
    s.kind = k;
    s.id = id;
    return s;
  }
  static UiStep Click(int id) { return Make(Kind::kClick, id); }
  static UiStep Type(int id, std::u16string t) {
    UiStep s = Make(Kind::kType, id);
    s.text = std::move(t);
    return s;
  }
  static UiStep Select(int id, int index) {
    UiStep s = Make(Kind::kSelect, id);
    s.value = index;
    return s;
  }
  static UiStep SelectPath(int id, std::u16string path) {
    UiStep s = Make(Kind::kSelect, id);
    s.value = -1;
    s.text = std::move(path);
    return s;
  }
  static UiStep Toggle(int id, int index) {
    UiStep s = Make(Kind::kToggle, id);
    s.value = index;
    return s;
  }
  static UiStep DoubleClick(int id, int index) {
    UiStep s = Make(Kind::kDoubleClick, id);
    s.value = index;
    return s;
  }
  static UiStep CheckItem(int id, std::u16string path, int state) {
    UiStep s = Make(Kind::kCheckItem, id);
    s.text = std::move(path);
    s.value = state;
    return s;
  }
  static UiStep SetCell(int id, int row, int col, std::u16string t) {
    UiStep s = Make(Kind::kSetCell, id);
    s.value = row;
    s.value2 = col;
    s.text = std::move(t);
    return s;
  }
  static UiStep SetPos(int id, int pos) {
    UiStep s = Make(Kind::kSetPos, id);
    s.value = pos;
    return s;
  }
  static UiStep PickColor(int id, uint32_t bgr) {
    UiStep s = Make(Kind::kPickColor, id);
    s.value = bgr;
    return s;
  }
  static UiStep Enter() { return Make(Kind::kEnter); }
  static UiStep Escape() { return Make(Kind::kEscape); }
  static UiStep Close() { return Make(Kind::kClose); }
  // Mouse steps carry the modifier keys held (Shift 0x04, Ctrl 0x08) in id.
  static UiStep Mouse(Kind k, Point p, int keys = 0) {
    UiStep s = Make(k, keys);
    s.value = p.x;
    s.value2 = p.y;
    return s;
  }
  static UiStep CaptionClick() { return Make(Kind::kCaptionClick); }
  static UiStep CaptionDoubleClick() { return Make(Kind::kCaptionDoubleClick); }
  static UiStep Key(int vk, int modifiers = 0) {
    UiStep s = Make(Kind::kKey);
    s.value = vk;
    s.value2 = modifiers;
    return s;
  }
  static UiStep MenuCommand(int command) {
    UiStep s = Make(Kind::kMenuCommand);
    s.value = command;
    return s;
  }
  static UiStep ToolButton(int bar, int command) {
    UiStep s = Make(Kind::kToolButton, bar);
    s.value = command;
    return s;
  }
  static UiStep ToolDropDown(int bar, int command) {
    UiStep s = Make(Kind::kToolDropDown, bar);
    s.value = command;
    return s;
  }
  static UiStep Resize(int w, int h) {
    UiStep s = Make(Kind::kResize);
    s.value = w;
    s.value2 = h;
    return s;
  }
  static UiStep Advance(int64_t ms) {
    UiStep s = Make(Kind::kAdvance);
    s.value = ms;
    return s;
  }
  static UiStep Wait() { return Make(Kind::kWait); }
  // A wait that keeps a manual clock in step with the real one.
  static UiStep WaitPaced(int64_t ms) {
    UiStep s = Make(Kind::kWait);
    s.value = ms;
    return s;
  }
  static UiStep End(int64_t result) {
    UiStep s = Make(Kind::kEnd);
    s.value = result;
    return s;
  }
  static UiStep ChooseFiles(std::vector<std::u16string> p) {
    UiStep s = Make(Kind::kChooseFiles);
    s.paths = std::move(p);
    return s;
  }
  static UiStep ChooseFolder(std::u16string f) {
    UiStep s = Make(Kind::kChooseFolder);
    s.text = std::move(f);
    return s;
  }
  static UiStep CancelPicker() { return Make(Kind::kCancelPicker); }
  static UiStep ChooseMenu(int id) {
    UiStep s = Make(Kind::kChooseMenu);
    s.value = id;
    return s;
  }
  UiStep For(std::u16string dialogName) const {
    UiStep s = *this;
    s.dialog = std::move(dialogName);
    return s;
  }
};

// A picker's answer: ok with the chosen paths, or cancelled.
struct PickerAnswer {
  bool ok = false;
  std::vector<std::u16string> paths;
};

class UiDriver {
public:
  virtual ~UiDriver() = default;
  virtual void DialogOpened(Dialog& d) {}
  virtual void DialogClosed(Dialog& d, intptr_t result) {}
  // The next user action on the running modal dialog.
  virtual UiStep NextStep(Dialog& d) = 0;
  // Told whether the step could be carried out.
  virtual void StepDone(Dialog& d, const UiStep& step, bool applied) {}
  virtual PickerAnswer AnswerFilePicker(const FilePickerRequest& r) = 0;
  virtual PickerAnswer AnswerFolderPicker(const FolderPickerRequest& r) = 0;
  // The command chosen from a popup menu, 0 when it is dismissed.
  virtual int ChooseMenuItem(const PopupMenu& menu) = 0;
};

// Answers by default: the dialog's DefaultStep; when the dialog is still
// open after that, Escape; then the loop is ended with IDCANCEL. Every
// answer taken this way is reported ("took the default"). A dialog that runs
// by itself (its default is a wait) is waited for as long as it says so; on
// a manual clock only when waitOnManualClock is set, the clock then moving
// on with the real one (a scripted test must never hang, a command-line run
// must let a conversion finish).
class DefaultAnswers {
public:
  explicit DefaultAnswers(std::ostream* out, bool waitOnManualClock = false)
      : out_(out), waitOnManualClock_(waitOnManualClock) {}
  UiStep Next(Dialog& d, const std::u16string& reason);
  void Forget(Dialog& d) { attempts_.erase(&d); }
  void Report(const std::u16string& line);
  const std::vector<std::u16string>& Lines() const { return lines_; }

private:
  std::ostream* out_;
  bool waitOnManualClock_;
  std::map<const Dialog*, int> attempts_;
  std::vector<std::u16string> lines_;
};

// Tests: a list of steps taken in order. A step named for another dialog,
// or a script that has run out, is an error: the error is kept and the
// dialog gets its default answer, so that a test never hangs.
class ScriptedDriver : public UiDriver {
public:
  ScriptedDriver();
  ScriptedDriver& Then(UiStep step);
  ScriptedDriver& Then(std::vector<UiStep> steps);
  size_t Remaining() const { return steps_.size(); }
  const std::vector<std::u16string>& Errors() const { return errors_; }
  // Dialog names in the order they opened, with their results.
  const std::vector<std::pair<std::u16string, intptr_t>>& Closed() const { return closed_; }
  const std::vector<std::u16string>& Opened() const { return opened_; }
  const std::vector<std::u16string>& Ignored() const { return ignored_; }

  void DialogOpened(Dialog& d) override;
  void DialogClosed(Dialog& d, intptr_t result) override;
  UiStep NextStep(Dialog& d) override;
  void StepDone(Dialog& d, const UiStep& step, bool applied) override;
  PickerAnswer AnswerFilePicker(const FilePickerRequest& r) override;
  PickerAnswer AnswerFolderPicker(const FolderPickerRequest& r) override;
  int ChooseMenuItem(const PopupMenu& menu) override;

private:
  std::optional<UiStep> Take(const std::u16string& who, bool isDialogStep);
  std::deque<UiStep> steps_;
  std::vector<std::u16string> errors_;
  std::vector<std::u16string> opened_;
  std::vector<std::u16string> ignored_;
  std::vector<std::pair<std::u16string, intptr_t>> closed_;
  DefaultAnswers defaults_;
};

// Command-line runs. Options "name=answer": name is a dialog's name or
// caption (or a picker's title); answer is a button's caption (with or
// without its "&") or number, or for a picker one or more paths separated
// by "|". Everything else takes the default, which is written to the report
// stream with the answer taken.
class CommandLineDriver : public UiDriver {
public:
  explicit CommandLineDriver(std::ostream* report);
  // Adds "name=answer"; false when the text has no "=".
  bool AddAnswer(std::u16string_view option);
  // Takes every "--ui-answer=name=answer" argument; returns how many.
  int AddAnswersFromArguments(int argc, const char* const* argv);
  // Takes one "name=answer" a line; returns how many.
  int AddAnswersFromLines(std::u16string_view lines);
  const std::vector<std::u16string>& Report() const { return defaults_.Lines(); }

  void DialogClosed(Dialog& d, intptr_t result) override;
  UiStep NextStep(Dialog& d) override;
  PickerAnswer AnswerFilePicker(const FilePickerRequest& r) override;
  PickerAnswer AnswerFolderPicker(const FolderPickerRequest& r) override;
  int ChooseMenuItem(const PopupMenu& menu) override;

private:
  const std::u16string* AnswerFor(const std::u16string& a, const std::u16string& b) const;
  std::map<std::u16string, std::u16string> answers_;
  std::map<const Dialog*, bool> answered_;
  DefaultAnswers defaults_;
};

// The process-wide driver (until one is set: a CommandLineDriver reporting
// to standard error, with the answers of the environment variable
// FENWRIGHT_UI_ANSWERS, one "name=answer" a line). SetDriver returns the
// previous one.
UiDriver& CurrentDriver();
std::unique_ptr<UiDriver> SetDriver(std::unique_ptr<UiDriver> driver);

// Installs a driver for a scope (tests) and restores the previous one.
class ScopedDriver {
public:
  explicit ScopedDriver(std::unique_ptr<UiDriver> driver) : previous_(SetDriver(std::move(driver))) {}
  ~ScopedDriver() { SetDriver(std::move(previous_)); }

private:
  std::unique_ptr<UiDriver> previous_;
};

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace platform::ui
