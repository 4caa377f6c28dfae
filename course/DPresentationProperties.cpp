/*
 * Edits the course title, scoring, background audio, slide timings and the per-slide required tags
 * through a sheet with two tab pages. Both pages work on one SlideTimingSettings owned by the
 * sheet: timing edits go into it at once, while the title and tags stay in controls and vectors
 * until OK. The sheet calls BeginEdit before it creates the pages. On OK it lets both pages save
 * first and calls CommitEdits last, because the slides page still puts its rows into the shared
 * timings while saving.
 */
#include "course/DPresentationProperties.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "course/CourseStrings.h"
#include "shared/AppHelpers.h"
#include "shared/DButton.h"
#include "shared/FilePickers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"
#include "shared/StringUtil.h"

namespace ui = platform::ui;

namespace course {

namespace {

// Numbers under which the controller stores the values. kRequiredTag is used with a slide index,
// the others with the presentation as a whole.
constexpr int kScoredTag = 3, kPassMarkTag = 4, kAudioOnTag = 7, kAudioFileTag = 8, kVolumeTag = 9,
              kRepeatTag = 11, kRequiredTag = 16;

// Widening byte by byte is enough because to_string yields only ASCII digits and a minus sign.
std::u16string Num(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A decimal number that stops at the first non-digit; -1 when there is no
// digit at all.
long long ReadNumber(const std::u16string& text, size_t from = 0) {
  // Leading blanks are skipped and a sign is not accepted: " 12px" gives 12, "-5" gives -1. A
  // start at or past the end also gives -1.
  size_t i = from;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  long long v = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // The cap is applied at every digit, so v * 10 stays near 10^10 at most and a digit string of
    // any length cannot overflow.
    v = std::min<long long>(v * 10 + (text[i] - u'0'), 1000000000);
    any = true;
  }
  return any ? v : -1;
}

// The strict size test asks for at least one character before the extension, so a bare ".wav" is
// refused while "a.WAV" passes.
bool IsSoundFile(const std::u16string& path) {
  auto endsWith = [&](const std::u16string& ext) {
    return path.size() > ext.size() && EqualsNoCase(path.substr(path.size() - ext.size()), ext);
  };
  return endsWith(u".wav") || endsWith(u".mp3");
}

}  // namespace

// Turns "min:sec" into seconds within 1 to 3599. Seconds above 59 carry over: "2:75" gives 2 * 60
// + 75 = 195. Text without a colon counts as 0 and comes back as 1; "99:00" is 5940 and comes back
// as 3599.
int ParseDuration(const std::u16string& text) {
  long long minutes = 0, seconds = 0;
  size_t colon = text.find(u':');
  if (colon != std::u16string::npos) {
    // ReadNumber's -1 for a missing part becomes 0 here, so ":30" is 30 seconds and "2:" is 120.
    minutes = std::max(0LL, ReadNumber(text.substr(0, colon)));
    seconds = std::max(0LL, ReadNumber(text, colon + 1));
  }
  return int(std::clamp<long long>(minutes * 60 + seconds, 1, 3599));
}

// Pads both parts to two digits, so 195 gives "03:15". The minutes may grow wider: 6000 gives
// "100:00".
std::u16string FormatDuration(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
  return std::u16string(buf, buf + std::strlen(buf));
}

// Replaces what the ANSI code page cannot hold with "_", testing each character by converting it
// and comparing the result with the original.
std::u16string CodePageSafeTitle(const std::u16string& title) {
  std::u16string out;
  for (size_t i = 0; i < title.size();) {
    // A surrogate pair is taken as one unit, so a character outside the basic plane becomes one
    // "_" and is never split in half.
    size_t n = (title[i] >= 0xD800 && title[i] <= 0xDBFF && i + 1 < title.size()) ? 2 : 1;
    std::u16string ch = title.substr(i, n);
    // What the code page holds comes back unchanged, a "?" included.
    out += AnsiSafeWide(ch) == ch ? ch : u"_";
    i += n;
  }
  return out;
}

// ---- Presentation page

DPresentationPropertiesPage::DPresentationPropertiesPage(PPTController& controller,
                                                         SlideTimingSettings& timings)
    : DDialog(107, nullptr), controller_(controller), timings_(timings) {
  CreateControls();
}

void DPresentationPropertiesPage::CreateControls() {
  AddStatic(-1, u"Properties applied when the presentation is published:");
  AddEdit(kIdTitle);
  AddCheckBox(kIdTimingOn, u"Slides &without audio or flash will display for:");
  AddEdit(kIdDuration);
  // The range leaves one position on each side of the resting 0, so the sign of the position tells
  // the direction of the step.
  AddSlider(kIdDurationSpin, -1, 1);
  AddCheckBox(kIdScored, u"&Score the presentation:");
  AddEdit(kIdPassMark);
  AddSlider(kIdPassSpin, 0, 100);
  AddCheckBox(kIdAudioOn, u"&Include background audio track:");
  AddEdit(kIdAudioFile);
  Add(std::make_unique<DButton>(kIdBrowse, u"&Browse..."));
  Add(std::make_unique<DButton>(kIdPlay, u"P&lay"));
  AddRadio(kIdRepeatNone, u"None", 1);
  AddRadio(kIdRepeatTimes, u"", 1);
  AddRadio(kIdRepeatContinuous, u"Continuous", 1);
  AddEdit(kIdRepeatCount);
  AddSlider(kIdRepeatSpin, 1, 100);
  AddEdit(kIdVolume);
  AddSlider(kIdVolumeSpin, 0, 100);

  On(kIdScored, ui::Code::kClicked, [this](const ui::Notification&) { ApplyScoring(); });
  On(kIdTimingOn, ui::Code::kClicked, [this](const ui::Notification&) { ApplyTiming(); });
  On(kIdAudioOn, ui::Code::kClicked, [this](const ui::Notification&) { ApplyAudio(); });
  // All three radio buttons need the handler, since leaving kIdRepeatTimes must disable the count
  // just as choosing it enables it.
  for (int id : {kIdRepeatNone, kIdRepeatTimes, kIdRepeatContinuous})
    On(id, ui::Code::kClicked, [this](const ui::Notification&) { ApplyRepeat(); });
  On(kIdDurationSpin, ui::Code::kPosChange, [this](const ui::Notification&) {
    auto* spin = Get<ui::RangeControl>(kIdDurationSpin);
    // The position is read before the reset below, which would erase it. A notification that
    // arrives at position 0 falls through without a step.
    int step = spin->Pos();
    spin->SetPos(0);  // the spin serves only for its steps
    if (step) StepDuration(step > 0 ? 1 : -1);
  });
  On(kIdDuration, ui::Code::kChange, [this](const ui::Notification&) { DurationEdited(); });
  // Ties a spin and its edit box together in both directions. The ids are captured by value
  // because the handlers outlive this call.
  auto buddy = [this](int spin, int edit) {
    On(spin, ui::Code::kPosChange, [this, spin, edit](const ui::Notification&) {
      Find(edit)->SetText(Num(Get<ui::RangeControl>(spin)->Pos()));
    });
    On(edit, ui::Code::kChange, [this, spin, edit](const ui::Notification&) {
      long long v = ReadNumber(Find(edit)->Text());
      // Text without a number leaves the spin where it was, and OnPageOk saves the spin, so an
      // emptied box keeps the last number. The cap keeps the value inside int.
      if (v >= 0) Get<ui::RangeControl>(spin)->SetPos(int(std::min<long long>(v, 1000000)));
    });
  };
  buddy(kIdPassSpin, kIdPassMark);
  buddy(kIdRepeatSpin, kIdRepeatCount);
  buddy(kIdVolumeSpin, kIdVolume);
  On(kIdBrowse, ui::Code::kClicked, [this](const ui::Notification&) { Browse(); });
  On(kIdPlay, ui::Code::kClicked, [this](const ui::Notification&) { Play(); });
}

// A missing control or a check state other than 1 counts as unchecked.
bool DPresentationPropertiesPage::Checked(int id) const {
  auto* b = Get<ui::Button>(id);
  return b && b->Check() == 1;
}

void DPresentationPropertiesPage::ShowDuration() {
  Find(kIdDuration)->SetText(FormatDuration(durationSeconds_));
}

bool DPresentationPropertiesPage::OnInitDialog() {
  DDialog::OnInitDialog();
  // The converted title is kept so that OnPageOk can tell an edit from the conversion itself.
  // Without it, merely pressing OK would store the underscores in place of the real characters.
  shownTitle_ = CodePageSafeTitle(controller_.GetCourseTitle());
  Find(kIdTitle)->SetText(shownTitle_);

  Get<ui::Button>(kIdTimingOn)->SetCheck(timings_.IsModeEnabled(1) ? 1 : 0);
  // Fractions are cut off, so 5.8 seconds shows as 5, and values outside the range move to the
  // nearest limit.
  durationSeconds_ = std::clamp(int(timings_.GetModeSeconds(1)), 1, 3599);
  ShowDuration();
  // The rounded value goes back into the timings so that the box and the shared settings agree
  // even if the author edits nothing.
  timings_.SetModeSeconds(1, float(durationSeconds_));
  ApplyTiming();

  // Without a stored file name the audio box is not checked here, whatever the on/off tag says.
  std::u16string file = controller_.GetPresentationTag(kAudioFileTag);
  if (!file.empty()) {
    Get<ui::Button>(kIdAudioOn)->SetCheck(controller_.GetPresentationTag(kAudioOnTag) == u"1" ? 1 : 0);
    Find(kIdAudioFile)->SetText(file);
    // The stored name is looked up in the assets folder as a bare name.
    std::u16string assets, inAssets;
    // A failed lookup leaves both strings empty, which leads to the folder taken from the stored
    // name instead of stopping the dialog.
    try {
      assets = controller_.GetAssetsFolder();
      inAssets = controller_.ResolveAssetPath(file, u"");
    } catch (const platform::com::ComError&) {}
    if (!inAssets.empty() && FileExists(inAssets)) {
      audioFolder_ = assets;
    } else {
      size_t sep = file.find_last_of(u"\\/");
      audioFolder_ = sep == std::u16string::npos ? std::u16string() : file.substr(0, sep);
    }
  }

  std::u16string repeat = controller_.GetPresentationTag(kRepeatTag);
  int count = 1;
  // Continuous is the choice for both an empty tag and "255". "0" means none, and other values are
  // taken as a count.
  int radio = kIdRepeatContinuous;
  if (repeat == u"0") {
    radio = kIdRepeatNone;
  } else if (!repeat.empty() && repeat != u"255") {
    radio = kIdRepeatTimes;
    // The count is forced into 1 to 100: "250" gives 100, and text without digits, read as -1,
    // gives 1.
    count = int(std::clamp<long long>(ReadNumber(repeat), 1, 100));
  }
  Get<ui::Button>(radio)->SetCheck(1);
  Get<ui::RangeControl>(kIdRepeatSpin)->SetPos(count);
  Find(kIdRepeatCount)->SetText(Num(count));

  std::u16string volumeText = controller_.GetPresentationTag(kVolumeTag);
  // A missing tag means 50, whereas a tag that holds no number is read as -1 and ends up as 0.
  long long volume = volumeText.empty() ? 50 : std::clamp<long long>(ReadNumber(volumeText), 0, 100);
  Get<ui::RangeControl>(kIdVolumeSpin)->SetPos(int(volume));
  Find(kIdVolume)->SetText(Num(volume));
  // This has to follow the choice of the repeat radio button, because it enables the count
  // according to that button.
  ApplyAudio();

  std::u16string scored = controller_.GetPresentationTag(kScoredTag);
  // A presentation that has no scoring tag yet counts as scored.
  Get<ui::Button>(kIdScored)->SetCheck(scored.empty() || ReadNumber(scored) == 1 ? 1 : 0);
  long long pass = ReadNumber(controller_.GetPresentationTag(kPassMarkTag));
  // Unlike the volume, an unusable pass mark is not moved to the nearest limit: both -1 and 150
  // become 75.
  if (pass < 0 || pass > 100) pass = 75;
  Get<ui::RangeControl>(kIdPassSpin)->SetPos(int(pass));
  Find(kIdPassMark)->SetText(Num(pass));
  ApplyScoring();
  return true;
}

void DPresentationPropertiesPage::ApplyScoring() {
  bool on = Checked(kIdScored);
  Find(kIdPassMark)->Enable(on);
  Find(kIdPassSpin)->Enable(on);
}

// Besides enabling the controls, this records the state in the shared timings, which the slides
// page and the question in the sheet's OnOK read.
void DPresentationPropertiesPage::ApplyTiming() {
  bool on = Checked(kIdTimingOn);
  Find(kIdDuration)->Enable(on);
  Find(kIdDurationSpin)->Enable(on);
  timings_.SetModeEnabled(1, on);
}

void DPresentationPropertiesPage::ApplyAudio() {
  bool on = Checked(kIdAudioOn);
  for (int id : {kIdAudioFile, kIdBrowse, kIdPlay, kIdRepeatNone, kIdRepeatTimes, kIdRepeatContinuous,
                 kIdVolume, kIdVolumeSpin})
    Find(id)->Enable(on);
  // The repeat count depends on two conditions, audio on and kIdRepeatTimes chosen, so it is left
  // out of the loop above and settled here.
  if (on) {
    ApplyRepeat();
  } else {
    Find(kIdRepeatCount)->Enable(false);
    Find(kIdRepeatSpin)->Enable(false);
  }
}

void DPresentationPropertiesPage::ApplyRepeat() {
  bool on = Checked(kIdRepeatTimes);
  Find(kIdRepeatCount)->Enable(on);
  Find(kIdRepeatSpin)->Enable(on);
}

// Steps stop at the limits: a step up from 3599 stays at 3599 and does not wrap.
void DPresentationPropertiesPage::StepDuration(int delta) {
  durationSeconds_ = std::clamp(durationSeconds_ + delta, 1, 3599);
  ShowDuration();
  timings_.SetModeSeconds(1, float(durationSeconds_));
}

// Puts the parsed value back in normal form, so "1:5" is read as 65 seconds and shown as "01:05".
void DPresentationPropertiesPage::DurationEdited() {
  durationSeconds_ = ParseDuration(Find(kIdDuration)->Text());
  ShowDuration();
  timings_.SetModeSeconds(1, float(durationSeconds_));
}

void DPresentationPropertiesPage::Browse() {
  // The filter holds embedded nulls, so its length of 38 is given explicitly; without it the
  // string would end at the first null. An empty result leaves the current choice untouched.
  std::u16string chosen =
      ShowFileDialog(0, u"Select Background Audio File", u"", Find(kIdAudioFile)->Text(),
                     std::u16string(u"Audio Files (*.wav;*.mp3)\0*.wav;*.mp3\0", 38), 0, this);
  if (chosen.empty()) return;
  size_t sep = chosen.find_last_of(u"\\/");
  Find(kIdAudioFile)->SetText(GetTextAfterLastSeparator(chosen));
  // Only the bare name is shown, so the folder is kept here for Play and OnPageOk to rebuild the
  // full path.
  audioFolder_ = sep == std::u16string::npos ? std::u16string() : chosen.substr(0, sep);
  audioChanged_ = true;
}

bool DPresentationPropertiesPage::Play() {
  // Only a sound file that exists, in the assets folder or the folder the
  // author chose; never a folder a stored value names.
  std::u16string name = GetTextAfterLastSeparator(Find(kIdAudioFile)->Text());
  if (name.empty() || name == u"." || name == u".." || !IsSoundFile(name)) return false;
  std::u16string path;
  // A newly chosen file is copied into the assets only on OK, so until then it is played from its
  // own folder.
  if (audioChanged_) {
    path = audioFolder_ + u"/" + name;
  } else {
    try {
      path = controller_.ResolveAssetPath(name, u"");
    } catch (const platform::com::ComError&) {}
  }
  if (path.empty() || !FileExists(path)) return false;
  return ShellOpenPath(path, u"");
}

// Saves the title and tags of this page. The timing switch and duration are already in the shared
// settings and are stored by the sheet's CommitEdits.
void DPresentationPropertiesPage::OnPageOk() {
  std::u16string title = Find(kIdTitle)->Text();
  if (title != shownTitle_) controller_.SetCourseName(title);
  controller_.SetPresentationTag(kScoredTag, Checked(kIdScored) ? u"1" : u"0");
  controller_.SetPresentationTag(kAudioOnTag, Checked(kIdAudioOn) ? u"1" : u"0");
  if (audioChanged_) {
    // Unused assets are purged only after the copy has succeeded, so a failed copy does not
    // trigger the removal.
    if (controller_.CopyBackgroundAudioIntoAssets(audioFolder_ + u"/" + Find(kIdAudioFile)->Text()))
      controller_.PurgeUnusedAssets();
  }
  // The stored form matches what OnInitDialog reads: "0", "255", or the spin's count when neither
  // of those two buttons is checked.
  std::u16string repeat = Checked(kIdRepeatNone)         ? u"0"
                          : Checked(kIdRepeatContinuous) ? u"255"
                                                         : Num(Get<ui::RangeControl>(kIdRepeatSpin)->Pos());
  controller_.SetPresentationTag(kRepeatTag, repeat);
  controller_.SetPresentationTag(kVolumeTag, Num(Get<ui::RangeControl>(kIdVolumeSpin)->Pos()));
  controller_.SetPresentationTag(kPassMarkTag, Num(Get<ui::RangeControl>(kIdPassSpin)->Pos()));
}

// ---- Slides page

DSlidePropertiesPage::DSlidePropertiesPage(PPTController& controller, SlideTimingSettings& timings)
    : DDialog(106, nullptr), controller_(controller), timings_(timings) {
  auto& combo = AddComboBox(kIdSlideProperty);
  // The order of the entries matters, because the selected index becomes property_: 0 edits
  // automatic advance, 1 edits the required flag.
  combo.AddItem(String(27));
  combo.AddItem(String(4));
  AddCheckBox(kIdSelectAll, u"&Select all");
  list_ = &AddGrid(kIdSlideList);
  list_->columns = {String(29), String(30), String(31)};
  On(kIdSlideProperty, ui::Code::kSelChange, [this](const ui::Notification&) {
    SelectProperty(Get<ui::ListControl>(kIdSlideProperty)->Selection());
  });
  On(kIdSelectAll, ui::Code::kClicked,
     [this](const ui::Notification&) { SelectAll(Get<ui::Button>(kIdSelectAll)->Check() == 1); });
  On(kIdSlideList, ui::Code::kSelChange, [this](const ui::Notification& n) { ToggleRow(n.item); });
}

bool DSlidePropertiesPage::OnInitDialog() {
  DDialog::OnInitDialog();
  Get<ui::ListControl>(kIdSlideProperty)->SetSelection(0);
  Get<ui::Button>(kIdSelectAll)->SetCheck(0);
  property_ = 0;
  count_ = std::max(0L, controller_.GetSlideCount());
  size_t n = size_t(count_);
  required_.assign(n, true);
  hasFlash_.assign(n, false);
  hasSmartObject_.assign(n, false);
  hasQuiz_.assign(n, false);
  hasSurvey_.assign(n, false);
  // Slides are numbered from 1 and the vectors from 0, hence the shift by one here and in the
  // other loops.
  for (long s = 1; s <= count_; ++s) {
    size_t i = size_t(s - 1);
    hasFlash_[i] = controller_.CountFlashShapes(s) > 0;
    // Each count is made only when the wider one found something, which spares calls to the
    // controller. Flags that are not reached stay false.
    if (hasFlash_[i]) hasSmartObject_[i] = controller_.CountSmartObjects(s) > 0;
    if (hasSmartObject_[i]) {
      hasQuiz_[i] = controller_.CountQuizzes(s) > 0;
      hasSurvey_[i] = controller_.CountSurveys(s) > 0;
    }
    // Only the text "false", in any case, makes a slide not required. A missing tag leaves it
    // required.
    required_[i] = !EqualsNoCase(controller_.GetSlideTag(s, kRequiredTag), u"false");
  }
  Fill();
  return true;
}

std::u16string DSlidePropertiesPage::DurationText(long slide) {
  if (!timings_.GetAutoAdvance(slide)) return u"";
  float t = timings_.GetAdvanceTime(slide);
  // Written as a negation so that a NaN time also gives empty text, not just zero and negative
  // times.
  if (!(t > 0)) return u"";
  return FormatDuration(int(t));
}

// Rebuilds the rows and pictures for the current property. Row r must stay slide r + 1, because
// CommitRow derives the slide from the row alone.
void DSlidePropertiesPage::Fill() {
  list_->Clear();
  pictures_.assign(size_t(count_), 0);
  for (long s = 1; s <= count_; ++s) {
    size_t i = size_t(s - 1);
    int picture;
    if (property_ == 0) {
      // The first match wins: an active mode 0 gives picture 1 and an active mode 1 gives 3, even
      // if the slide also advances automatically. Those two pictures cannot be toggled; 0 and 2
      // are the off and on states the author can change.
      picture = timings_.IsModeActiveForSlide(s, 0)   ? 1
                : timings_.IsModeActiveForSlide(s, 1) ? 3
                : timings_.GetAutoAdvance(s)          ? 2
                                                      : 0;
    } else {
      picture = required_[i] ? 2 : 0;
    }
    pictures_[i] = picture;
    // Later tests overwrite earlier ones, so a slide with both a quiz and a survey is shown with
    // the survey's text.
    std::u16string kind = String(35);
    if (hasFlash_[i]) kind = String(38);
    if (hasSmartObject_[i]) kind = String(34);
    if (hasQuiz_[i]) kind = String(33);
    if (hasSurvey_[i]) kind = String(37);
    int r = list_->AddRow(uint64_t(s));
    list_->CellAt(r, 0)->text = controller_.GetSlideTitle(s);
    list_->CellAt(r, 1)->text = DurationText(s);
    list_->CellAt(r, 2)->text = kind;
  }
}

int DSlidePropertiesPage::PictureOf(int row) const {
  return row >= 0 && size_t(row) < pictures_.size() ? pictures_[size_t(row)] : -1;
}

// Carries the row's picture into what property_ stands for. Automatic advance goes into the shared
// timings at once, while the required flag waits in required_ until OnPageOk.
void DSlidePropertiesPage::CommitRow(int row) {
  long slide = row + 1;
  int picture = pictures_[size_t(row)];
  if (property_ == 0) {
    // Pictures 2 and 3 turn automatic advance on; 0 and 1 turn it off.
    timings_.SetAutoAdvance(slide, picture == 2 || picture == 3);
  } else if (picture == 2 || picture == 0) {
    required_[size_t(row)] = picture == 2;
  }
  // The duration text depends on automatic advance, so it is refreshed after the change above.
  list_->CellAt(row, 1)->text = DurationText(slide);
}

void DSlidePropertiesPage::CommitAll() {
  for (int r = 0; r < int(pictures_.size()); ++r) CommitRow(r);
}

void DSlidePropertiesPage::ToggleRow(int row) {
  if (row < 0 || size_t(row) >= pictures_.size()) return;
  int& picture = pictures_[size_t(row)];
  // Rows showing picture 1 or 3 are governed by a mode and do not react.
  if (picture != 0 && picture != 2) return;
  picture = picture == 0 ? 2 : 0;
  CommitRow(row);
}

void DSlidePropertiesPage::SelectAll(bool on) {
  for (int r = 0; r < int(pictures_.size()); ++r) {
    int& picture = pictures_[size_t(r)];
    // Rows under a mode keep their picture, as in ToggleRow.
    if (picture != 0 && picture != 2) continue;
    picture = on ? 2 : 0;
    CommitRow(r);
  }
}

void DSlidePropertiesPage::SelectProperty(int index) {
  if (index < 0 || index > 1) return;
  // The rows must be committed before property_ changes. Otherwise a picture 2 that meant
  // automatic advance would be stored as the required flag, or the reverse.
  CommitAll();
  property_ = index;
  Get<ui::ListControl>(kIdSlideProperty)->SetSelection(index);
  Fill();
}

void DSlidePropertiesPage::OnPageOk() {
  // Puts the rows of the property now shown into the timings or required_, so the loop below
  // writes current flags.
  CommitAll();
  for (long s = 1; s <= count_; ++s)
    controller_.SetSlideTag(s, kRequiredTag, required_[size_t(s - 1)] ? u"true" : u"false");
}

// ---- sheet

DPresentationPropertiesSheet::DPresentationPropertiesSheet(PPTController* controller)
    : DDialog(17039, nullptr) {
  SetText(u"Presentation Properties");
  // A controller passed in stays the caller's and must outlive the sheet. Only one made here is
  // owned, through ownController_.
  if (controller) {
    controller_ = controller;
  } else {
    ownController_ = std::make_unique<PPTController>();
    controller_ = ownController_.get();
  }
  // The timings come before the pages, which keep references to them and to the controller.
  timings_ = std::make_unique<SlideTimingSettings>(controller_);
  presentation_ = std::make_unique<DPresentationPropertiesPage>(*controller_, *timings_);
  slides_ = std::make_unique<DSlidePropertiesPage>(*controller_, *timings_);
  AddButton(ui::kIdOk, u"OK", true);
  AddButton(ui::kIdCancel, u"Cancel");
  AddButton(kIdPropHelp, u"&Help");
  AddTab(kIdPropTabs);
  On(kIdPropHelp, ui::Code::kClicked, [this](const ui::Notification&) {
    int tab = Get<ui::TabControl>(kIdPropTabs)->Selection();
    OpenHelpTopicByIndex(tab == 0 ? 21 : tab == 1 ? 22 : 0);
  });
  On(kIdPropTabs, ui::Code::kSelChange,
     [this](const ui::Notification&) { ShowTab(Get<ui::TabControl>(kIdPropTabs)->Selection()); });
}

DPresentationPropertiesSheet::~DPresentationPropertiesSheet() = default;

bool DPresentationPropertiesSheet::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = 17001;
  // Editing begins before the pages are created, since they read and change the timings while
  // initialising.
  timings_->BeginEdit();
  auto* tabs = Get<ui::TabControl>(kIdPropTabs);
  // Clearing first keeps the tabs from doubling if the dialog is initialised again.
  tabs->tabs.clear();
  tabs->AddTab(u"Presentation");
  tabs->AddTab(u"Slides");
  AddChild(presentation_.get());
  presentation_->Create();
  AddChild(slides_.get());
  slides_->Create();
  ShowTab(0);
  return true;
}

void DPresentationPropertiesSheet::ShowTab(int index) {
  // Other indexes leave the current page shown, so the presentation page and the slides page are
  // never both hidden by a bad index.
  if (index < 0 || index > 1) return;
  Get<ui::TabControl>(kIdPropTabs)->SetSelection(index);
  presentation_->Show(index == 0);
  slides_->Show(index == 1);
}

void DPresentationPropertiesSheet::OnOK() {
  // The question is asked only when mode 1 is on and its switch differs from before. A changed
  // duration alone does not raise it.
  if (timings_->IsModeEnabled(1) && timings_->HasModeEnabledChanged(1)) {
    int seconds = int(timings_->GetModeSeconds(1));
    std::u16string text = u"The duration for all slides without audio will be changed to " +
                          Num(seconds / 60) + u":" + Num(seconds % 60) +
                          u" (min:sec) long.  Do you wish to continue?";
    // The low 16 bits of the answer hold the button. Any answer but OK returns before anything is
    // saved and leaves the sheet open.
    if ((CourseMessage(this, text, ui::kMbOkCancel | ui::kMbIconQuestion) & 0xFFFF) != ui::kIdOk) return;
  }
  presentation_->OnPageOk();
  slides_->OnPageOk();
  // This comes after both pages, because CommitAll in the slides page may still change automatic
  // advance.
  timings_->CommitEdits(SlideTimingSettings::kCommitModes | SlideTimingSettings::kCommitAutoAdvance);
  EndDialog(ui::kIdOk);
}

}  // namespace course
