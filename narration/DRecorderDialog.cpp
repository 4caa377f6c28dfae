/*
 * Records narration slide by slide while a slide show runs, or replays existing audio to set new
 * animation timings, and stores the results in the presentation. The buttons drive one state,
 * state_, through OnRecord, OnPlay, Stop and GoToSlide, and Refresh then derives the enabled
 * buttons and texts from that state and the show position. Sound files, markers and slide lengths
 * sit in tables indexed by slide number, which either the owner hands in before the dialog opens
 * or Initialise creates. Recording changes these tables and flags the slide in changed_;
 * StoreChanges later moves the files and writes the flagged slides. Three timers advance the
 * clock, the animations during playback, the level meter and the time display.
 */
#include "narration/DRecorderDialog.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <set>

#include "narration/BusyProgressCtrl.h"
#include "narration/CMarkerCollection.h"
#include "narration/DAudioEditorDialog.h"
#include "narration/DAudioOptionsSheet.h"
#include "narration/NarrationFileTable.h"
#include "narration/NarrationHelp.h"
#include "narration/NarrationMessages.h"
#include "narration/NarrationRun.h"
#include "narration/SoundDevices.h"
#include "narration/WConfiguration.h"
#include "platform/base/AsciiCase.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/UiDriver.h"
#include "shared/DAudioProgressDialog.h"
#include "shared/DButton.h"
#include "shared/DHyperLink.h"
#include "shared/DStatusBar.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PresentationTagTable.h"
#include "shared/Settings.h"
#include "shared/SlideTimingSettings.h"
#include "shared/StringUtil.h"
#include "shared/SysColors.h"

using platform::base::EqualsNoCase;

namespace ui = platform::ui;

namespace {

constexpr uint32_t kLabelBackground = MakeRgb(64, 64, 64);
constexpr uint32_t kRecordingText = MakeRgb(254, 64, 64);
constexpr uint32_t kNormalText = MakeRgb(101, 254, 101);
constexpr uint32_t kMeterGrey = MakeRgb(124, 124, 124);
constexpr uint32_t kBufferBytes = 4096;
constexpr int kTimingTagIndex = 12;
constexpr int kNarrationTagIndex = 19;
// Window geometry (client coordinates): the notes box above the 18
// controls, the status bar with its size grip at the bottom edge.
constexpr int kNotesHeight = 120;
constexpr int kNotesMargin = 8;
constexpr int kNotesTop = 8;  // the notes box's top; its bottom while it is hidden
constexpr int kClientWidth = 408;

// The 18 controls below the notes box, placed for a hidden notes box.
struct Place {
  int id;
  ui::Rect at;
};
constexpr Place kPlaces[] = {
    {DRecorderDialog::kDisplay, {8, 16, 340, 64}},       {DRecorderDialog::kTime, {12, 18, 200, 34}},
    {DRecorderDialog::kStatus, {204, 18, 336, 34}},      {DRecorderDialog::kSlideCounter, {12, 42, 120, 58}},
    {DRecorderDialog::kAnimCounter, {124, 42, 240, 58}}, {DRecorderDialog::kLevel, {348, 16, 360, 64}},
    {DRecorderDialog::kRecord, {8, 70, 32, 94}},         {DRecorderDialog::kPause, {8, 70, 32, 94}},
    {DRecorderDialog::kPlay, {36, 70, 60, 94}},          {DRecorderDialog::kStop, {64, 70, 88, 94}},
    {DRecorderDialog::kPrevious, {92, 70, 116, 94}},     {DRecorderDialog::kNext, {120, 70, 144, 94}},
    {DRecorderDialog::kRemove, {148, 70, 172, 94}},      {DRecorderDialog::kNextAction, {180, 70, 300, 94}},
    {DRecorderDialog::kNotes, {306, 70, 370, 94}},       {DRecorderDialog::kHelp, {376, 70, 400, 94}},
    {DRecorderDialog::kSave, {8, 100, 90, 122}},         {DRecorderDialog::kOptions, {96, 100, 190, 122}},
};
constexpr int kControlsBottom = 122;
constexpr int kClientHeight = kControlsBottom + 8 + DStatusBar::kHeight;  // without notes
constexpr int kBottomGap = 60;

// Formats milliseconds as minutes, seconds and hundredths, cutting off the last digit: 83456
// becomes 01:23:45.
std::u16string Clock3(uint32_t ms) {
  char b[32];
  std::snprintf(b, sizeof b, "%02u:%02u:%02u", ms / 60000, (ms % 60000) / 1000, (ms % 1000) / 10);
  return ui::FromUtf8(b);
}

std::u16string Format(const char* pattern, long a, long b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return ui::FromUtf8(text);
}

}  // namespace

DRecorderDialog::DRecorderDialog(WConfiguration* configuration, ui::Window* parent)
    : DDialog(kTemplate, parent) {
  SetName(u"DRecorderDialog");
  SetText(u"Narrations");
  // The controller may be null here. Construction tolerates that, and OnInitDialog then reports
  // the error and closes the dialog.
  controller_ = CurrentController();
  Build();
  SetUpConfiguration(configuration);
  frameLookEnabled = 1;
}

DRecorderDialog::~DRecorderDialog() = default;

void DRecorderDialog::Build() {
  struct B {
    int id;
    const char16_t* text;
    const char16_t* tooltip;
    int image;
  };
  const B buttons[] = {
      {kRecord, u"", u"Record", 1226},
      {kPause, u"", u"Pause", 1223},
      {kPlay, u"", u"Play", 1224},
      {kStop, u"", u"Stop", 1227},
      {kPrevious, u"", u"Go to previous slide", 1262},
      {kNext, u"", u"Go to next slide", 1267},
      {kRemove, u"", u"Remove audio from current slide", 1289},
      {kNextAction, u"Next Animation", u"Trigger the next animation or slide", 0},
      {kSave, u"&Save", u"Save current changes to presentation", 0},
      {kOptions, u"&Options...", u"Change audio options", 0},
      {kHelp, u"", u"View Help", 1295},
  };
  for (const B& b : buttons) {
    DButton& button = Add(std::make_unique<DButton>(b.id, b.text));
    button.SetDefault(b.id == kNextAction);
    button.SetTooltip(b.tooltip);
    // Image 0 marks a button that has a text instead. Initialise replaces the record button's
    // entry in timing mode.
    images_[b.id] = b.image;
  }
  AddCheckBox(kNotes, u"&Notes");
  notesTooltip_ = u"Show/Hide presentation notes";
  for (int id : {kTime, kStatus, kSlideCounter, kAnimCounter, kDisplay})
    Add(std::make_unique<DHyperLink>(id));
  Add(std::make_unique<BusyProgressCtrl>(kLevel, 10, 0));
  ui::Edit& notes = AddEdit(kNotesBox);
  notes.readOnly = true;
  notes.multiLine = true;
  Add(std::make_unique<DStatusBar>()).sizeGrip = false;  // no panes: it is the size grip
  for (const Place& p : kPlaces)
    if (ui::Control* c = Find(p.id)) c->SetBounds(p.at);
  // Handlers.
  On(kRecord, ui::Code::kClicked, [this](const ui::Notification&) { OnRecord(); });
  On(kPause, ui::Code::kClicked, [this](const ui::Notification&) { OnPause(); });
  On(kPlay, ui::Code::kClicked, [this](const ui::Notification&) { OnPlay(); });
  On(kStop, ui::Code::kClicked, [this](const ui::Notification&) { OnStopCommand(); });
  On(kPrevious, ui::Code::kClicked, [this](const ui::Notification&) { GoToSlide(-1); });
  On(kNext, ui::Code::kClicked, [this](const ui::Notification&) { GoToSlide(+1); });
  On(kRemove, ui::Code::kClicked, [this](const ui::Notification&) { OnRemove(); });
  On(kNextAction, ui::Code::kClicked, [this](const ui::Notification&) { OnNextAction(); });
  On(kSave, ui::Code::kClicked, [this](const ui::Notification&) { OnSaveButton(); });
  On(kOptions, ui::Code::kClicked, [this](const ui::Notification&) { OnOptions(); });
  On(kHelp, ui::Code::kClicked, [this](const ui::Notification&) { OnHelp(); });
  On(kNotes, ui::Code::kClicked, [this](const ui::Notification&) { OnNotes(); });
}

// A configuration passed in stays the caller's and must outlive the dialog; for null the dialog
// creates and owns one. The raw pointer configuration_ is what the other methods use in both
// cases.
void DRecorderDialog::SetUpConfiguration(WConfiguration* configuration) {
  if (configuration) {
    ownConfiguration_.reset();
    configuration_ = configuration;
  } else {
    ownConfiguration_ = std::make_unique<WConfiguration>();
    configuration_ = ownConfiguration_.get();
  }
  sound_.SetFormat(configuration_->GetChannels(), configuration_->GetFrequency(), configuration_->GetBits());
  if (controller_) {
    try {
      const std::u16string folder = controller_->GetPresentationFolder();
      const std::u16string base = controller_->GetPresentationPathNoExt();
      // For a presentation named Talk this gives the folder Talk_assets beside it. If the
      // controller throws, the folder is left unset and construction goes on.
      assetsFolder_ = CombinePath(folder, GetPathFileName(base) + u"_assets");
    } catch (const std::exception&) {}
  }
}

void DRecorderDialog::SetSoundFormat(int channels, int rate, int bits) {
  sound_.SetFormat(channels, rate, bits);
  // Kept apart from sound_, because playing a slide loads its file into sound_ and replaces the
  // format there. OnRecord puts this copy back before it records.
  recordFormat_ = sound_.GetFormat();
  formatGiven_ = true;
}

void DRecorderDialog::SetFileTable(NarrationFileTable* table) {
  // The dialog does not own a table, markers or lengths set from outside, so they must live as
  // long as it uses them. Initialise builds its own for those still null, so these setters have to
  // run before the dialog opens.
  ownTable_.reset();
  table_ = table;
}
void DRecorderDialog::SetMarkers(CMarkerCollection* markers) {
  ownMarkers_.reset();
  markers_ = markers;
}
void DRecorderDialog::SetSlideLengths(std::vector<double>* lengths) {
  ownLengths_.reset();
  lengths_ = lengths;
}

DRecorderDialog::ButtonLook DRecorderDialog::Look(int id) const {
  ButtonLook look;
  if (auto* b = Get<DButton>(id)) look.tooltip = b->Tooltip();
  if (id == kNotes) look.tooltip = notesTooltip_;
  auto it = images_.find(id);
  if (it != images_.end()) look.image = it->second;
  return look;
}

DHyperLink* DRecorderDialog::Label(int id) const { return Get<DHyperLink>(id); }
BusyProgressCtrl* DRecorderDialog::LevelMeter() const { return Get<BusyProgressCtrl>(kLevel); }

// The 32-bit value wraps around after about 49.7 days. Unsigned differences of two readings stay
// right across a wrap, so callers should subtract readings and not compare them.
uint32_t DRecorderDialog::Stopwatch() const { return uint32_t(ui::NowMs()); }

long DRecorderDialog::Position() { return controller_ ? controller_->GetShowPosition() : -1; }

bool DRecorderDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = kNarrationIconId;
  // A failure anywhere in the set-up, such as a missing controller, ends in one message and a
  // cancelled dialog instead of an exception leaving the handler.
  try {
    if (!controller_) throw std::runtime_error("no presentation");
    return Initialise();
  } catch (const std::exception&) {
    NarrationMessage(this, u"Error occured! Sound Recorder will close now.");
    EndDialog(ui::kIdCancel);
    return false;
  }
}

// Sets up the controls first, then the window size, then the slide tables, and starts the timers
// last, since their handlers use the markers and lengths. The first Refresh also needs the tables,
// because it looks up the current slide in them.
bool DRecorderDialog::Initialise() {
  SetCaption(setTimings_ ? u"Set Audio Timings" : u"Record Audio");
  state_ = kReady;
  elapsed_ = 0;
  modified_ = 0;
  for (int id : {kDisplay, kSlideCounter, kAnimCounter, kStatus, kTime}) {
    Label(id)->SetBkColor(kLabelBackground);
    Label(id)->SetTextColor(kNormalText);
  }
  if (setTimings_) {
    Get<DButton>(kRecord)->SetTooltip(u"Set Timings");
    images_[kRecord] = 1275;
  }
  ShowItem(kPause, false);
  BusyProgressCtrl& meter = *LevelMeter();
  meter.count = 10;
  meter.gap = 0;
  meter.SetMode(2);
  meter.SetOrientation(2);
  meter.background = meter.offFill = meter.onFill = kMeterGrey;
  meter.minimum = 0;
  meter.maximum = 256;
  meter.position = 0;
  meter.RecalcLayout();
  // Window sizes with and without the notes box (the frame around the
  // client area added); the controls keep their distance below the box.
  const ui::Rect frame = WindowRect(), client = ClientRect();
  // The sizes are kept as whole window sizes, so the frame's share is measured here and added to
  // the client size. Opening the notes adds 120 + 8 = 128 pixels of height.
  const int extraWidth = frame.Width() - client.Width(), extraHeight = frame.Height() - client.Height();
  withoutNotes_ = {kClientWidth + extraWidth, kClientHeight + extraHeight};
  withNotes_ = {withoutNotes_.width, withoutNotes_.height + kNotesHeight + kNotesMargin};
  smallestWithNotes_ = withNotes_;
  // Stores how far each control lies below the top of the notes box: the record button at 70 gets
  // 70 - 8 = 62. LayOutControls adds this to a line that moves with the box.
  for (const Place& p : kPlaces) distances_[p.id] = p.at.top - kNotesTop;
  // Layout, size limits and the size grip are ignored until this is set, because they depend on
  // the sizes and distances computed just above.
  layoutEnabled_ = 1;
  notesOpen_ = ReadAddInBool(u"NotesOpen", false) ? 1 : 0;
  CheckItem(kNotes, notesOpen_);
  LayOutNotes();
  // Centres the window horizontally with its bottom edge 60 pixels above the screen's. This comes
  // after LayOutNotes so that the height used is the final one, and LayOutNotes keeps that bottom
  // edge later on.
  if (bottomPlacement_) {
    const ui::Metrics& m = ui::GetMetrics();
    const ui::Rect r = WindowRect();
    const int left = (m.screenWidth - r.Width()) / 2;
    const int bottom = m.screenHeight - kBottomGap;
    SetWindowRect({left, bottom - r.Height(), left + r.Width(), bottom});
    Show(true);
  }
  const long n = controller_->GetSlideCount();
  try {
    showPresentation_ = controller_->GetPresentation();
  } catch (const std::exception&) {}
  settings_ = std::make_unique<SlideTimingSettings>(controller_);
  // Slides count from 1, so the per-slide tables have n + 1 entries and entry 0 stands for no
  // slide.
  changed_.assign(size_t(n + 1), 0);
  if (!lengths_) {
    ownLengths_ = std::make_unique<std::vector<double>>(size_t(n + 1), 0.0);
    lengths_ = ownLengths_.get();
  }
  // Lengths from the owner may cover fewer slides than the show has. They are extended in place
  // with zeros, so the owner's vector grows too.
  if (lengths_->size() < size_t(n + 1)) lengths_->resize(size_t(n + 1), 0.0);
  if (!table_) {
    ownTable_ = std::make_unique<NarrationFileTable>();
    ownTable_->SetSize(int(n + 1));
    // Takes over the narration files the presentation already names, but just those that exist on
    // disk; the other slides keep an empty entry and count as having no audio.
    for (long i = 1; i <= n; ++i) {
      const std::u16string path = controller_->GetSlideNarration(i, u"");
      if (!path.empty() && FileExists(path)) ownTable_->SetAt(path, int(i));
    }
    table_ = ownTable_.get();
  }
  bool hasAudio = false;
  if (!markers_) {
    ownMarkers_ = std::make_unique<CMarkerCollection>(int(n + 1));
    markers_ = ownMarkers_.get();
    markers_->animationStep = 1;
    modified_ = 0;
    ReadPresentationNarration(*settings_, n, *markers_, *table_, *lengths_, hasAudio, this, nullptr);
  } else {
    // The show starts over on its current slide, at its first step.
    controller_->GotoShowSlide(controller_->GetShowPosition(), -1);
    markers_->animationStep = 1;
  }
  Refresh();
  if (setTimings_ && !hasAudio)
    NarrationMessage(this,
                     u"There is no audio detected for this presentation.  \nYou will need to record "
                     u"Narrations before being able to set timings.",
                     ui::kMbOk | ui::kMbIconExclamation);
  // Timer 1 advances the clock and the playback, timer 2 the level meter, and timer 3 the time
  // display, which needs no more than ten updates a second.
  SetTimer(1, 10);
  SetTimer(2, 10);
  SetTimer(3, 100);
  return true;
}

void DRecorderDialog::LayOutNotes() {
  ShowItem(kNotesBox, notesOpen_ != 0);
  // The window grows upwards by the notes box and shrinks back: its bottom
  // edge stays.
  const ui::Rect now = WindowRect();
  const ui::Size want = notesOpen_ ? withNotes_ : withoutNotes_;
  SetWindowRect({now.left, now.bottom - want.height, now.left + want.width, now.bottom});
  LayOutControls();
}

// Moves the controls vertically and leaves their left and right edges as they are. Example: with
// the notes open at their first size the client area is 128 pixels higher, so the line is at 8 +
// 128 = 136, the notes box ends at 128 and the record button goes to 136 + 62 = 198. Further
// height gained by sizing goes to the notes box.
void DRecorderDialog::LayOutControls() {
  if (!layoutEnabled_) return;
  const ui::Rect client = ClientRect();
  // The line the controls keep their distance to: the notes box's bottom
  // and the margin below it, or the box's top while it is hidden.
  const int line = notesOpen_ ? client.Height() - (kClientHeight - kNotesTop) : kNotesTop;
  if (ui::Control* box = Find(kNotesBox))
    box->SetBounds(
        {8, kNotesTop, client.Width() - 8, notesOpen_ ? line - kNotesMargin : kNotesTop + kNotesHeight});
  const int notesBottom = line;
  for (const auto& [id, distance] : distances_)
    if (ui::Control* c = Find(id)) {
      // Bounds is read first so that the control's own height and horizontal place survive the
      // move.
      const ui::Rect b = c->Bounds();
      c->SetBounds({b.left, notesBottom + distance, b.right, notesBottom + distance + b.Height()});
    }
  if (auto* bar = Get<DStatusBar>(DStatusBar::kDefaultId)) {
    bar->sizeGrip = notesOpen_ != 0;
    bar->Reposition(client);
  }
}

void DRecorderDialog::OnSize(int width, int height) {
  DDialog::OnSize(width, height);
  if (!layoutEnabled_) return;
  if (notesOpen_) {
    const ui::Rect r = WindowRect();
    // Remembers the user's size, so that hiding the notes and showing them again brings it back.
    // The smallest size stays in smallestWithNotes_.
    withNotes_ = {r.Width(), r.Height()};
  }
  LayOutControls();
}

void DRecorderDialog::OnGetMinMaxInfo(ui::Size& minimum, ui::Size& maximum) const {
  if (!layoutEnabled_) return;
  // With the notes open the window can grow; without them its size is fixed.
  minimum = notesOpen_ ? smallestWithNotes_ : withoutNotes_;
  if (!notesOpen_) maximum = withoutNotes_;
}

bool DRecorderDialog::InSizeGrip(ui::Point screen) const {
  const auto* bar = Get<DStatusBar>(DStatusBar::kDefaultId);
  if (!bar || !bar->sizeGrip || !layoutEnabled_) return false;
  const ui::Rect b = bar->Bounds();
  const ui::Point p = ScreenToClient(screen);
  return p.x >= b.right - DStatusBar::kGripWidth && p.x < b.right && p.y >= b.top && p.y < b.bottom;
}

int DRecorderDialog::OnNcHitTest(ui::Point screen) {
  if (InSizeGrip(screen)) return ui::kHtBottomRight;
  return DDialog::OnNcHitTest(screen);
}

// Runs the sizing drag itself: the starting size and the pointer's screen position are kept, and
// the mouse is captured so that moves outside the window still arrive. OnLButtonUp ends it.
void DRecorderDialog::OnNcLButtonDown(int hit, ui::Point screen) {
  if (hit == ui::kHtBottomRight && notesOpen_) {
    sizing_ = true;
    sizeFrom_ = screen;
    const ui::Rect r = WindowRect();
    sizeStart_ = {r.Width(), r.Height()};
    SetCapture();
    return;
  }
  DDialog::OnNcLButtonDown(hit, screen);
}

void DRecorderDialog::OnMouseMove(ui::Point client) {
  if (sizing_) {
    // The pointer is compared in screen coordinates and against the start of the drag, not the
    // previous move, so rounding or a limited size does not add up over many moves.
    const ui::Point p = ClientToScreen(client);
    SizeByUser(sizeStart_.width + p.x - sizeFrom_.x, sizeStart_.height + p.y - sizeFrom_.y);
    return;
  }
  DDialog::OnMouseMove(client);
}

void DRecorderDialog::OnLButtonUp(ui::Point client) {
  if (sizing_) {
    sizing_ = false;
    ReleaseCapture();
    return;
  }
  DDialog::OnLButtonUp(client);
}

void DRecorderDialog::OnDestroy() {
  KillTimer(1);
  KillTimer(2);
  KillTimer(3);
}

// ---- refreshing ----

void DRecorderDialog::Refresh() {
  // Has to come first: it resets an out-of-range state_ to kReady before RefreshStatus uses it as
  // an index, and it sets nextAction_ for the caption and for OnNextAction.
  RefreshControls();
  RefreshNotes();
  RefreshCounters();
  RefreshStatus();
  RefreshTime();
  Redraw();
}

void DRecorderDialog::RefreshControls() {
  const long s = Position();
  const long n = controller_->GetSlideCount();
  // The step counts from 1, the slide before its first animation. With 2 animations, steps 1 and 2
  // offer the next animation, and step 3 moves on to the next slide, or to the end on the last
  // one.
  const int oldStep = markers_->animationStep;
  const long a = controller_->CountAnimations(s);
  if (oldStep < a + 1)
    nextAction_ = kNextAnimation;
  else if (s < n)
    nextAction_ = configuration_->GetRecordPerSlide() ? kFinishSlide : kNextSlide;
  else
    nextAction_ = state_ != kReady ? kFinishAll : kEndOfSlides;
  static const char16_t* kActionText[] = {u"End of Slides", u"Next Animation", u"Next Slide", u"Finish Slide",
                                          u"Finish All"};
  SetItemText(kNextAction, kActionText[nextAction_]);
  // On slide 1 the button stays usable once an animation has run, because GoToSlide(-1) then
  // rewinds the slide to its first step.
  const bool previousOn = !(s == 1 && oldStep <= 1);
  const bool nextOn = s < n;
  // Tests the file itself and not just the table entry, so a slide whose file has gone missing
  // offers no playback.
  const bool hasAudio = FileExists(table_->GetAt(int(s)));
  const bool recordOn = setTimings_ ? hasAudio : true;
  const bool removeOn = setTimings_ ? false : hasAudio;
  if (state_ < kReady || state_ > kPlaying) state_ = kReady;
  const bool ready = state_ == kReady;
  const bool running = state_ == kRecording || state_ == kTiming;
  // The comparisons here rely on the order of the states: ready comes first, then recording,
  // timing and their pauses, and then paused and running playback. A new state has to fit into
  // this order and into the text table of RefreshStatus.
  EnableItem(kRecord, (state_ <= kRecordingPaused) && recordOn);
  ShowItem(kRecord, !running);
  EnableItem(kPlay, (ready || state_ >= kPlaybackPaused) && hasAudio);
  ShowItem(kPlay, state_ != kPlaying);
  EnableItem(kStop, !ready);
  const bool pauseShown = running || state_ == kPlaying;
  ShowItem(kPause, pauseShown);
  if (pauseShown) {
    if (auto* pause = Find(kPause)) {
      // There is one pause button for two jobs. It takes the place of the button it stands in for,
      // record or play, which was hidden just above.
      const int at = running ? kRecord : kPlay;
      if (auto* place = Find(at)) pause->SetBounds(place->Bounds());
    }
  }
  // Saving, options and changing slides wait until nothing is recorded or played, so they do not
  // meet half-finished tables.
  for (int id : {kHelp, kSave, kOptions}) EnableItem(id, ready);
  EnableItem(kPrevious, ready && previousOn);
  EnableItem(kNext, ready && nextOn);
  EnableItem(kRemove, ready && removeOn);
  EnableItem(kNextAction, running && nextAction_ != kEndOfSlides);
  for (int id : {kStatus, kTime}) Label(id)->SetTextColor(running ? kRecordingText : kNormalText);
}

void DRecorderDialog::RefreshCounters() {
  const long s = Position();
  Label(kSlideCounter)->SetText(Format("Slide %ld/%ld", s, controller_->GetSlideCount()));
  const long a = controller_->CountAnimations(s);
  // Shows one more step than there are animations, since the slide's first view counts as a step:
  // 3 animations start as "Anim 1/4". A negative count leaves the label empty.
  Label(kAnimCounter)->SetText(a < 0 ? u"" : Format("Anim %ld/%ld", markers_->animationStep, a + 1));
}

void DRecorderDialog::RefreshStatus() {
  static const char16_t* kText[] = {u"Press Record to Begin",
                                    u"Recording...",
                                    u"Timing...",
                                    u"Paused...",
                                    u"Paused...",
                                    u"Paused...",
                                    u"Playing..."};
  // Indexed by the state's number, so the order of the texts must match the order of the states.
  std::u16string text = kText[state_];
  if (state_ == kReady && setTimings_) text = u"Press Timer to Begin";
  Label(kStatus)->SetText(text);
}

void DRecorderDialog::RefreshTime() {
  const long s = Position();
  const std::u16string t = Clock3(elapsed_);
  std::u16string second = t;
  // While a recording runs or is paused, the slide's stored length is about to be replaced, so the
  // elapsed time is shown twice. Otherwise the second time is the stored length, rounded to whole
  // milliseconds, or zero for a position outside the table.
  if (state_ != kRecording && state_ != kRecordingPaused) {
    const double length = s >= 0 && size_t(s) < lengths_->size() ? (*lengths_)[size_t(s)] : 0.0;
    second = Clock3(uint32_t(std::floor(length + 0.5)));
  }
  Label(kTime)->SetText(t + u" / " + second);
}

void DRecorderDialog::RefreshNotes() {
  const long s = Position();
  SetItemText(kNotesBox, s > 0 ? controller_->GetSlideNotesText(s) : u"");
}

// ---- commands ----

bool DRecorderDialog::Fail(const char16_t* text) {
  NarrationMessage(this, text, ui::kMbOk);
  return false;
}

// Replaces the contents and format of sound_ with the slide's file. On a format the device cannot
// play it shows a message and returns false, and callers then leave their state unchanged.
bool DRecorderDialog::LoadSlideSound(long slide) {
  sound_.LoadFromFile(table_->GetAt(int(slide)));
  if (!IsWaveOutFormatSupported(deviceId_, sound_)) return Fail(u"This file is not a valid WAV audio file.");
  return true;
}

bool DRecorderDialog::StartPlayback() {
  player_.SetWave(sound_);
  player_.SetDevice(deviceId_);
  if (!player_.Open()) return Fail(u"Unable to open output device.");
  if (!player_.Play(0, -1)) return Fail(u"Unable to start playback.");
  return true;
}

// Handles start, pause and resume for both recording and timing; OnPause comes here as well.
// Timing plays the slide's existing audio in place of recording, so each step acts on player_ or
// recorder_ depending on setTimings_. A step that fails returns before state_ changes, so the
// buttons keep matching what the device does.
void DRecorderDialog::OnRecord() {
  switch (state_) {
    case kReady: {
      long s = Position();
      if (setTimings_) {
        if (!LoadSlideSound(s) || !StartPlayback()) return;
      } else {
        // The recording takes its format again (playing loaded another):
        // the one given by the owner, else the configured one.
        if (formatGiven_)
          sound_.SetFormat(recordFormat_.channels, int(recordFormat_.samplesPerSec),
                           recordFormat_.bitsPerSample);
        else
          sound_.SetFormat(configuration_->GetChannels(), configuration_->GetFrequency(),
                           configuration_->GetBits());
        // A device that is not there is told as such, not as a bad format.
        const int query = QueryWaveInFormat(deviceId_, sound_);
        if (query == platform::audio::kBadFormat) return void(Fail(u"Invalid wave format."));
        if (query != platform::audio::kOk)
          return void(Fail(u"Unable to open wave input device.  Check your microphone."));
        recorder_.SetFormat(sound_.GetFormat());
        recorder_.SetDevice(deviceId_);
        if (!recorder_.Open())
          return void(Fail(u"Unable to open wave input device.  Check your microphone."));
        if (!recorder_.Start(kBufferBytes)) return void(Fail(u"Unable to start recording."));
      }
      // Only a started recording or timing changes the slide.
      modified_ = 1;
      if (s >= 0 && size_t(s) < changed_.size()) changed_[size_t(s)] = 1;
      s = Position();
      // The old markers go before the new start marker is added, which puts it at index 0. OnTimer
      // depends on this, since it reads the first animation at index 1.
      markers_->ClearSlide(int(s));
      markers_->AddMarker(int(s), kMarkerSlideStart, 0, 0);
      // Animation markers are measured from startTime_, while elapsed_ grows by ticks from
      // lastTick_. Both start from the same reading so that the recorded times and the clock
      // agree.
      startTime_ = Stopwatch();
      lastTick_ = startTime_;
      pauseStart_ = 0;
      state_ = setTimings_ ? kTiming : kRecording;
      break;
    }
    case kRecording:
    case kTiming:
      if (setTimings_) {
        if (!player_.Pause()) return void(Fail(u"Unable to pause timings."));
      } else if (!recorder_.Pause()) {
        return void(Fail(u"Unable to pause recording."));
      }
      pauseStart_ = Stopwatch();
      state_ = setTimings_ ? kTimingPaused : kRecordingPaused;
      break;
    case kTimingPaused:
    case kRecordingPaused:
      if (setTimings_) {
        if (!player_.Resume()) return void(Fail(u"Unable to continue timings."));
      } else if (!recorder_.Resume()) {
        return void(Fail(u"Unable to continue recording."));
      }
      // Shifts the start by the length of the pause, so that it does not count in later markers.
      // Started at 1000, paused at 5000 and resumed at 8000, the start becomes 4000, and an
      // animation at 9000 is marked at 5000 ms: 4000 before the pause and 1000 after it.
      startTime_ += Stopwatch() - pauseStart_;
      lastTick_ = Stopwatch();
      state_ = setTimings_ ? kTiming : kRecording;
      break;
    case kPlaybackPaused:
    case kPlaying:
      state_ = kReady;
      break;
    default:
      break;
  }
  Refresh();
}

void DRecorderDialog::OnPause() {
  // The range covers recording, timing and their pauses, which depends on the order of the states.
  if (state_ >= kRecording && state_ <= kRecordingPaused)
    OnRecord();
  else if (state_ == kPlaybackPaused || state_ == kPlaying)
    OnPlay();
}

// Starts, pauses or resumes playback of the current slide, and does nothing while recording or
// timing. As in OnRecord, the state changes after the player has accepted the request.
void DRecorderDialog::OnPlay() {
  switch (state_) {
    case kReady:
      if (!LoadSlideSound(Position()) || !StartPlayback()) return;
      // Ticks add the time since lastTick_, so it is set anew here to keep idle or paused time out
      // of elapsed_.
      lastTick_ = Stopwatch();
      state_ = kPlaying;
      break;
    case kPlaybackPaused:
      if (!player_.Resume()) return void(Fail(u"Unable to continue playback."));
      lastTick_ = Stopwatch();
      state_ = kPlaying;
      break;
    case kPlaying:
      if (!player_.Pause()) return void(Fail(u"Unable to pause playback."));
      state_ = kPlaybackPaused;
      break;
    default:
      return;
  }
  Refresh();
}

// Ends whatever is running, stores its result and returns the show to the slide's first step.
// OnNextAction, GoToSlide, Closing and the end of playback in OnTimer come through here. The state
// becomes ready even after a failure, which has then been reported by a message.
void DRecorderDialog::Stop() {
  // Clears the shared peak value as well as the meter, since timer 2 copies that value to the
  // meter and would bring the old level back.
  PeakLevelLeft = 0;
  LevelMeter()->position = 0;
  const long s = Position();
  bool ok = true;
  if (state_ == kRecording || state_ == kRecordingPaused) {
    if (!recorder_.Close()) {
      ok = Fail(u"Unable to stop recording.");
    } else {
      sound_ = recorder_.GetWave();
      const std::u16string path = MakeUniqueWorkFilePath(std::u16string(u"rec"));
      try {
        sound_.SaveToFile(path);
        // Reached once the file has been written, so a failed save leaves the slide's previous
        // entry in the table.
        table_->SetAt(path, int(s));
      } catch (const std::exception&) {
        ok = Fail(u"Unable to stop recording.");
      }
      // The length is kept in milliseconds: 66150 frames at 44100 samples a second give 1500. A
      // format without a sample rate counts as length 0 and avoids a division by zero.
      const WaveFormat& f = sound_.GetFormat();
      (*lengths_)[size_t(s)] =
          f.samplesPerSec ? double(sound_.GetFrameCount()) / f.samplesPerSec * 1000 : 0.0;
      // The length marker closes the slide's list after its animations. OnTimer leaves out the
      // last marker when it looks for animations, and OnRemove reads the length from it.
      markers_->AddMarker(int(s), kMarkerSlideLength, (*lengths_)[size_t(s)], settings_->GetAutoAdvance(s));
    }
  } else if (state_ == kTiming || state_ == kTimingPaused) {
    if (!player_.Stop()) {
      ok = Fail(u"Unable to stop playback.");
    } else {
      // Timing leaves the audio alone, so the known slide length is used again to close the new
      // list of markers.
      markers_->AddMarker(int(s), kMarkerSlideLength, (*lengths_)[size_t(s)], settings_->GetAutoAdvance(s));
    }
  } else if (state_ == kPlaybackPaused || state_ == kPlaying) {
    if (!player_.Stop()) ok = Fail(u"Unable to stop playback.");
  }
  // Rewinds the show if animations have run, so that the next recording or playback starts from
  // the same view as its first marker.
  if (ok && state_ != kReady && markers_->animationStep > 1) {
    controller_->GotoShowSlide(s, -1);
    markers_->animationStep = 1;
  }
  elapsed_ = 0;
  state_ = kReady;
  Refresh();
}

void DRecorderDialog::OnNextAction() {
  const long s = Position();
  switch (nextAction_) {
    case kNextAnimation:
      if (state_ >= kRecording && state_ <= kRecordingPaused) {
        // In a pause the clock stands still, so the marker gets the moment the pause began.
        const uint32_t now = state_ == kRecording || state_ == kTiming ? Stopwatch() : pauseStart_;
        // Subtracting and converting in 32 bits first keeps the distance right when the stopwatch
        // has wrapped around in between.
        markers_->AddMarker(int(s), kMarkerAnimation, double(uint32_t(now - startTime_)), 1);
      }
      if (state_ != kPlaybackPaused) {
        controller_->ShowNext();
        // The step must follow each ShowNext, because the counter, the next action and the marker
        // lookup during playback are all based on it.
        ++markers_->animationStep;
      }
      Refresh();
      break;
    case kNextSlide:
      // GoToSlide still sees the running state here, so it ends this slide's recording and begins
      // one on the next slide.
      GoToSlide(+1);
      break;
    case kFinishSlide:
      // Stopping first makes the state ready, so GoToSlide changes the slide without starting a
      // new recording. This is the difference from kNextSlide, chosen when the configuration
      // records per slide.
      Stop();
      GoToSlide(+1);
      break;
    case kFinishAll:
      Stop();
      break;
    default:
      break;
  }
}

// Changes the slide and carries on with what was running: playback, recording or timing starts
// again on the new slide, but a paused one stays stopped. Stop has to run before the show moves,
// because it files the recording under the current position.
void DRecorderDialog::GoToSlide(int delta) {
  const long s = Position();
  // Going back from slide 1 gives slide 1 again, which restarts its animations. There is no upper
  // limit here; the next button and the next action are offered below the last slide.
  const long target = delta < 0 ? std::max<long>(s - 1, 1) : s + 1;
  const int before = state_;
  if (before != kReady) Stop();
  controller_->GotoShowSlide(target, -1);
  markers_->animationStep = 1;
  if (before == kPlaying) OnPlay();
  if (before == kRecording || before == kTiming) OnRecord();
  Refresh();
}

void DRecorderDialog::OnRemove() {
  const long s = Position();
  modified_ = 1;
  changed_[size_t(s)] = 1;
  // Empties the table entry and leaves the file on disk. The presentation itself changes later,
  // when StoreChanges finds this flagged slide without an entry.
  table_->SetAt(u"", int(s));
  double length = 0;
  int flag = 0;
  // Without audio the slide still keeps a duration: the last marker's distance and flag are read
  // before the list is cleared, then go into a new list of just a start and a length marker.
  if (const CMarker* last = markers_->GetLastMarker(int(s))) {
    length = std::floor(last->GetDistance() + 0.5);
    flag = last->GetFlag();
  }
  markers_->ClearSlide(int(s));
  // An enabled mode 1 overrides the old length with its own seconds, converted to milliseconds:
  // 12.5 becomes 12500.
  if (settings_->IsModeEnabled(1)) length = std::floor(double(settings_->GetModeSeconds(1)) * 1000 + 0.5);
  markers_->AddMarker(int(s), kMarkerSlideStart, 0, 0);
  markers_->AddMarker(int(s), kMarkerSlideLength, length, flag);
  Refresh();
}

// Adds the time since the last tick while something runs. lastTick_ moves on in the other states
// too, so a pause is not added afterwards, and timers 1 and 3 can both call this without counting
// a span twice.
void DRecorderDialog::Tick() {
  const uint32_t now = Stopwatch();
  if (state_ == kRecording || state_ == kTiming || state_ == kPlaying) elapsed_ += now - lastTick_;
  lastTick_ = now;
}

// Activates the slide show window if another presentation has become the active one. Errors are
// dropped, because this runs on a frequent timer and the next tick tries again.
void DRecorderDialog::BringShowForward() {
  if (!showPresentation_) return;
  try {
    if (controller_->GetActivePresentation() == showPresentation_) return;
    platform::com::Call(platform::com::Get(showPresentation_, u"SlideShowWindow").ToObject(), u"Activate");
  } catch (const std::exception&) {}
}

void DRecorderDialog::OnTimer(int id) {
  if (id == 1) {
    Tick();
    // Playback that has reached its end is noticed here and goes through Stop, which also rewinds
    // the show.
    if (state_ == kPlaying && !player_.IsPlaying()) Stop();
    // Showing another window can run this timer again from inside; such a
    // tick leaves the show alone.
    static bool inside = false;
    if (inside) return;
    inside = true;
    BringShowForward();
    inside = false;
    if (state_ == kPlaying) {
      const long s = Position();
      const int index = markers_->animationStep;
      const int count = markers_->GetCount(int(s));
      // Leaves out the closing length marker. With a start, two animations and a length, the count
      // is 4: steps 1 and 2 each wait for their marker, and step 3 finds nothing more to show. At
      // most one animation is triggered per tick.
      if (index < count - 1) {
        const CMarker& m = markers_->GetMarker(int(s), index);
        if (double(elapsed_) > std::trunc(m.GetDistance())) {
          controller_->ShowNext();
          ++markers_->animationStep;
          RefreshCounters();
        }
      }
    }
  } else if (id == 2) {
    BusyProgressCtrl& meter = *LevelMeter();
    meter.position = PeakLevelLeft;
    meter.Paint();
  } else if (id == 3) {
    Tick();  // the display shows the time up to now
    RefreshTime();
  }
}

// ---- saving ----

void DRecorderDialog::StoreSlideNarration(int slide) {
  const std::u16string name = GetPathFileName(controller_->GetPresentationPathNoExt());
  char number[16];
  // Slide 7 of Talk gets Talk_007.wav.
  std::snprintf(number, sizeof number, "_%03d.wav", slide);
  const std::u16string target = CombinePath(assetsFolder_, name + ui::FromUtf8(number));
  const std::u16string entry = table_->GetAt(slide);
  // Nothing is moved for a slide without audio or one already stored under its own name; case is
  // ignored in that comparison.
  if (entry.empty() || EqualsNoCase(entry, target)) return;
  CreateFolder(assetsFolder_, true);
  // Another slide may still use the file with this name. It is moved to a temporary name and its
  // table entry follows, so that the move below does not overwrite its audio. That slide is
  // flagged as changed, since its path is now different.
  for (int k = table_->Find(target); k >= 0; k = table_->Find(target)) {
    const std::u16string tmp = MakeUniqueWorkFilePath(std::u16string(u"mov"));
    if (owner_)
      owner_->RenameReferencedFile(target, tmp);  // the editor's sound may read from it
    else if (!MoveFileTo(target, tmp, true))
      break;
    table_->SetAt(tmp, k);
    changed_[size_t(k)] = 1;
  }
  // The entry changes after a successful move; otherwise it goes on naming the file where it still
  // is.
  if (MoveFileTo(entry, target, true)) table_->SetAt(target, slide);
}

// Runs in three stages: it collects the slides to write, gives their files the standard names, and
// then writes timings and narration to the presentation. The order matters, since the last stage
// reads the paths that the moves have put into the table. It does nothing unless something was
// modified.
void DRecorderDialog::StoreChanges() {
  if (modified_ != 1) return;
  const long n = controller_->GetSlideCount();
  DAudioProgressDialog progress(this);
  progress.SetMessage(u"Saving presentation...");
  progress.SetRange(0, int(n + 1));
  progress.Show(true);
  if (saved_.empty()) saved_.assign(size_t(n + 1), 0);
  // Narration goes into the presentation just when there is no owner and the dialog is not in
  // timing mode. The slide flags are updated in the other cases too.
  const bool written = !owner_ && !setTimings_;
  // The slides whose narration is written into the presentation.
  std::set<int> store;
  for (long i = 1; i <= n; ++i) {
    const std::u16string entry = table_->GetAt(int(i));
    if (!written || entry.empty()) continue;
    // Besides changed slides, this picks up those whose narration tag names a different file than
    // the table does.
    if (changed_[size_t(i)] || (controller_->SlideHasNarration(i) &&
                                !EqualsNoCase(controller_->GetSlideTag(i, kNarrationTagIndex), entry)))
      store.insert(int(i));
  }
  if (storeFiles_ && !store.empty()) {
    // Every file that moves goes to a temporary name first, so that a slide
    // whose file another slide's standard name would overwrite keeps it:
    // that slide is stored too, under its own name.
    const std::u16string name = GetPathFileName(controller_->GetPresentationPathNoExt());
    auto targetOf = [&](int i) {
      char number[16];
      std::snprintf(number, sizeof number, "_%03d.wav", i);
      return CombinePath(assetsFolder_, name + ui::FromUtf8(number));
    };
    // Repeats until no slide is added, because each added slide brings its own target name, which
    // may belong to yet another slide. If slide 2 is stored and slide 5 uses the file named _002,
    // slide 5 joins; the next pass checks who uses _005. Each pass walks a copy, so additions wait
    // for the next one.
    for (bool grew = true; grew;) {
      grew = false;
      for (int i : std::set<int>(store)) {
        const int k = table_->Find(targetOf(i));
        if (k > 0 && k != i && !store.count(k)) {
          store.insert(k);
          changed_[size_t(k)] = 1;
          grew = true;
        }
      }
    }
    std::vector<int> moving;
    for (int i : store) {
      const std::u16string entry = table_->GetAt(i);
      // A file already under its standard name stays where it is and is left out of the moves.
      if (EqualsNoCase(entry, targetOf(i))) continue;
      const std::u16string tmp = MakeUniqueWorkFilePath(std::u16string(u"mov"));
      if (MoveFileTo(entry, tmp, true)) {
        table_->SetAt(tmp, i);
        // Slides whose move failed are not listed, so the second step leaves them alone and their
        // entry still names the original file.
        moving.push_back(i);
      }
    }
    CreateFolder(assetsFolder_, true);
    for (int i : moving) StoreSlideNarration(i);
  }
  for (long i = 1; i <= n; ++i) {
    // Read again here, since the moves above may have changed the path.
    const std::u16string entry = table_->GetAt(int(i));
    if (changed_[size_t(i)]) {
      saved_[size_t(i)] = 1;
      if (!entry.empty()) {
        // Timings are written even in timing mode, as long as there is no owner; the narration
        // file follows the stricter condition on the next line.
        if (!owner_) WriteSlideTimings(*settings_, i, *markers_, (*lengths_)[size_t(i)], true);
        if (written) controller_->SetSlideNarration(i, entry);
      } else if (written) {
        // The slide's audio was removed, so its narration and its timing tag go as well. An error
        // while deleting the tag is ignored and the remaining slides are still saved.
        controller_->ClearSlideNarration(i, false);
        try {
          controller_->DeleteSlideTag(i, kTimingTagIndex);
        } catch (const std::exception&) {}
      }
    } else if (store.count(int(i))) {
      // Reached by slides that were not flagged but whose tag differs from the table: their
      // narration is written again, their timings are not.
      controller_->SetSlideNarration(i, entry);
      saved_[size_t(i)] = 1;
    }
    // Clearing the flag here lets a second save in the same session write just what has changed
    // since.
    changed_[size_t(i)] = 0;
    progress.SetPos(int(i));
  }
  savedResult_ = 1;
  progress.Close();
  modified_ = 0;
}

void DRecorderDialog::OnSaveButton() {
  StoreChanges();
  // Without changes StoreChanges returns early and leaves the flag at 0, so the presentation file
  // is not saved again.
  if (!savedResult_) return;
  // Auto-play media are restored before the presentation is saved and scanned again afterwards,
  // because the show carries on in the dialog.
  controller_->RestoreAllAutoPlayMedia();
  controller_->SavePresentation();
  controller_->PurgeUnusedAssets();
  controller_->ScanAutoPlayMedia();
  savedResult_ = 0;
  Refresh();
}

void DRecorderDialog::OnOptions() {
  DAudioOptionsSheet sheet(this);
  sheet.SetConfiguration(configuration_);
  sheet.DoModal();
  // The options may change whether recording runs per slide, which decides the caption of the
  // next-action button.
  Refresh();
}

void DRecorderDialog::OnHelp() { OpenNarrationHelp(setTimings_ ? 8 : 6); }

void DRecorderDialog::OnNotes() {
  notesOpen_ = notesOpen_ ? 0 : 1;
  CheckItem(kNotes, notesOpen_);
  LayOutNotes();
  Refresh();
}

void DRecorderDialog::Closing(int result) {
  // Stopping before the question puts a running recording into the tables, so that answering yes
  // saves it too.
  if (state_ != kReady) Stop();
  if (modified_ == 1) {
    const uint32_t answer = NarrationMessage(this, u"Do you want to save your changes?",
                                             ui::kMbYesNoCancel | ui::kMbIconQuestion);
    // Cancel keeps the dialog open, but a recording that was running has already been stopped.
    if (answer == ui::kIdCancel) return;
    if (answer == ui::kIdYes) StoreChanges();
  }
  WriteAddInBool(u"NotesOpen", notesOpen_ != 0);
  EndDialog(result);
}

// Runs the dialog modally at the bottom of the screen, with the caller's file table and the
// dialog's own configuration, markers and lengths. An exception does not reach the caller: the
// auto-play media are restored if a controller exists, and the result is 0.
int RunRecorderDialog(NarrationFileTable& table, bool timingMode) {
  try {
    DRecorderDialog dialog(nullptr, nullptr);
    dialog.SetBottomPlacement(true);
    dialog.SetTimingMode(timingMode);
    // The table stays the caller's, and paths changed by recording or removing appear in it at
    // once, even if the user then declines to save.
    dialog.SetFileTable(&table);
    dialog.DoModal();
    return dialog.SavedResult();
  } catch (...) {
    if (PPTController* c = CurrentController()) {
      try {
        c->RestoreAllAutoPlayMedia();
      } catch (...) {}
    }
    return 0;
  }
}
