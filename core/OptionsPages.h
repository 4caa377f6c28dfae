// The pages of the Options dialog: Sound, Image and Server (plain pages
// whose controls the dialog reads and writes), and Branding and Headshot,
// which keep a copy of the chosen logo or headshot file in the user's
// application-data folder and name it in the settings.
#pragma once

#include <string>

#include "shared/DButton.h"
#include "shared/DTabPage.h"
#include "shared/ShockwaveFlash.h"

namespace core {

class PrefSoundDlg : public DTabPage {
public:
  static constexpr unsigned kTemplateId = 1;
  static constexpr int kCaptionId = 245;
  explicit PrefSoundDlg(platform::ui::Window* parent);
};

class PrefImageDlg : public DTabPage {
public:
  static constexpr unsigned kTemplateId = 2;
  static constexpr int kQualityId = 249, kVectorId = 284, kCaptionId = 255;
  explicit PrefImageDlg(platform::ui::Window* parent);
};

class PrefServerDlg : public DTabPage {
public:
  static constexpr unsigned kTemplateId = 6;
  static constexpr int kUserId = 205, kPasswordId = 206, kAddressId = 207, kPortId = 208;
  static constexpr int kNoProxyId = 209, kAutoProxyId = 210, kProxyId = 211;
  static constexpr int kProxyAddressId = 212, kProxyPortLabelId = 256, kProxyPortId = 213, kCaptionId = 247;
  explicit PrefServerDlg(platform::ui::Window* parent);
  bool OnInitDialog() override;
  // The proxy address edits are used only with "Address:".
  void EnableProxyEdits(bool on);
};

// The file of a Branding or Headshot page: a copy in the copies folder,
// named by a settings value, shown in a Flash preview.
class PlayerFilePage : public DTabPage {
public:
  struct Ids {
    int nameEdit, browse, remove, placeholder, flash;
    unsigned emptyBitmap;    // the placeholder shown when the page opens without a file
    unsigned removedBitmap;  // the placeholder shown after Remove
  };
  PlayerFilePage(unsigned templateId, platform::ui::Window* parent, const Ids& ids, std::u16string setting,
                 std::u16string pickerTitle, std::u16string filterText);

  // The folder holding the copies: the user's application-data folder.
  static std::u16string CopiesFolder();
  // The copy a settings value names; empty for a value that is no bare name.
  static std::u16string CopyPath(const std::u16string& name);

  // The name the settings hold, as read when the page was made.
  const std::u16string& StoredName() const { return stored_; }
  std::u16string CurrentName() const { return GetItemText(ids_.nameEdit); }
  // What the preview shows: the movie given to the player ("" when the
  // placeholder picture shows).
  const std::u16string& PreviewMovie() const { return previewMovie_; }
  unsigned PlaceholderBitmap() const { return placeholderBitmap_; }
  CShockwaveFlash& Flash() { return flash_; }

  void Browse();
  void Remove();
  // Writes the page's settings value; the copy it replaced is deleted once
  // no settings value names it (the other page's is passed in).
  void SaveName(const std::u16string& otherPagesName);
  // Cancel: a copy made by Browse that no settings value names is deleted.
  void DiscardCopy();

protected:
  void InitFile();
  void Preview(const std::u16string& name);

  Ids ids_;
  std::u16string setting_, pickerTitle_, filterText_;
  std::u16string stored_;
  std::u16string browsedCopy_;  // name of a copy Browse made this run
  std::u16string previewMovie_;
  unsigned placeholderBitmap_ = 0;
  CShockwaveFlash flash_;
};

class PrefPlayerDlg : public PlayerFilePage {
public:
  static constexpr unsigned kTemplateId = 5;
  static constexpr int kNameId = 258, kBrowseId = 257, kRemoveId = 260, kPlaceholderId = 262, kFlashId = 265;
  static constexpr int kColorPickerId = 282, kColorTextId = 259, kCaptionId = 246;
  explicit PrefPlayerDlg(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void SaveSettings(const std::u16string& headshotName);
  const std::u16string& ColorText() const { return colorText_; }

private:
  std::u16string colorText_;
};

class PrefPlayerHeadshotDlg : public PlayerFilePage {
public:
  static constexpr unsigned kTemplateId = 4;
  static constexpr int kNameId = 295, kBrowseId = 294, kRemoveId = 296, kPlaceholderId = 297, kFlashId = 299;
  static constexpr int kTextId = 301, kCaptionId = 298;
  explicit PrefPlayerHeadshotDlg(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void SaveSettings(const std::u16string& logoName);
};

// ---- the player's background colour ----

// Six hexadecimal digits: cut to six, padded with "0", other characters
// become "0".
std::u16string NormalizeColorText(const std::u16string& text);
// 0x00BBGGRR of a six-digit text; black for any other length.
uint32_t ColorFromText(const std::u16string& text);
// "rrggbb" in lower-case digits.
std::u16string TextFromColor(uint32_t bgr);

}  // namespace core
