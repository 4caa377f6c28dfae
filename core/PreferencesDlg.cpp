/*
 * Runs the Options dialog from stored settings to controls and back. The constructor makes the six
 * page objects, and OnInitDialog creates their windows, loads the configuration and fills the
 * Server, Sound and Image pages from it and from the converter's file. OK collects the controls,
 * writes config.xml first, then the converter's keys, then lets the Headshot, Branding and Labels
 * pages save themselves. Cancel only has the two file pages discard their copies. The page order
 * is shared by pages_, the tab labels, the help topics and the Tab enum, so these must change
 * together.
 */
#include "core/PreferencesDlg.h"

#include "core/Addin.h"
#include "core/Configuration.h"
#include "core/Resources.h"
#include "core/ServerFunctions.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "shared/AppHelpers.h"

namespace core {

namespace ui = platform::ui;

PreferencesDlg::PreferencesDlg(ui::Window* parent) : DDialog(kTemplateId, parent) {
  SetName(u"Options");
  SetText(u"Options");
  SetWindowRect({0, 0, ui::DialogUnitsToPixelsX(296), ui::DialogUnitsToPixelsY(314)});
  // The frame is never seen; it only marks the place that OnInitDialog gives to the tab control.
  ui::StaticControl& frame = AddStatic(kTabFrameId, u"");
  frame.SetBounds({ui::DialogUnitsToPixelsX(6), ui::DialogUnitsToPixelsY(6), ui::DialogUnitsToPixelsX(290),
                   ui::DialogUnitsToPixelsY(288)});
  frame.Show(false);
  AddButton(ui::kIdOk, u"OK", true);
  AddButton(ui::kIdCancel, u"Cancel");
  AddButton(kHelpId, u"&Help");
  sound_ = std::make_unique<PrefSoundDlg>(this);
  image_ = std::make_unique<PrefImageDlg>(this);
  labels_ = std::make_unique<PrefCustomPlayerDlg>(this);
  headshot_ = std::make_unique<PrefPlayerHeadshotDlg>(this);
  branding_ = std::make_unique<PrefPlayerDlg>(this);
  server_ = std::make_unique<PrefServerDlg>(this);
  // Plain pointers for looping in tab order; the unique_ptr members own the pages.
  pages_ = {sound_.get(), image_.get(), labels_.get(), headshot_.get(), branding_.get(), server_.get()};
  On(kTabsId, ui::Code::kSelChange, [this](const ui::Notification& n) { ShowTab(n.item); });
  On(kHelpId, ui::Code::kClicked,
     [this](const ui::Notification&) { OpenHelpTopicByIndex(HelpTopicOf(ActiveTab())); });
}

PreferencesDlg::~PreferencesDlg() = default;

int PreferencesDlg::HelpTopicOf(int tab) {
  // Topics do not rise with the tabs: Labels, index 2, has 18 while Branding, index 4, has 16.
  static constexpr int kTopics[kTabCount] = {14, 15, 18, 17, 16, 19};
  return tab >= 0 && tab < kTabCount ? kTopics[tab] : 0;
}

// Gives -1 while there is no tab control, which HelpTopicOf turns into topic 0.
int PreferencesDlg::ActiveTab() const {
  auto* tabs = Get<ui::TabControl>(kTabsId);
  return tabs ? tabs->Selection() : -1;
}

bool PreferencesDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  if (!Find(kTabsId)) {
    ui::TabControl& tabs = AddTab(kTabsId);
    tabs.SetBounds(Find(kTabFrameId)->Bounds());
  }
  auto* tabs = Get<ui::TabControl>(kTabsId);
  // Cleared so that a second initialization does not add the six labels again.
  tabs->tabs.clear();
  const char16_t* labels[kTabCount] = {u"Sound", u"Image", u"Labels", u"Headshot", u"Branding", u"Server"};
  for (int i = 0; i < kTabCount; ++i) {
    AddChild(pages_[i]);
    // A page's controls must exist before the Load functions below set them, so all pages are
    // created first, hidden ones included.
    pages_[i]->Create();
    tabs->AddTab(labels[i]);
  }
  TheConfiguration().Load();
  LoadServerPage();
  LoadSoundPage();
  LoadImagePage();
  // Turns the 1-based number into an index: 6 opens index 5, Server, while -1 or 7 opens Sound.
  ShowTab(initialTab_ >= 1 && initialTab_ <= kTabCount ? initialTab_ - 1 : 0);
  return true;
}

void PreferencesDlg::ShowTab(int index) {
  if (index < 0 || index >= kTabCount) return;
  if (auto* tabs = Get<ui::TabControl>(kTabsId)) tabs->SetSelection(index);
  for (int i = 0; i < kTabCount; ++i) pages_[i]->Show(i == index);
}

void PreferencesDlg::LoadServerPage() {
  const Configuration& c = TheConfiguration();
  PrefServerDlg& s = *server_;
  s.SetItemText(PrefServerDlg::kAddressId, c.serverAddress);
  const std::string port = std::to_string(uint32_t(c.serverPort));
  s.SetItemText(PrefServerDlg::kPortId, std::u16string(port.begin(), port.end()));
  s.SetItemText(PrefServerDlg::kUserId, c.userName);
  s.SetItemText(PrefServerDlg::kPasswordId, DecryptPassword(c.password));
  // All three choices are cleared first, so exactly one is checked afterwards whatever the page
  // started with.
  for (int id : {PrefServerDlg::kNoProxyId, PrefServerDlg::kAutoProxyId, PrefServerDlg::kProxyId})
    s.CheckItem(id, 0);
  if (c.proxyAddress == u"BYPASS") {
    s.CheckItem(PrefServerDlg::kNoProxyId, 1);
    s.EnableProxyEdits(false);
  } else if (c.proxyAddress == u"AUTO") {
    s.CheckItem(PrefServerDlg::kAutoProxyId, 1);
    // The proxy setting holds either one of the two words or an address; anything else, even an
    // empty text, is taken as an address. OnOK maps the choices back the same way.
    s.EnableProxyEdits(false);
  } else {
    s.CheckItem(PrefServerDlg::kProxyId, 1);
    s.EnableProxyEdits(true);
    s.SetItemText(PrefServerDlg::kProxyAddressId, c.proxyAddress);
  }
}

void PreferencesDlg::LoadSoundPage() {
  const SoundButtons b = SoundButtonsFor(TheConfiguration().soundQuality);
  sound_->CheckItem(kMonoButton, b.channelButton == kMonoButton);
  sound_->CheckItem(kStereoButton, b.channelButton == kStereoButton);
  // A stored code with an unknown rate gives rateButton 0, which matches no id, so all five rates
  // stay unchecked.
  for (int id : kSoundRateButtons) sound_->CheckItem(id, id == b.rateButton);
}

void PreferencesDlg::LoadImagePage() {
  if (auto* slider = image_->Get<ui::RangeControl>(PrefImageDlg::kQualityId)) {
    // The same limits that ConversionSettings::Write accepts for JPGQuality. The two Read calls
    // also set the remembered values that let OnOK skip unchanged keys.
    slider->SetRange(10, 100);
    slider->SetPos(conversion_.Read(kJpgQualityKey));
  }
  image_->CheckItem(PrefImageDlg::kVectorId, conversion_.Read(kVectorToRasterKey) != 0);
}

void PreferencesDlg::OnOK() {
  // Supplies only the settings that no page edits, such as flashFormat and lendingSite.
  const Configuration& loaded = TheConfiguration();
  PrefServerDlg& s = *server_;
  ConfigPageValues v;
  if (s.IsChecked(PrefServerDlg::kNoProxyId))
    v.proxyAddress = u"BYPASS";
  else if (s.IsChecked(PrefServerDlg::kAutoProxyId))
    v.proxyAddress = u"AUTO";
  else
    v.proxyAddress = s.GetItemText(PrefServerDlg::kProxyAddressId);
  int rate = 0;
  // The first checked rate wins; with none, rate stays 0 and SoundQualityCode uses 21.
  for (int id : kSoundRateButtons)
    if (!rate && sound_->IsChecked(id)) rate = id;
  int channel = sound_->IsChecked(kMonoButton)     ? kMonoButton
                : sound_->IsChecked(kStereoButton) ? kStereoButton
                                                   : 0;
  v.soundQuality = SoundQualityCode(rate, channel);
  v.serverAddress = s.GetItemText(PrefServerDlg::kAddressId);
  v.serverPort = s.GetItemText(PrefServerDlg::kPortId);
  v.userName = s.GetItemText(PrefServerDlg::kUserId);
  v.password = s.GetItemText(PrefServerDlg::kPasswordId);
  // An empty password stays empty instead of becoming cipher text, so it still reads as missing
  // later.
  const std::u16string enciphered = v.password.empty() ? u"" : EncryptPassword(v.password);
  // Must be read before WriteConfigXml replaces the file, since the reader-only keys are taken
  // from this text.
  const std::u16string existing = LoadTextFile(ChooseSettingsFile());

  std::u16string failed;
  if (!WriteConfigXml(BuildConfigXml(loaded, v, enciphered, existing))) failed += u"\n" + UserConfigFile();
  bool conversionOk = true;
  if (auto* slider = image_->Get<ui::RangeControl>(PrefImageDlg::kQualityId))
    conversionOk &= conversion_.Write(kJpgQualityKey, slider->Pos());
  // &= does not short-circuit, so this key is written even when the first one failed. One failure
  // is enough to list the file in the message.
  conversionOk &= conversion_.Write(kVectorToRasterKey, image_->IsChecked(PrefImageDlg::kVectorId) ? 1 : 0);
  if (!conversionOk) failed += u"\n" + ConversionSettings::UserFile();

  // Each page is told the name now in the other's edit box, because both keep copies in one folder
  // and a file the other page still uses must survive.
  branding_->SaveSettings(headshot_->CurrentName());
  headshot_->SaveSettings(branding_->CurrentName());
  labels_->SaveSettings();
  if (!failed.empty())
    ShowCoreMessage(u"The options could not be saved to:" + failed, ui::kMbOk | ui::kMbIconExclamation);
  // The dialog closes even after a failed save; the message has named the files by then.
  EndDialog(ui::kIdOk);
}

void PreferencesDlg::OnCancel() {
  // Copies are made at Browse, before OK is pressed, so Cancel has files to take back.
  branding_->DiscardCopy();
  headshot_->DiscardCopy();
  EndDialog(ui::kIdCancel);
}

void PreferencesDlg::OnDestroy() {
  // Undoes the AddChild and Create calls of OnInitDialog. The page objects themselves live on
  // until the dialog object goes.
  for (DTabPage* page : pages_) {
    page->Destroy();
    RemoveChild(page);
  }
}

}  // namespace core
