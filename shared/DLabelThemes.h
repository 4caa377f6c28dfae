// The player's label themes: which of the fifteen player controls are shown
// in the two window modes and the texts they carry. A theme is an XML file
// in one of the two "label_themes" folders (all users, then the user's own,
// which wins on a name clash); the setting "PlayerLabelTheme" of the add-in
// names the selected one, "English" being the built-in theme. The selected
// name is a bare theme name: one that is no bare name is refused and the
// built-in theme is used.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

inline constexpr int kPlayerControlCount = 15;
inline constexpr int kWindowModeCount = 2;
// What FindPlayerControl and FindWindowMode answer for an unknown text.
inline constexpr int kUnknownPlayerControl = 16;
inline constexpr int kUnknownWindowMode = 3;
inline constexpr int kHeadshotControl = 13;

// The control index (0 to 14) of a control id, exact and case-sensitive;
// kUnknownPlayerControl otherwise. Null gives kUnknownPlayerControl.
int FindPlayerControl(const char* id);
// 0 for "normal", 1 for "maximized", kUnknownWindowMode for anything else.
int FindWindowMode(const char* type);
// The control id of an index, or null out of range.
const char* PlayerControlId(int control);
// The name the grid of the Options dialog shows for a control; empty out
// of range.
std::u16string GetPlayerControlName(int control);
// 0 and 1: the display names of the two window modes; 2 and 3 their ids
// ("normal", "maximized"); 4 and 5 their short ids; empty otherwise.
std::u16string GetWindowModeName(int index);
// Whether the control exists in the mode; whether the author may hide it.
bool IsPlayerControlAvailable(int mode, int control);
bool CanHidePlayerControl(int mode, int control);

// The label texts of every control in both window modes.
// The element printed as XML text, every line ending in CR LF, read back in
// the active code page.
std::u16string XmlElementToText(const tinyxml2::XMLElement& element);

class PlayerLabelTable {
public:
  PlayerLabelTable() { FillDefaults(); }
  void FillDefaults();
  // Out of range gives an empty list / changes nothing.
  std::vector<std::u16string> Get(int mode, int control) const;
  void Set(int mode, int control, std::vector<std::u16string> labels);

private:
  std::array<std::vector<std::u16string>, kPlayerControlCount * kWindowModeCount> labels_;
};

// The editor calls the two flags read-only (shared) and stored (file).
struct ThemeFileInfo {
  std::u16string path;  // empty for the built-in theme and unsaved themes
  bool shared = false;  // built-in theme or a theme of the all-users folder
  bool file = false;    // read from or written to a file
};

// The name a theme file without a "themeName" gets: the publishing run's
// model uses the file's path, the Options dialog's editor the file's title.
enum class ThemeNameFallback { kPath, kFileTitle };

class DLabelThemes {
public:
  static constexpr char16_t kBuiltInTheme[] = u"English";

  // Scans the installation's sample themes, then the two theme folders of
  // the data folders, and applies the selected theme.
  DLabelThemes();
  // The same over the given folders (any may be empty: no themes). The
  // installed folder is read before the shared one and counts as shared.
  DLabelThemes(const std::u16string& sharedFolder, const std::u16string& userFolder,
               ThemeNameFallback fallback = ThemeNameFallback::kPath,
               const std::u16string& installedFolder = u"");
  // The editor's model over the installation's data folders.
  static DLabelThemes ForEditor();
  // The user's (perUser) or the all-users "label_themes" folder.
  static std::u16string GetThemesFolder(bool perUser);
  // The sample themes installed with the player ("Fenwright/label_themes").
  static std::u16string GetInstalledThemesFolder();

  void Reload();
  void ResetDefaults();
  void ScanThemes();
  void LoadSelectedTheme();
  void ApplySelectedTheme();
  // Defaults first; a file that does not load or is no label theme leaves
  // them (and the built-in name).
  void LoadThemeFile(const std::u16string& path);
  // One control element of a "windowMode" element of a theme file.
  void ReadControl(const tinyxml2::XMLElement& element, int mode);

  std::vector<std::u16string> GetThemeNames() const;
  const std::u16string& GetCurrentTheme() const { return current_; }
  void SetCurrentTheme(const std::u16string& name) { current_ = name; }
  // Makes the name current and stores it as the setting "PlayerLabelTheme";
  // labels and visibility stay those applied last.
  void SaveSelectedTheme(const std::u16string& name);
  // The player's customizations block for "application.xml": the theme's
  // name, then both window modes with every control's visibility and
  // labels (percent-encoded UTF-8). "togglemode" is shown exactly when the
  // layout is not locked. Lines end in CR LF.
  std::u16string BuildCustomizations(bool layoutLock);
  // UrlEncodeUtf8 as 8-bit text.
  static std::string EncodeText(const std::u16string& text);
  // Empty when the name is not a known theme.
  std::u16string GetThemeFile(const std::u16string& name) const;
  const std::map<std::u16string, ThemeFileInfo>& GetThemes() const { return themes_; }
  std::vector<std::u16string> GetLabels(int mode, int control) const { return labels_.Get(mode, control); }
  // False out of range.
  bool IsControlVisible(int mode, int control) const;
  // Whether a control may be shown in a mode at all.
  static bool IsControlAllowed(int mode, int control);

  // ---- the editor's members ----
  bool IsVisible(int mode, int control) const { return IsControlVisible(mode, control); }
  // A control the mode does not have stays hidden.
  void SetVisible(int mode, int control, bool visible);
  // The list keeps the length of the built-in English list of the control.
  void SetLabels(int mode, int control, std::vector<std::u16string> labels);
  // True for an empty or unknown name.
  bool IsThemeReadOnly(const std::u16string& name) const;
  bool IsThemeStored(const std::u16string& name) const;
  bool HasThemeFile(const std::u16string& name) const;
  // A new name is added writable, without a file; a known one only loses
  // its read-only flag.
  void AddThemeName(const std::u16string& name);
  void AddTheme(const std::u16string& name, ThemeFileInfo info) { themes_[name] = std::move(info); }
  // Removes the name from the catalogue; the file stays.
  void ForgetTheme(const std::u16string& name) { themes_.erase(name); }
  // Deletes the file of a stored, writable theme (only inside the theme
  // folders) and removes the name from the catalogue.
  void DeleteTheme(const std::u16string& name);
  // Writes the current theme to its file, a new file in the user's theme
  // folder when it has none yet; false when it could not be written (the
  // catalogue still records the path).
  bool SaveThemeFile();

private:
  void ScanThemeFolder(const std::u16string& folder, bool shared);

  std::u16string FallbackName(const std::u16string& path) const;

  std::u16string sharedFolder_, userFolder_, installedFolder_;
  ThemeNameFallback fallback_ = ThemeNameFallback::kPath;
  std::u16string current_;
  bool layoutLock_ = false;
  std::array<bool, kPlayerControlCount * kWindowModeCount> visible_{};
  PlayerLabelTable labels_;
  std::map<std::u16string, ThemeFileInfo> themes_;
};
