// A host that plays PowerPoint's part for the suite's add-ins: it finds the
// add-ins to load at start-up in the settings store (PowerPoint's Addins
// keys, load behaviour 3), creates each by its ProgID, connects it, tells it
// that start-up is complete, runs the user's actions on the stand-in
// application and, at the end, tells each add-in that shutdown begins and
// disconnects it. Everything it does, and every box or dialog shown to the
// user meanwhile, is written to the output stream.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loader/host/Script.h"
#include "platform/com/AddIn.h"
#include "platform/com/Classes.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/UiDriver.h"

namespace loader::host {

// Answers like the command-line driver and writes each dialog that opens:
// "shown: <caption>: <text>" for a message box. It counts the boxes that
// tell of an error (the suite's box with the stop icon).
class ReportingDriver : public platform::ui::UiDriver {
public:
  explicit ReportingDriver(std::ostream& out);
  platform::ui::CommandLineDriver& Answers() { return answers_; }
  int ErrorBoxes() const { return errorBoxes_; }
  const std::u16string& LastError() const { return lastError_; }

  void DialogOpened(platform::ui::Dialog& d) override;
  void DialogClosed(platform::ui::Dialog& d, intptr_t result) override;
  platform::ui::UiStep NextStep(platform::ui::Dialog& d) override;
  platform::ui::PickerAnswer AnswerFilePicker(const platform::ui::FilePickerRequest& r) override;
  platform::ui::PickerAnswer AnswerFolderPicker(const platform::ui::FolderPickerRequest& r) override;
  int ChooseMenuItem(const platform::ui::PopupMenu& menu) override;

private:
  std::ostream& out_;
  platform::ui::CommandLineDriver answers_;
  int errorBoxes_ = 0;
  std::u16string lastError_;
};

class AddInHost {
public:
  // Attaches to the process's application and registers it, so that
  // add-ins creating "PowerPoint.Application" get the same one.
  explicit AddInHost(std::ostream& out);
  ~AddInHost();
  AddInHost(const AddInHost&) = delete;
  AddInHost& operator=(const AddInHost&) = delete;

  // The ProgIDs of the add-ins to load at start-up: the current user's
  // first, then the machine's, each once.
  static std::vector<std::u16string> StartupAddIns();
  // Creates every start-up add-in; returns how many were loaded.
  int LoadStartupAddIns();
  // Creates one add-in by its ProgID; false (reported) when it fails.
  bool Load(const std::u16string& progId);
  // Connects every loaded add-in in the mode; in start-up mode the host then
  // calls start-up complete, as PowerPoint does once it has started.
  void Connect(int32_t mode);
  // Shutdown: begin-shutdown, then disconnection at host shutdown, then
  // the add-ins are released. A second call does nothing.
  void Shutdown();

  // One action; false (reported) when it failed. Quit only reports. A
  // click fails when the command shows an error box, and a click on a
  // publishing command also when nothing was published.
  bool Run(const Action& action);
  // Every action up to quit; false when one failed.
  bool RunAll(const std::vector<Action>& actions);

  platform::powerpoint::Application& App() { return *app_; }
  // A publish of this host's actions wrote its course although the
  // conversion reported errors.
  bool PublishedWithErrors() const { return publishedWithErrors_; }
  size_t LoadedCount() const { return addIns_.size(); }

private:
  struct Loaded {
    std::u16string progId;
    platform::com::DispatchPtr object;
    platform::com::AddIn* addIn;
  };
  std::shared_ptr<platform::powerpoint::Presentation> Active(const char* verb);
  bool CallCoreExport(const std::u16string& name);
  // The shape of the shown slide by name, else by number, selected; null
  // (reported under the verb) when there is none.
  std::shared_ptr<platform::powerpoint::Shape> SelectShape(const char* verb, const std::u16string& text);
  bool CallPresentation(const char* verb, const std::u16string& member, platform::com::Args args);
  void Report(const std::u16string& progId, const char* call, platform::com::HRESULT hr);

  std::ostream& out_;
  std::shared_ptr<platform::powerpoint::Application> app_;
  std::vector<Loaded> addIns_;
  bool shutDown_ = false;
  bool publishedWithErrors_ = false;
  // After a click on the menu path: what a publish it started did; false
  // when it failed, or when a publishing command published nothing.
  bool ReportPublish(const std::u16string& path);
};

}  // namespace loader::host
