/*
 * Builds the option pages for sound, image, server, branding and headshot, and keeps the player's
 * logo and headshot files. The last two pages share PlayerFilePage, which copies a chosen file
 * into the user's data folder and stores only its bare name as a setting. InitFile loads that
 * name, Browse and Remove change what the page shows, and then SaveName makes the choice final or
 * DiscardCopy drops it. Both pages use the same folder, so a file is deleted only after checking
 * the names the other page may use.
 */
#include "core/OptionsPages.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/DialogTemplate.h"
#include "shared/AppHelpers.h"
#include "shared/FilePickers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"

namespace core {

namespace ui = platform::ui;

namespace {

// Converts the far edges rather than the sizes, so controls that meet in dialog units also meet in
// pixels.
void Place(ui::Control& c, int x, int y, int w, int h) {
  c.SetBounds({ui::DialogUnitsToPixelsX(x), ui::DialogUnitsToPixelsY(y), ui::DialogUnitsToPixelsX(x + w),
               ui::DialogUnitsToPixelsY(y + h)});
}

// Every page is 280 x 272 dialog units with its one-line caption at the
// bottom.
void PageFrame(ui::Dialog& page, int captionId, const std::u16string& caption) {
  page.SetWindowRect({0, 0, ui::DialogUnitsToPixelsX(280), ui::DialogUnitsToPixelsY(272)});
  Place(page.AddStatic(captionId, caption), 7, 258, 266, 10);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Any other character counts as 0, so ColorFromText needs no error path for bad digits.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

}  // namespace

// ---- Sound, Image, Server ----

PrefSoundDlg::PrefSoundDlg(ui::Window* parent) : DTabPage(kTemplateId, parent) {
  SetName(u"Sound");
  PageFrame(*this, kCaptionId, u"Published Presentation Sound Quality");
  AddStatic(-1, u"Quality");
  const char16_t* rates[] = {u"12&8 kbps  --  Best Quality", u"&64 kbps", u"&32 kbps", u"&24 kbps",
                             u"&16 kbps  --  Smallest Size"};
  // The ids follow the order of the array, 213 for 128 kbps down to 217 for 16 kbps, so reordering
  // the texts would change what each id means.
  for (int i = 0; i < 5; ++i) Place(AddRadio(213 + i, rates[i], 1), 20, 30 + 16 * i, 200, 10);
  AddStatic(-2, u"Channels");
  // The ids run against the order on the page: Stereo, on top, is 219 and Mono is 218.
  Place(AddRadio(219, u"&Stereo", 2), 20, 140, 100, 10);
  Place(AddRadio(218, u"&Mono", 2), 20, 156, 100, 10);
}

PrefImageDlg::PrefImageDlg(ui::Window* parent) : DTabPage(kTemplateId, parent) {
  SetName(u"Image");
  PageFrame(*this, kCaptionId, u"Published Presentation Image Quality");
  AddStatic(-1, u"Quality");
  Place(AddSlider(kQualityId, 10, 100), 20, 30, 240, 20);
  AddStatic(-2, u"Smallest Size");
  AddStatic(-3, u"Best Quality");
  AddStatic(-4, u"Vector Quality (EMF/WMF)");
  Place(AddCheckBox(kVectorId, u"&Convert to JPEG during publish"), 20, 100, 200, 10);
}

PrefServerDlg::PrefServerDlg(ui::Window* parent) : DTabPage(kTemplateId, parent) {
  SetName(u"Server");
  PageFrame(*this, kCaptionId, u"");
  AddStatic(-1, u"Account");
  Place(AddEdit(kUserId), 80, 20, 150, 12);
  ui::Edit& password = AddEdit(kPasswordId);
  password.secret = true;
  Place(password, 80, 36, 150, 12);
  AddStatic(-2, u"Server");
  Place(AddEdit(kAddressId), 80, 70, 150, 12);
  Place(AddEdit(kPortId), 80, 86, 50, 12);
  AddStatic(-3, u"Proxy Settings");
  Place(AddRadio(kNoProxyId, u"&Don't use proxy", 1), 20, 120, 150, 10);
  Place(AddRadio(kAutoProxyId, u"U&se automatic settings", 1), 20, 134, 150, 10);
  Place(AddRadio(kProxyId, u"Add&ress:", 1), 20, 148, 60, 10);
  Place(AddEdit(kProxyAddressId), 80, 148, 150, 12);
  // The proxy port's label and field exist but are hidden; EnableProxyEdits still switches the
  // field by its id.
  AddStatic(kProxyPortLabelId, u"Por&t:").Show(false);
  AddEdit(kProxyPortId).Show(false);
  On(kNoProxyId, ui::Code::kClicked, [this](const ui::Notification&) { EnableProxyEdits(false); });
  On(kAutoProxyId, ui::Code::kClicked, [this](const ui::Notification&) { EnableProxyEdits(false); });
  On(kProxyId, ui::Code::kClicked, [this](const ui::Notification&) { EnableProxyEdits(true); });
}

bool PrefServerDlg::OnInitDialog() {
  DTabPage::OnInitDialog();
  SetItemText(kCaptionId, u"Vandrelite Wexhollard and Portal Account Settings");
  if (auto* e = Get<ui::Edit>(kPasswordId)) e->passwordChar = u'*';
  return true;
}

// Only the choice of a typed proxy address turns these fields on; the other two choices turn them
// off.
void PrefServerDlg::EnableProxyEdits(bool on) {
  EnableItem(kProxyAddressId, on);
  EnableItem(kProxyPortId, on);
}

// ---- colour texts ----

std::u16string NormalizeColorText(const std::u16string& text) {
  // Always gives six hex digits: longer text is cut, shorter text is filled with zeros, and any
  // other character becomes 0. "12G" becomes "12G000" and then "120000"; empty text gives
  // "000000". The case of the letters is kept.
  std::u16string s = text.substr(0, 6);
  s.resize(6, u'0');
  for (char16_t& c : s)
    if (!IsHexDigit(c)) c = u'0';
  return s;
}

// The text has red first, but the number has red in its lowest byte: "ff8000" gives 255 + 256 *
// 128 + 0 = 33023, which is 0x0080FF. Text that is not six characters long gives 0, so callers
// normalise it first.
uint32_t ColorFromText(const std::u16string& text) {
  if (text.size() != 6) return 0;
  auto pair = [&](size_t i) { return uint32_t(HexValue(text[i]) * 16 + HexValue(text[i + 1])); };
  return pair(0) + 256 * pair(2) + 65536 * pair(4);
}

std::u16string TextFromColor(uint32_t bgr) {
  // The reverse of ColorFromText: 0x0080FF is printed from the lowest byte up as "ff8000". Each
  // part is masked to one byte, so the result has exactly six digits and fits the buffer with its
  // terminator; bits above the third byte are dropped.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%.2x%.2x%.2x", unsigned(bgr & 0xFF), unsigned((bgr >> 8) & 0xFF),
                unsigned((bgr >> 16) & 0xFF));
  return std::u16string(buf, buf + 6);
}

// ---- the logo and headshot files ----

PlayerFilePage::PlayerFilePage(unsigned templateId, ui::Window* parent, const Ids& ids,
                               std::u16string setting, std::u16string pickerTitle, std::u16string filterText)
    : DTabPage(templateId, parent),
      ids_(ids),
      setting_(std::move(setting)),
      pickerTitle_(std::move(pickerTitle)),
      filterText_(std::move(filterText)) {
  auto name = std::make_unique<DEdit>(ids.nameEdit);
  // The name changes only through Browse and Remove, so it belongs to a copy this page knows.
  name->readOnly = true;
  Place(Add(std::move(name)), 10, 20, 180, 12);
  Place(Add(std::make_unique<DButton>(ids.browse, u"&Browse...")), 200, 20, 50, 14);
  Place(Add(std::make_unique<DButton>(ids.remove, u"&Remove")), 200, 38, 50, 14);
  Place(AddStatic(ids.placeholder, u""), 10, 60, 120, 90);
  ui::StaticControl& flash = AddStatic(ids.flash, u"");
  // The preview lies exactly over the placeholder, and Preview shows one of the two at a time.
  flash.SetBounds(Find(ids.placeholder)->Bounds());
  flash.Show(false);
  On(ids.browse, ui::Code::kClicked, [this](const ui::Notification&) { Browse(); });
  On(ids.remove, ui::Code::kClicked, [this](const ui::Notification&) { Remove(); });
}

std::u16string PlayerFilePage::CopiesFolder() { return GetUserAppDataFolder(); }

// Gives an empty path when there is no folder or the name is not a bare file name, so a setting
// cannot lead a preview or a deletion to another folder.
std::u16string PlayerFilePage::CopyPath(const std::u16string& name) {
  const std::u16string folder = CopiesFolder();
  if (folder.empty() || !IsBareName(name)) return u"";
  return CombinePath(folder, name);
}

void PlayerFilePage::InitFile() {
  stored_ = ReadAddInSetting(setting_);
  // A value that is no bare name names no copy: the page shows none.
  if (!IsBareName(stored_)) stored_.clear();
  // The preview's events reach the Options dialog through this page.
  if (!flash_.IsCreated()) flash_.Create(*this, ids_.flash);
  // Comes after Create, because Preview loads a movie only into a control that already exists.
  Preview(stored_);
  SetItemText(ids_.nameEdit, stored_);
}

void PlayerFilePage::Preview(const std::u16string& name) {
  const std::u16string path = name.empty() ? u"" : CopyPath(name);
  // No name and a name without a valid path are treated alike: the placeholder with its bitmap
  // replaces the preview.
  if (path.empty()) {
    previewMovie_.clear();
    placeholderBitmap_ = ids_.emptyBitmap;
    if (auto* p = Get<ui::StaticControl>(ids_.placeholder)) p->icon = int(placeholderBitmap_);
    ShowItem(ids_.placeholder, true);
    ShowItem(ids_.flash, false);
    return;
  }
  placeholderBitmap_ = 0;
  if (auto* p = Get<ui::StaticControl>(ids_.placeholder)) p->icon = 0;
  ShowItem(ids_.placeholder, false);
  previewMovie_ = path;
  if (flash_.IsCreated()) {
    try {
      flash_.SetMovie(path);
    } catch (const platform::com::ComError&) {
      // The preview stays empty; the file is still the chosen one.
    }
  }
  ShowItem(ids_.flash, true);
}

namespace {
// The copies the settings name now (Browse must neither overwrite nor
// delete them before OK).
bool NamedBySettings(const std::u16string& name) {
  // Both settings are checked, whichever page asks, because both pages keep their copies in one
  // folder.
  return !name.empty() && (name == ReadAddInSetting(std::u16string(u"PlayerLogo")) ||
                           name == ReadAddInSetting(std::u16string(u"PlayerHeadshot")));
}
}  // namespace

void PlayerFilePage::Browse() {
  // The filter is a label, a null, the patterns and two closing nulls. The nulls are added as
  // single characters because a null inside a literal would end the text there.
  const std::u16string filters = filterText_ + u'\0' + u"*.jpg;*.swf" + u'\0' + u'\0';
  const std::u16string chosen =
      ShowFileDialog(0, pickerTitle_, u"", u"", filters,
                     kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly, platform::ui::ActiveWindow());
  if (chosen.empty()) return;
  const std::u16string folder = CopiesFolder();
  if (folder.empty()) return;
  if (!FolderExists(folder)) CreateFolder(folder, true);
  std::u16string name = GetPathFileName(chosen);
  std::u16string target = CombinePath(folder, name);
  std::error_code ec;
  // The user may pick a file that already lies in the copies folder, and that one needs no
  // copying. When the target does not exist yet, equivalent reports an error through ec and
  // returns false, so the file is copied.
  const bool chosenIsCopy = std::filesystem::equivalent(NativePath(chosen), NativePath(target), ec);
  if (!chosenIsCopy) {
    // A copy the settings still name stays as it is until OK: the new
    // file gets a name of its own.
    if (NamedBySettings(name) && FileExists(target)) {
      // With "logo.jpg" in the settings, another "logo.jpg" from elsewhere is copied under a new
      // name, and a cancel still finds the old logo unchanged.
      name = MakeUniqueFileName(folder, name, u"_");
      if (name.empty()) return;
      target = CombinePath(folder, name);
    }
    // A failed copy leaves the page as it was, since the name, the preview and browsedCopy_ change
    // only further down.
    if (!CopyFileTo(chosen, target, false)) return;
  }
  // An earlier copy of this run that nothing names any more goes.
  if (!browsedCopy_.empty() && browsedCopy_ != name && !NamedBySettings(browsedCopy_))
    DeleteFileForced(CopyPath(browsedCopy_));
  // Only a copy made here is remembered for later deletion. A file the user picked from the folder
  // itself is not, so DiscardCopy leaves it alone.
  browsedCopy_ = chosenIsCopy ? u"" : name;
  Preview(name);
  SetItemText(ids_.nameEdit, name);
}

void PlayerFilePage::Remove() {
  SetItemText(ids_.nameEdit, u"");
  // Changes the bitmap for every later empty preview of this page too, and must come before
  // Preview, which reads it. The file itself stays until SaveName.
  ids_.emptyBitmap = ids_.removedBitmap;
  Preview(u"");
}

void PlayerFilePage::SaveName(const std::u16string& otherPagesName) {
  const std::u16string name = CurrentName();
  // The setting is written before old copies are deleted. With "a.jpg" stored and "b.jpg" browsed
  // and kept, "a.jpg" goes; after Remove the name is empty and both go. A file the other page uses
  // stays in either case.
  WriteAddInSetting(setting_, name);
  for (const std::u16string& old : {stored_, browsedCopy_})
    if (!old.empty() && old != name && old != otherPagesName) DeleteFileForced(CopyPath(old));
  stored_ = name;
  browsedCopy_.clear();
}

// Undoes a Browse that was not confirmed. A copy that the settings name is kept, and clearing the
// name makes a second call do nothing.
void PlayerFilePage::DiscardCopy() {
  if (!browsedCopy_.empty() && !NamedBySettings(browsedCopy_)) DeleteFileForced(CopyPath(browsedCopy_));
  browsedCopy_.clear();
}

// ---- Branding ----

PrefPlayerDlg::PrefPlayerDlg(ui::Window* parent)
    : PlayerFilePage(kTemplateId, parent, {kNameId, kBrowseId, kRemoveId, kPlaceholderId, kFlashId, 234, 234},
                     u"PlayerLogo", u"Select Logo File", u"Logo Files (*.jpg;*.swf)") {
  SetName(u"Branding");
  PageFrame(*this, kCaptionId, u"Published Player Look and Feel");
  Place(AddColorPicker(kColorPickerId), 10, 170, 60, 14);
  AddStatic(-1, u"RGB value (RRGGBB):");
  auto color = std::make_unique<DEdit>(kColorTextId);
  color->readOnly = true;
  Place(Add(std::move(color)), 80, 190, 50, 12);
  On(kColorPickerId, ui::Code::kClicked, [this](const ui::Notification&) {
    auto* picker = Get<ui::ColorPicker>(kColorPickerId);
    if (!picker) return;
    // The member keeps the digits in lower case, while the field shows them in upper case.
    colorText_ = TextFromColor(picker->Color());
    SetItemText(kColorTextId, platform::base::AsciiUpper(colorText_));
  });
}

bool PrefPlayerDlg::OnInitDialog() {
  PlayerFilePage::OnInitDialog();
  InitFile();
  // Normalised first because ColorFromText accepts only six characters; an empty setting shows as
  // black.
  colorText_ = NormalizeColorText(ReadAddInSetting(std::u16string(u"PlayerBGColor")));
  SetItemText(kColorTextId, platform::base::AsciiUpper(colorText_));
  if (auto* picker = Get<ui::ColorPicker>(kColorPickerId)) {
    picker->customButton = true;
    picker->columns = 10;
    picker->SetColor(ColorFromText(colorText_));
    picker->Enable(true);
  }
  EnableItem(kBrowseId, true);
  return true;
}

void PrefPlayerDlg::SaveSettings(const std::u16string& headshotName) {
  // The headshot's name is passed on so that a file used by both pages is not deleted when the
  // logo changes.
  SaveName(headshotName);
  // Saves what the field shows, so the stored digits are in upper case.
  WriteAddInSetting(std::u16string(u"PlayerBGColor"), NormalizeColorText(GetItemText(kColorTextId)));
}

// ---- Headshot ----

PrefPlayerHeadshotDlg::PrefPlayerHeadshotDlg(ui::Window* parent)
    : PlayerFilePage(kTemplateId, parent, {kNameId, kBrowseId, kRemoveId, kPlaceholderId, kFlashId, 254, 253},
                     u"PlayerHeadshot", u"Select Image File", u"Image Files (*.jpg;*.swf)") {
  SetName(u"Headshot");
  PageFrame(*this, kCaptionId, u"Published Player Headshot");
  auto text = std::make_unique<DEdit>(kTextId);
  text->multiLine = true;
  Place(Add(std::move(text)), 10, 170, 260, 60);
}

bool PrefPlayerHeadshotDlg::OnInitDialog() {
  PlayerFilePage::OnInitDialog();
  if (auto* b = Get<DButton>(kBrowseId))
    b->SetTooltip(u"Select file. This custom image will show up in the published player");
  if (auto* b = Get<DButton>(kRemoveId))
    b->SetTooltip(u"Remove the current file. The published player will not display the image.");
  InitFile();
  SetItemText(kTextId, ReadAddInSetting(std::u16string(u"PlayerHeadshotText")));
  return true;
}

void PrefPlayerHeadshotDlg::SaveSettings(const std::u16string& logoName) {
  // The counterpart of the Branding page: here the logo's file is the one to keep.
  SaveName(logoName);
  WriteAddInSetting(std::u16string(u"PlayerHeadshotText"), GetItemText(kTextId));
}

}  // namespace core
