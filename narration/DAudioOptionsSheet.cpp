/*
 * Builds a tabbed options dialog whose pages copy values between their controls and one shared
 * WConfiguration. SetConfiguration and ShowColorPage have to be called before the dialog opens,
 * because OnInitDialog decides which tabs exist and each page fills its controls while it is being
 * created. The sound and colour pages collect edits in their controls and write them back in
 * Apply, which the sheet's OnOK calls. The general page writes to the configuration from its click
 * and change handlers, and the volume page passes slider moves straight to its mixer sliders, so
 * neither takes part in OnOK. Both preset lists go through the same helpers for sorted insertion
 * and prefix lookup.
 */
#include "narration/DAudioOptionsSheet.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "narration/CMixerSlider.h"
#include "narration/DColorButton.h"
#include "narration/EditorDialogs.h"
#include "narration/NarrationHelp.h"
#include "narration/NarrationMessages.h"
#include "narration/WConfiguration.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/UiDriver.h"

using platform::base::CompareNoCase;
using platform::base::EqualsNoCase;
using platform::base::StartsWithNoCase;

namespace ui = platform::ui;

namespace {

// Indexed by the rate slider's position, 0 to 7, so the order matters: position 0 is 48000 and
// position 7 is 6000.
constexpr int kRates[8] = {48000, 44100, 32000, 22050, 16000, 11025, 8000, 6000};

// Gives an empty string when ItemAt finds no item for the current selection, so callers can test
// for "nothing selected" with empty().
std::u16string Selected(const ui::ListControl& list) {
  const auto* item = list.ItemAt(list.Selection());
  return item ? item->text : std::u16string();
}

bool Ask(ui::Window* owner, const std::u16string& text) {
  return NarrationMessage(owner, text, ui::kMbYesNo | ui::kMbIconQuestion) == ui::kIdYes;
}

}  // namespace

// With three entries the order tried is 1, 2, 0, because k runs from 1 to n and k % n wraps the
// last step to 0. An empty list skips the loop, so the modulo by zero is never reached.
int FindPresetEntry(const ui::ListControl& list, const std::u16string& name) {
  const int n = list.Count();
  for (int k = 1; k <= n; ++k) {
    const int i = k % n;
    if (StartsWithNoCase(list.ItemAt(i)->text, name)) return i;
  }
  return -1;
}

// The >= steps past entries that compare equal, so a new name lands after its equals. Adding
// "Music" to "Default", "Speech" stops at index 1, and a name greater than all entries is appended
// at Count().
int AddSortedEntry(ui::ListControl& list, const std::u16string& name) {
  int at = 0;
  while (at < list.Count() && CompareNoCase(name, list.ItemAt(at)->text) >= 0) ++at;
  list.InsertItem(at, name);
  return at;
}

// ---- Sound page ----

DSoundPage::DSoundPage(ui::Window* parent) : DTabPage(kTemplate, parent) {
  SetName(u"Sound");
  // The range matches the eight entries of kRates.
  AddSlider(kRate, 0, 7);
  // The last argument puts the radio buttons into two groups, 1 for the channels and 2 for the
  // sample size, so a choice in one leaves the other alone.
  AddRadio(kStereo, u"&Stereo", 1);
  AddRadio(kMono, u"&Mono", 1);
  AddRadio(k8Bits, u"&8 Bits", 2);
  AddRadio(k16Bits, u"&16 Bits", 2);
  AddStatic(
      kNote,
      u"Carefully choose the sample rate, bit rate and stereo/mono settings. The size of the narration file "
      u"increases with higher quality.");
  AddComboBox(kPresets);
  AddEdit(kName);
  AddButton(kSavePreset, u"Save &Preset");
  AddButton(kDeletePreset, u"&Delete Preset");
  On(kPresets, ui::Code::kSelChange, [this](const ui::Notification&) { OnPresetSelected(); });
  On(kSavePreset, ui::Code::kClicked, [this](const ui::Notification&) { OnSavePreset(); });
  On(kDeletePreset, ui::Code::kClicked, [this](const ui::Notification&) { OnDeletePreset(); });
}

// Copies the configuration's format into the controls, the reverse of Apply. Both halves of each
// radio pair are set from one test, so exactly one is checked: any channel count other than 1
// shows as stereo, and 16 bits gives 16 / 8 = 2, which shows as 16 Bits.
void DSoundPage::ShowFormat() {
  CheckItem(kMono, configuration_->GetChannels() == 1);
  CheckItem(kStereo, configuration_->GetChannels() != 1);
  CheckItem(k8Bits, configuration_->GetBits() / 8 == 1);
  CheckItem(k16Bits, configuration_->GetBits() / 8 != 1);
  auto* slider = Get<ui::RangeControl>(kRate);
  slider->SetRange(0, 7);
  slider->SetPos(configuration_->GetFrequencyIndex());
}

bool DSoundPage::OnInitDialog() {
  DDialog::OnInitDialog();
  // Without a configuration the page still opens, with its preset list unfilled.
  if (!configuration_) return true;
  ShowFormat();
  auto* list = Get<ui::ListControl>(kPresets);
  // Clearing first keeps a repeated initialisation from listing the presets twice.
  list->Clear();
  std::vector<std::u16string> names;
  configuration_->getRecFormatPresets(names);
  for (const auto& name : names) AddSortedEntry(*list, name);
  list->SetSelection(FindPresetEntry(*list, configuration_->getRecFormatActivePreset()));
  return true;
}

// The name field changes only if the preset loads, but the format controls are refreshed from the
// configuration either way.
void DSoundPage::OnPresetSelected() {
  const std::u16string name = Selected(*Get<ui::ListControl>(kPresets));
  if (configuration_->loadRecFormatPreset(name)) SetItemText(kName, name);
  ShowFormat();
}

// Stores the format now shown in the controls, not the one in the configuration, so edits that
// have not been applied yet are part of the preset. The name comes from the edit field, and an
// empty one ends the call silently.
void DSoundPage::OnSavePreset() {
  const std::u16string name = GetItemText(kName);
  if (name.empty()) return;
  if (EqualsNoCase(name, u"Default")) {
    NarrationMessage(this,
                     u"Default preset cannot be overwritten. Please enter a different name for the preset.",
                     ui::kMbOk);
    return;
  }
  auto* list = Get<ui::ListControl>(kPresets);
  const int found = FindPresetEntry(*list, name);
  // The question is asked only when an entry was found; declining leaves both the configuration
  // and the list as they were.
  if (found >= 0 && !Ask(this, u"Preset with that name already exists. Do you want to overwrite it?")) return;
  const int pos = Get<ui::RangeControl>(kRate)->Pos();
  // Presets take the rate itself, not the slider position: position 3 becomes 22050, and a
  // position outside 0 to 7 becomes 44100.
  configuration_->addRecFormatPreset(name, pos >= 0 && pos <= 7 ? kRates[pos] : 44100,
                                     IsChecked(k8Bits) ? 8 : 16, IsChecked(kMono) ? 1 : 2);
  // A found entry already stands in the list, so inserting again would show it twice.
  if (found < 0) AddSortedEntry(*list, name);
  SetItemText(kName, u"");
}

// Works on the name in the edit field, which OnPresetSelected fills, rather than on the list's
// selection.
void DSoundPage::OnDeletePreset() {
  const std::u16string name = GetItemText(kName);
  if (name.empty()) return;
  if (EqualsNoCase(name, u"Default") || EqualsNoCase(name, u"Custom")) {
    NarrationMessage(this, u"Default and Custom presets cannot be deleted.", ui::kMbOk);
    return;
  }
  if (!Ask(this, u"Are you sure you want to delete '" + name + u"' preset?")) return;
  // The configuration goes first, so a refused deletion leaves the list entry in place.
  if (!configuration_->deleteRecFormatPreset(name)) return;
  auto* list = Get<ui::ListControl>(kPresets);
  const int at = FindPresetEntry(*list, name);
  if (at >= 0) list->DeleteItem(at);
  SetItemText(kName, u"");
}

// Unlike a preset, which takes a rate, the configuration gets the slider position here as the
// frequency index; ShowFormat reads the same index back.
void DSoundPage::Apply() {
  if (!configuration_) return;
  configuration_->SetChannels(IsChecked(kStereo) ? 2 : 1);
  configuration_->SetBits(IsChecked(k8Bits) ? 8 : 16);
  configuration_->SetFrequencyIndex(Get<ui::RangeControl>(kRate)->Pos());
  configuration_->save();
}

// ---- Volume page ----

DVolumePage::DVolumePage(ui::Window* parent) : DTabPage(kTemplate, parent) {
  SetName(u"Volume");
  AddStatic(1039, u"Microphone");
  AddStatic(1037, u"Main Volume");
  // The page takes ownership of the sliders through the unique_ptr; the members are plain pointers
  // for later access and must not be deleted.
  microphone_ = &Add(std::make_unique<CMixerSlider>(kMicrophone, true));
  main_ = &Add(std::make_unique<CMixerSlider>(kMain, true));
  // The handler captures the pointer s by value, since the loop variable is gone by the time a
  // notification arrives.
  for (CMixerSlider* s : {microphone_, main_})
    On(s->Id(), ui::Code::kPosChange,
       [s](const ui::Notification&) { s->OnScroll(CMixerSlider::kThumbTrack); });
}

bool DVolumePage::OnInitDialog() {
  DDialog::OnInitDialog();
  microphone_->Attach(platform::audio::kLineDstWaveIn, platform::audio::kLineSrcMicrophone,
                      platform::audio::kControlVolume, 2);
  // The main volume is attached to the speaker destination with no source line, while the
  // microphone is a source under the wave-in destination.
  main_->Attach(platform::audio::kLineDstSpeakers, CMixerSlider::kNoSource, platform::audio::kControlVolume,
                2);
  return true;
}

// ---- Color page ----

DColorPage::DColorPage(ui::Window* parent) : DTabPage(kTemplate, parent) {
  SetName(u"Color");
  AddComboBox(kPresets, true);
  AddButton(kSave, u"&Save");
  AddButton(kDelete, u"&Delete");
  const char16_t* labels[] = {u"Background",       u"Wave",     u"Play position", u"Slide marker",
                              u"Animation marker", u"Selection"};
  // The index i ties together the label, the control id and the slot in buttons_. LoadColors,
  // OnSave and Apply rely on this same order, for example 3 for the slide marker and 4 for the
  // animation marker, so a change here must be made there too.
  for (size_t i = 0; i < kButtons.size(); ++i) {
    AddStatic(1180 + int(i), labels[i]);
    DColorButton& b = Add(std::make_unique<DColorButton>(kButtons[i]));
    b.SetBounds({100, 20 + int(i) * 28, 160, 42 + int(i) * 28});
    buttons_[i] = &b;
    // The reference capture refers to the button object itself, which the page holds, not to the
    // loop's local name for it.
    On(kButtons[i], ui::Code::kClicked, [&b](const ui::Notification&) { b.OnClicked(); });
  }
  On(kPresets, ui::Code::kSelChange, [this](const ui::Notification&) { OnPresetSelected(); });
  On(kSave, ui::Code::kClicked, [this](const ui::Notification&) { OnSave(); });
  On(kDelete, ui::Code::kClicked, [this](const ui::Notification&) { OnDelete(); });
}

// The order of this array must match the labels in the constructor, as colours reach the buttons
// by position.
void DColorPage::LoadColors() {
  const WConfiguration& c = *configuration_;
  const COLORREF colors[] = {c.GetBackgroundColor(),  c.GetWaveColor(),       c.GetPlayPositionColor(),
                             c.GetSlideMarkerColor(), c.GetAnimMarkerColor(), c.GetSelectionColor()};
  for (size_t i = 0; i < 6; ++i) buttons_[i]->SetColor(colors[i]);
}

bool DColorPage::OnInitDialog() {
  DDialog::OnInitDialog();
  if (!configuration_) return true;
  auto* list = Get<ui::ListControl>(kPresets);
  list->Clear();
  std::vector<std::u16string> names;
  configuration_->getEdColorPresets(names);
  for (const auto& name : names) AddSortedEntry(*list, name);
  list->SetSelection(FindPresetEntry(*list, configuration_->getEdColorActivePreset()));
  LoadColors();
  return true;
}

void DColorPage::OnPresetSelected() {
  auto* list = Get<ui::ListControl>(kPresets);
  // If the preset cannot be loaded, for instance because nothing is selected, the list moves to
  // the "Default" entry. The buttons then show whatever colours the configuration holds.
  if (!configuration_->loadEdColorPreset(Selected(*list))) list->SetSelection(list->FindExact(u"Default"));
  LoadColors();
  // The preview takes its colours from the buttons, so it has to be redrawn after they change.
  RedrawFrame();
}

// Asks for a name in a dialog of its own and stores the colours now on the buttons, whether or not
// they have been applied. Cancelling the prompt or declining to overwrite changes nothing.
void DColorPage::OnSave() {
  DPresetNameDialog prompt(this);
  if (prompt.DoModal() != ui::kIdOk) return;
  const std::u16string name = prompt.GetName();
  auto* list = Get<ui::ListControl>(kPresets);
  const int found = FindPresetEntry(*list, name);
  if (found >= 0 && !Ask(this, u"Preset with that name already exists. Do you want to overwrite it?")) return;
  configuration_->addEdColorPreset(name, buttons_[0]->Color(), buttons_[1]->Color(), buttons_[2]->Color(),
                                   buttons_[3]->Color(), buttons_[4]->Color(), buttons_[5]->Color());
  if (found < 0) AddSortedEntry(*list, name);
  // The first entry that begins with the name, over the whole list.
  for (int i = 0; i < list->Count(); ++i)
    if (StartsWithNoCase(list->ItemAt(i)->text, name)) {
      list->SetSelection(i);
      break;
    }
}

// Takes the name from the list's selection, unlike the sound page, which uses its edit field. The
// entry leaves the list only after the configuration has deleted the preset.
void DColorPage::OnDelete() {
  auto* list = Get<ui::ListControl>(kPresets);
  const std::u16string name = Selected(*list);
  if (name.empty()) return;
  if (EqualsNoCase(name, u"Default") || EqualsNoCase(name, u"Custom")) {
    NarrationMessage(this, u"Default and Custom presets cannot be deleted.", ui::kMbOk);
    return;
  }
  if (!Ask(this, u"Are you sure you want to delete '" + name + u"' preset?")) return;
  if (!configuration_->deleteEdColorPreset(name)) return;
  const int at = FindPresetEntry(*list, name);
  if (at >= 0) list->DeleteItem(at);
}

// Writes the button colours back by the constructor's index order. The sheet calls this only when
// the colour page is shown.
void DColorPage::Apply() {
  if (!configuration_) return;
  configuration_->SetBackgroundColor(buttons_[0]->Color());
  configuration_->SetWaveColor(buttons_[1]->Color());
  configuration_->SetPlayPositionColor(buttons_[2]->Color());
  configuration_->SetSlideMarkerColor(buttons_[3]->Color());
  configuration_->SetAnimMarkerColor(buttons_[4]->Color());
  configuration_->SetSelectionColor(buttons_[5]->Color());
  configuration_->save();
}

// Rebuilds the preview as a list of drawing commands. Later commands cover earlier ones, so the
// order is panel, background, wave, then the markers on top.
void DColorPage::Paint() {
  // Without this, each repaint would add its commands to those of the last one.
  paint_.Clear();
  const uint32_t frame = RGB(100, 100, 100), panel = RGB(148, 149, 159);
  paint_.Rectangle({190, 85, 490, 320}, frame, panel);
  // The inner box starts 10 pixels lower and ends 10 higher than the outer one, which leaves a
  // panel-coloured strip above and below the background.
  paint_.Rectangle({190, 95, 490, 310}, frame, buttons_[0]->Color());
  paint_.Line({190, 163}, {490, 164}, panel);
  paint_.Line({190, 242}, {490, 243}, panel);
  std::srand(unsigned(std::time(nullptr)));
  for (int x = 191; x <= 490; ++x) {
    // The modulo keeps the value in 0 to 32767 even where RAND_MAX is larger, so h lies between 0
    // and 90. Each column is centred on y 202: h = 90 fills 157 to 247, and h = 45 fills 179 to
    // 224 after truncation.
    const double h = double(std::rand() % 32768) / 32767 * 90;
    paint_.Fill({x, int(202 - h / 2), x + 1, int(202 + h / 2)}, buttons_[1]->Color());
  }
  // Draws one marker: a vertical line at x, solid or as short dashes every 4 pixels, with a
  // pentagon head whose tip points down at (x, 97). For x = 300 the head spans 297 to 304. Only
  // the line uses the configurable colour; the head's fill is passed separately.
  auto flag = [&](int x, uint32_t line, bool dotted, uint32_t fill) {
    if (dotted) {
      for (int y = 96; y <= 310; y += 4) paint_.Line({x, y}, {x, y + 2}, line);
    } else {
      paint_.Line({x, 96}, {x, 310}, line);
    }
    const std::vector<ui::Point> pentagon = {{x - 3, 85}, {x + 4, 85}, {x + 4, 92}, {x, 97}, {x - 3, 92}};
    paint_.Polygon(pentagon, RGB(220, 220, 220), fill, 2);
    // A second pass without a fill lays a thin dark outline over the wider light one.
    paint_.Polygon(pentagon, RGB(50, 50, 50), ui::kNoColor, 1);
  };
  flag(300, buttons_[4]->Color(), true, RGB(100, 100, 100));
  flag(400, buttons_[3]->Color(), false, RGB(221, 0, 0));
}

// ---- General page ----

DGeneralPage::DGeneralPage(ui::Window* parent) : DTabPage(kTemplate, parent) {
  SetName(u"General");
  AddCheckBox(kRecordPerSlide, u"&Record slide by slide");
  AddCheckBox(kWarn, u"&Warn me if disk space becomes less than");
  AddEdit(kMegabytes);
  AddStatic(1147, u"MB.");
  // Written on the click itself, without waiting for OK.
  On(kRecordPerSlide, ui::Code::kClicked, [this](const ui::Notification&) {
    configuration_->SetRecordPerSlide(IsChecked(kRecordPerSlide) ? 1 : 0);
  });
  // A minimum of 0 stands for "no warning", so clearing the box stores 0 and ticking it stores the
  // number in the field.
  On(kWarn, ui::Code::kClicked, [this](const ui::Notification&) {
    if (!IsChecked(kWarn))
      configuration_->SetMinimumDiskSpace(0);
    else
      ReadMegabytes();
  });
  On(kMegabytes, ui::Code::kChange, [this](const ui::Notification&) {
    // Typing has no effect on the configuration while the box is unticked; the number is picked up
    // when it gets ticked.
    if (IsChecked(kWarn)) ReadMegabytes();
  });
}

bool DGeneralPage::OnInitDialog() {
  DDialog::OnInitDialog();
  if (!configuration_) return true;
  CheckItem(kRecordPerSlide, configuration_->GetRecordPerSlide() ? 1 : 0);
  const int mb = configuration_->GetMinimumDiskSpace();
  // A stored 0 leaves the box and the field untouched, matching how the click handler switches the
  // warning off.
  if (mb != 0) {
    CheckItem(kWarn, 1);
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(mb));
    SetItemText(kMegabytes, ui::FromUtf8(text));
  }
  return true;
}

// Text without leading digits counts as 0 and "250abc" as 250. A negative entry such as "-5"
// stores 0 and also rewrites the field to "0".
void DGeneralPage::ReadMegabytes() {
  // Decimal, the leading digits only.
  const long v = std::strtol(ui::ToUtf8(GetItemText(kMegabytes)).c_str(), nullptr, 10);
  if (v < 0) {
    configuration_->SetMinimumDiskSpace(0);
    SetItemText(kMegabytes, u"0");
  } else {
    // Caps the value at the largest int before the cast, since long can be wider than int.
    configuration_->SetMinimumDiskSpace(int(std::min<long>(v, 0x7FFFFFFF)));
  }
}

// ---- the sheet ----

DAudioOptionsSheet::DAudioOptionsSheet(ui::Window* parent)
    : DDialog(kTemplate, parent), general_(this), color_(this), sound_(this), volume_(this) {
  SetName(u"DAudioOptionsSheet");
  SetText(u"Audio Options");
  AddButton(ui::kIdOk, u"OK", true);
  AddButton(ui::kIdCancel, u"Cancel");
  AddButton(kHelpButton, u"&Help");
  AddStatic(kPlaceholder, u"").Show(false);
  AddTab(kTabs);
  On(kTabs, ui::Code::kSelChange, [this](const ui::Notification& n) { OnTab(n.item); });
  On(kHelpButton, ui::Code::kClicked, [this](const ui::Notification&) { OnHelp(); });
}

// The pages are members of the sheet, so they are detached here while they are still alive;
// members are destroyed only after this body ends. If the dialog was never initialised, shown_ is
// empty and nothing is removed.
DAudioOptionsSheet::~DAudioOptionsSheet() {
  for (DTabPage* page : shown_) RemoveChild(page);
}

// The pages share this pointer, so the configuration must outlive their use of it. The volume page
// gets none because it works on the mixer.
void DAudioOptionsSheet::SetConfiguration(WConfiguration* configuration) {
  configuration_ = configuration;
  sound_.SetConfiguration(configuration);
  color_.SetConfiguration(configuration);
  general_.SetConfiguration(configuration);
}

bool DAudioOptionsSheet::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = kNarrationIconId;
  auto* tabs = Get<ui::TabControl>(kTabs);
  // The order here is the tab order. OnTab uses a tab's index directly in shown_, and OnHelp has
  // the same positions written into its switch.
  shown_ = {&sound_, &volume_};
  if (showColor_) shown_.push_back(&color_);
  shown_.push_back(&general_);
  for (DTabPage* page : shown_) {
    tabs->AddTab(page->Name());
    AddChild(page);
    page->Create();
    // Every page starts hidden; the OnTab(0) call below then reveals the first.
    page->Show(false);
  }
  tabs->SetSelection(0);
  OnTab(0);
  return true;
}

// Shows the page at the index and hides the others; an index outside the list hides them all. The
// colour page is recognised by its address, and its preview is painted as it comes into view.
void DAudioOptionsSheet::OnTab(int index) {
  for (size_t i = 0; i < shown_.size(); ++i) shown_[i]->Show(int(i) == index);
  if (index >= 0 && size_t(index) < shown_.size() && shown_[size_t(index)] == &color_) color_.Paint();
}

void DAudioOptionsSheet::OnOK() {
  sound_.Apply();
  // When the colour page is not shown, it is never created and its buttons never receive the
  // configured colours, so applying it would overwrite the stored ones.
  if (showColor_) color_.Apply();
  EndDialog(ui::kIdOk);
}

void DAudioOptionsSheet::OnHelp() {
  const int tab = Get<ui::TabControl>(kTabs)->Selection();
  int topic = 0;
  switch (tab) {
    case 0:
      topic = 4;
      break;
    case 1:
      topic = 5;
      break;
    case 2:
      // The third tab is the colour page if that is shown and the general page otherwise. General
      // therefore gets topic 3 from either position, and an unexpected tab gets topic 0.
      topic = showColor_ ? 2 : 3;
      break;
    case 3:
      topic = 3;
      break;
    default:
      break;
  }
  OpenNarrationHelp(topic);
}
