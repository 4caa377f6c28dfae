// The Conversion Progress dialog: runs the converter QvSwfMaker as a child
// process, reads its progress messages on a reader thread of its own and
// shows them in two bars and a status line, and after the converter's end
// finishes the published folder (zip, publish status). Cancel stops the
// converter and removes the unfinished output.
//
// Threads: the reader thread never touches a control. Bars, texts, buttons
// and messages are posted to the user-interface thread; Cancel is ignored
// while the output is assembled; the dialog waits for its reader before it
// ends, and the child's pipe is owned by one process object, so it is closed
// exactly once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/UiDriver.h"
#include "shared/DDialog.h"

class PPTController;
struct ProgressUpdate;
namespace platform::process {
class Process;
}

// What the Publish dialog hands to the run, in its order.
struct ConversionInputs {
  std::u16string publishArgument1;  // kept, not used by the run
  std::u16string variant;           // decimal text, field 7 of the parameters
  std::u16string converterSetting;  // decimal text, field 6
  std::u16string inputFile;         // the pre-converted copy
  std::u16string presentationPath;  // key of the publish status
  std::u16string outputFolder;
  bool normalLayout = true;
  bool layoutLock = false;
  bool preconvertStatus = false;  // kept, not used by the run
  std::u16string skin;
  bool lmsPackage = false;
  std::u16string podcastName;  // empty: no podcast
  bool saveAsZip = false;
  bool cdAutorun = false;
  std::u16string author;
  std::u16string comments;
  int runMode = 0;  // 0 interactive, 1 server publishing, 2 non-interactive
  int preparationSeconds = 0;
  // The run created or emptied the output folder: only then may a cancel
  // remove it.
  bool outputOwned = false;
};

inline constexpr int kRunInteractive = 0, kRunServer = 1, kRunUnattended = 2;

class DConversionDialog : public DDialog {
public:
  DConversionDialog(ConversionInputs inputs, PPTController* controller, platform::ui::Window* parent);
  ~DConversionDialog() override;

  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(int id) override;
  platform::ui::UiStep DefaultStep() const override;

  // Starts the child with its output and errors in one pipe; true when it
  // runs. A failure shows as a stream that ends at once.
  bool LaunchConverter(const std::vector<std::u16string>& arguments, const std::u16string& folder);
  // The reader thread's body.
  void ConverterOutputThread();
  // After "converter:done" and the converter's end, on the reader thread.
  void OnConversionDone();

  // Before the converter starts: the SCORM or plain package into the work
  // folder's "LMS" folder, the podcast MP3 into the output folder.
  void CopyLmsPackage();
  // "vl_portal_data.xml" and the first slide's thumbnails in the work
  // folder's "LMS" folder.
  void WritePortalData();
  std::u16string WritePortalSlide(long slide, long position, const std::u16string& thumbnails);
  std::u16string WritePortalSmartObjects(long slide);
  void ExportPodcastMp3();
  // After the converter's end (reader thread): the published folder.
  void AssembleOutput();
  // Opens the published start page for the user.
  void ViewPresentation();

  const std::u16string& ProductFolder() const { return productFolder_; }
  const std::u16string& ConverterOutputFolder() const { return converterOutput_; }
  const ConversionInputs& Inputs() const { return inputs_; }

private:
  enum State : int { kConverting, kAssembling, kFinished, kFailed, kCancelled };

  void ApplyUpdate(const ProgressUpdate& u);
  void PostMessage(std::u16string text, uint32_t style);
  void StopChild();
  void JoinReader();
  static bool OnReaderThread();
  void Fail(std::u16string text);
  void CompleteStatistics(const std::u16string& file);
  // Runs work on the user-interface thread and waits for it (the
  // presentation is only touched there).
  void RunOnUiThread(std::function<void()> work);

  ConversionInputs inputs_;
  PPTController* controller_;
  std::u16string productFolder_;    // <install path>/Fenwright
  std::u16string converterFolder_;  // <install path>/pptconversion
  std::u16string workFolder_;
  std::u16string converterOutput_;  // <work folder>/workdir
  int64_t conversionStart_ = 0;

  std::atomic<int> state_{kConverting};
  std::atomic<bool> done_{false};
  std::atomic<bool> childRunning_{false};
  std::atomic<bool> outputIncomplete_{true};
  bool failureShown_ = false;  // user-interface thread only
  std::mutex childMutex_;      // the child is stopped from either thread
  std::unique_ptr<platform::process::Process> child_;
  std::thread reader_;
  std::atomic<bool> readerFinished_{false};
};
