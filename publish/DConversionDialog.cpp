/*
 * Runs one conversion from its preparation to the closing of the dialog. OnInitDialog writes the
 * side files, formats the parameters, starts the child and then a reader thread, which parses the
 * child's output and posts bar changes to the user-interface thread. state_ settles how the run
 * ends: success, failure and Cancel each try to move it on from kConverting by
 * compare-and-exchange, and only the one that succeeds goes ahead. The reader has to be joined
 * before the dialog goes, and the join keeps running posted work meanwhile.
 */
#include "publish/DConversionDialog.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "platform/process/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "publish/ConversionProblems.h"
#include "publish/ConverterProgress.h"
#include "publish/PublishResources.h"
#include "shared/AppHelpers.h"
#include "shared/ConverterParameters.h"
#include "shared/FileUtil.h"
#include "shared/FlashTrust.h"
#include "shared/FolderTree.h"
#include "shared/PathUtil.h"
#include "shared/PublishReport.h"
#include "shared/Settings.h"
#include "shared/StartProcess.h"
#include "shared/TextConversion.h"

namespace ui = platform::ui;

namespace {

constexpr char16_t kConverterProgram[] = u"QvSwfMaker";

// The size check keeps a lone "/" whole, while "/out//" becomes "/out".
std::u16string WithoutTrailingSeparator(std::u16string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

void ReportEnd(PublishReport::End end, const std::u16string& folder, const std::u16string& failure) {
  PublishReport r;
  r.end = end;
  r.courseFolder = folder;
  r.failure = failure;
  SetLastPublishReport(r);
}

// The author's message about a course written although the converter
// counted errors: how many, the first reasons and where the whole log is.
std::u16string ProblemsText(const PublishReport& r) {
  std::u16string text = u"The course was published to \"" + r.courseFolder + u"\", but the conversion reported " +
                        Utf8ToWide(std::to_string(r.conversionErrors)) +
                        (r.conversionErrors == 1 ? u" error" : u" errors") +
                        u"; what they concern may be missing from the course:";
  for (const std::u16string& reason : r.reasons) text += u"\n- " + reason;
  // The count may exceed the listed reasons: 8 errors with 5 reasons end in "- ...".
  if (size_t(r.conversionErrors) > r.reasons.size()) text += u"\n- ...";
  if (!r.logFile.empty()) text += u"\nThe whole log: " + r.logFile;
  return text;
}

}  // namespace

DConversionDialog::DConversionDialog(ConversionInputs inputs, PPTController* controller, ui::Window* parent)
    : DDialog(kConversionDialogId, parent), inputs_(std::move(inputs)), controller_(controller) {
  // Later code appends ".zip" and "_convertLog.html" directly to this path; with a separator left
  // at its end those files would land inside the folder.
  inputs_.outputFolder = WithoutTrailingSeparator(inputs_.outputFolder);
  SetText(u"Conversion Progress");
  ui::Button& cancel = AddButton(kIdcConversionCancel, u"&Cancel", true);
  (void)cancel;
  AddButton(kIdcView, u"View &Presentation").Enable(false);
  On(kIdcView, ui::Code::kClicked, [this](const ui::Notification&) { ViewPresentation(); });
  AddStatic(kIdcStatus, u"Status: Importing...");
  AddProgress(kIdcStepBar, 0, 100);
  AddStatic(kIdcOverallLabel, u"Overall Progress:");
  AddProgress(kIdcOverallBar, 0, 100);

  const std::u16string install = GetInstallPath();
  if (!install.empty()) {
    productFolder_ = CombinePath(install, u"Fenwright");
    converterFolder_ = CombinePath(install, u"pptconversion");
  }
  workFolder_ = GetWorkFolder();
  converterOutput_ = WithoutTrailingSeparator(MakePath(u"", workFolder_, u"workdir", u""));
  if (!FolderExists(converterOutput_)) CreateFolder(converterOutput_, false);
}

DConversionDialog::~DConversionDialog() {
  if (state_ == kConverting) state_ = kCancelled;
  // Destroying a joinable std::thread terminates the program, so the child is stopped first, to
  // end the stream the reader waits on, and then the reader is joined.
  StopChild();
  JoinReader();
}

bool DConversionDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  if (auto* bar = Get<ui::RangeControl>(kIdcStepBar)) bar->SetPos(0);
  if (auto* bar = Get<ui::RangeControl>(kIdcOverallBar)) bar->SetPos(0);

  CopyLmsPackage();
  WritePortalData();
  AddFlashTrustPath(inputs_.outputFolder);
  if (!inputs_.podcastName.empty()) ExportPodcastMp3();

  ConverterParameterFields fields;
  fields.presentation = inputs_.inputFile;
  fields.output = converterOutput_;
  fields.configFolder = ConverterConfigFolder();
  fields.reserved = 0;  // the converter does not read it
  fields.soundQuality = inputs_.converterSetting;
  fields.secondSound = inputs_.variant;
  std::string whyNot;
  const std::string text = FormatConverterParameters(fields, &whyNot);
  if (inputs_.runMode != kRunInteractive) ShowItem(kIdcView, false);
  if (text.empty()) {
    // Nothing runs: the run ends here as a failed one, the output kept.
    Fail(whyNot == "the paths are too long"
             ? u"The folder paths are too long for the converter."
             : u"The converter cannot be given these paths: " + Utf8ToWide(whyNot) + u".");
    // Neither reader nor timer exists on this path. JoinReader returns at once because nothing is
    // joinable, so closing the dialog works as usual.
    return true;
  }
  const std::string key = MakeRunKeyNow();
  const std::string hex = EncipherConverterParameters(text, key);
  std::vector<std::u16string> arguments = {
      converterFolder_.empty() ? std::u16string() : CombinePath(converterFolder_, kConverterProgram),
      Utf8ToWide(hex), Utf8ToWide(key)};

  conversionStart_ = int64_t(std::time(nullptr));
  LaunchConverter(arguments, converterFolder_);
  // Started only after LaunchConverter has stored child_, because the reader fetches that pointer
  // once, without the lock.
  reader_ = std::thread([this] { ConverterOutputThread(); });
  SetTimer(kConversionTimerId, kConversionTimerMs);
  return true;
}

bool DConversionDialog::LaunchConverter(const std::vector<std::u16string>& arguments,
                                        const std::u16string& folder) {
  ProcessInformation info;
  int error = 0;
  bool started = StartProcess(arguments, folder, error, info);
  {
    std::lock_guard<std::mutex> lock(childMutex_);
    child_ = std::move(info.process);
  }
  // Set whether or not the child started: a failed start is a stream that
  // ends at once.
  childRunning_ = true;
  return started;
}

namespace {
// Set on the reader thread: work that must run on the ui thread is handed
// over from there.
thread_local bool t_onReader = false;
}  // namespace

bool DConversionDialog::OnReaderThread() { return t_onReader; }

void DConversionDialog::ConverterOutputThread() {
  t_onReader = true;
  // The destructor sets the flag on each way out of the thread function; JoinReader loops until it
  // sees it.
  struct Finished {
    std::atomic<bool>& flag;
    ~Finished() { flag = true; }
  } finished{readerFinished_};
  ConverterProgress parser;
  // Only this thread reads the pipe; the other side only stops the child.
  platform::process::Process* child = child_.get();
  if (child) {
    std::string chunk;
    for (;;) {
      auto r = child->ReadOutput(&chunk, -1);
      if (r == platform::process::Process::ReadResult::End) break;
      if (r != platform::process::Process::ReadResult::Data) continue;
      // The update is captured by value, since it lives in a temporary vector that may be gone
      // when the posted work runs.
      for (const ProgressUpdate& u : parser.Feed(chunk)) Post([this, u] { ApplyUpdate(u); });
    }
  }
  childRunning_ = false;
  if (state_ == kCancelled) return;  // the cancel has cleaned up already
  // The end of the stream need not be the end of the process, so the child is stopped before its
  // output is read.
  StopChild();
  int expected = kConverting;
  // The messages alone decide the outcome: without "converter:done" the run has failed, and
  // whether "converter:start" was seen only picks the text.
  if (parser.SawDone()) {
    if (!state_.compare_exchange_strong(expected, kAssembling)) return;
    OnConversionDone();
    return;
  }
  Fail(parser.SawStart() ? u"Conversion error!" : u"Error starting conversion!");
}

// Called from both threads, so the message box is posted. If Cancel or another ending changed the
// state first, nothing is reported. failureShown_ is set only after the box has closed, which is
// what DefaultStep waits for.
void DConversionDialog::Fail(std::u16string text) {
  int expected = kConverting;
  if (!state_.compare_exchange_strong(expected, kFailed)) return;
  outputIncomplete_ = false;
  ReportEnd(PublishReport::End::kFailed, inputs_.outputFolder, text);
  Post([this, text = std::move(text)] {
    ui::AppMessageBox(text, ui::kMbOk | ui::kMbIconHand);
    failureShown_ = true;
  });
}

void DConversionDialog::ApplyUpdate(const ProgressUpdate& u) {
  if (u.step)
    if (auto* bar = Get<ui::RangeControl>(kIdcStepBar)) bar->SetPos(*u.step);
  if (u.overall)
    if (auto* bar = Get<ui::RangeControl>(kIdcOverallBar)) bar->SetPos(*u.overall);
  if (u.status) SetItemText(kIdcStatus, *u.status);
}

void DConversionDialog::PostMessage(std::u16string text, uint32_t style) {
  Post([text = std::move(text), style] { ui::AppMessageBox(text, style); });
}

void DConversionDialog::OnConversionDone() {
  // Cancel stays enabled while the output is assembled, and does nothing then.
  // The log leaves the work folder with the assembly: its problems are read first.
  const ConversionProblems problems = ReadConversionProblems(CombinePath(converterOutput_, u"convertLog.html"));
  AssembleOutput();
  PublishReport report;
  report.end = PublishReport::End::kPublished;
  report.courseFolder = inputs_.outputFolder;
  report.logFile = inputs_.outputFolder + u"_convertLog.html";
  // An empty path makes ProblemsText leave out the line about the log.
  if (!FileExists(report.logFile)) report.logFile.clear();
  report.conversionErrors = problems.errors;
  report.reasons = problems.reasons;
  SetLastPublishReport(report);
  if (report.conversionErrors > 0) PostMessage(ProblemsText(report), ui::kMbOk | ui::kMbIconExclamation);
  bool viewable = true;
  if (inputs_.saveAsZip) {
    // The archive is built beside the folder so that it does not take itself in, then moved into
    // the emptied folder: "/out/Talk.zip" ends as "/out/Talk/Talk.zip". The folder is emptied only
    // after zipping succeeded; otherwise the unpacked course stays and can be viewed.
    const std::u16string archive = inputs_.outputFolder + u".zip";
    if (ZipFolder(inputs_.outputFolder, archive)) {
      EmptyFolder(inputs_.outputFolder);
      MoveFileTo(archive, CombinePath(inputs_.outputFolder, GetPathFileName(archive)), true);
      viewable = false;
    } else {
      PostMessage(u"Error 3623: Could not compress files.", ui::kMbOk);
    }
  }
  const int mode = inputs_.runMode;
  const std::u16string statusFolder = inputs_.saveAsZip ? std::u16string() : inputs_.outputFolder;
  Post([this, viewable, mode, statusFolder] {
    if (viewable) EnableItem(kIdcView, true);
    SetItemText(kIdcConversionCancel, mode == kRunInteractive ? u"Close" : u"Continue");
    EnableItem(kIdcConversionCancel, true);
    if (mode == kRunInteractive) WritePublishStatus(inputs_.presentationPath, statusFolder);
  });
  if (mode == kRunUnattended) ViewPresentation();
  // The state must change before done_ is set: the timer consumes done_ once, and OnCancel returns
  // without closing while the state is still kAssembling.
  state_ = kFinished;
  if (mode != kRunInteractive) done_ = true;  // the timer closes the dialog
}

void DConversionDialog::OnTimer(int id) {
  if (id != kConversionTimerId) return;
  if (done_.exchange(false)) OnCancel();
}

void DConversionDialog::StopChild() {
  std::lock_guard<std::mutex> lock(childMutex_);
  // The process object is kept after the kill, because the reader may still be using its plain
  // pointer to it.
  if (child_) child_->Kill();  // kills the child's group and reaps it
}

void DConversionDialog::JoinReader() {
  // A thread cannot join itself, so a call on the reader thread returns at once.
  if (!reader_.joinable() || OnReaderThread()) return;
  // The reader may wait for work it handed to this thread: keep running it.
  while (!readerFinished_) {
    if (!RunPosted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  reader_.join();
}

void DConversionDialog::OnCancel() {
  int expected = kConverting;
  // On failure the exchange writes the actual state into expected, which the next line tests.
  // Winning means the run is really being cancelled; a finished or failed run just closes.
  const bool stopping = state_.compare_exchange_strong(expected, kCancelled);
  if (!stopping && expected == kAssembling) return;  // Cancel is off during assembly
  if (HasTimer(kConversionTimerId)) KillTimer(kConversionTimerId);
  if (stopping) {
    StopChild();
    // Child and reader are both finished before the folder is removed, so neither can write into
    // it afterwards.
    JoinReader();
    if (outputIncomplete_) {
      ReportEnd(PublishReport::End::kCancelled, inputs_.outputFolder, u"Conversion aborted!");
      if (inputs_.outputOwned) RemoveFolder(inputs_.outputFolder, true);
      ui::AppMessageBox(u"Conversion aborted!", ui::kMbOk | ui::kMbIconExclamation);
    }
  } else {
    // The reader may still be in its last steps after a finish or failure, and the work it posted
    // may still be waiting.
    JoinReader();
  }
  EndDialog(ui::kIdCancel);
}

ui::UiStep DConversionDialog::DefaultStep() const {
  const int state = state_;
  // A finished run that is not interactive needs no click, as the timer closes it.
  if ((state == kFailed && failureShown_) || (state == kFinished && inputs_.runMode == kRunInteractive))
    return ui::UiStep::Click(kIdcConversionCancel);
  return ui::UiStep::Wait();
}
