/*
 * Holds the visible flags and label texts of the player's controls for each window mode, reads
 * them from XML theme files and writes them back as a theme file or as customization text.
 * Construction sets defaults, builds the catalogue of theme names and files, then loads the
 * selected theme through that catalogue. A load starts from the defaults, so a file needs to give
 * only what differs. Editor changes stay in memory until SaveThemeFile writes them under the name
 * in current_.
 */
#include "shared/DLabelThemes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "shared/AppHelpers.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace {

// The id is the element name in theme files, while the name is for display. The number of labels
// fixes how many label attributes a control has when a theme is read.
struct ControlDefaults {
  const char* id;
  const char16_t* name;
  std::vector<std::u16string> labels;  // the same in both modes unless noted
  bool normal, maximized;              // may be shown in the mode
};

// Does no range check: callers test the index first or loop over the valid range.
const ControlDefaults& Control(int control) {
  static const ControlDefaults kControls[kPlayerControlCount] = {
      {"playpause", u"Play/Pause Button", {u"Play", u"Pause"}, true, true},
      {"nextslide", u"Next Slide Button", {u"Next Slide"}, true, true},
      {"prevslide", u"Previous Slide Button", {u"Previous Slide"}, true, true},
      {"slideindicator", u"Slide Indicator", {u"Slide", u"of"}, true, false},
      {"progressbar", u"Progress Bar", {}, true, true},
      {"viewprogress", u"View Progress", {u"View Progress", u"Close Progress"}, true, false},
      {"viewnotes", u"View Notes", {u"View Notes", u"Close Notes"}, true, false},
      {"muteaudio", u"Mute Audio", {u"Mute Audio", u"Audio On"}, true, true},
      {"mutewithbackground",
       u"Mute Audio With Background",
       {u"View Audio Settings", u"Close Audio Settings"},
       true,
       true},
      {"audiosettings",
       u"Audio Settings",
       {u"Audio Settings", u"Mute Background", u"Mute Narration"},
       true,
       false},
      {"studentname", u"Student Name (LMS only)", {}, true, false},
      {"sessiontime", u"Session Time", {u"Time"}, true, false},
      {"exitbutton", u"Exit Button", {u"Exit"}, true, false},
      {"headshot", u"Headshot", {}, true, false},
      {"togglemode", u"Toggle Window Mode", {u"Maximize View"}, true, true},
  };
  return kControls[control];
}

// Positions in kControls, counted from 0. Inserting or moving an entry ahead of them means
// changing these numbers too.
constexpr int kExitButton = 12, kToggleMode = 14;

bool InRange(int mode, int control) {
  return mode >= 0 && mode < kWindowModeCount && control >= 0 && control < kPlayerControlCount;
}
// Both modes of a control lie side by side: with two modes, control 3 in mode 1 is slot 7. The
// result is a valid index only after InRange or inside a loop over both counts.
size_t Slot(int mode, int control) { return size_t(control) * kWindowModeCount + size_t(mode); }

// Attribute texts of a theme file: 8-bit text, percent-encoded UTF-8.
std::u16string DecodedAttribute(const tinyxml2::XMLElement& e, const char* name) {
  // A missing attribute and an empty one both give empty text; a caller that has to tell them
  // apart must look for the attribute itself, as ReadControl does.
  const char* text = e.Attribute(name);
  return text ? UrlDecodeUtf8(AnsiToWide(text)) : std::u16string();
}

// Null for an empty path, a file that does not parse or a root other than labelTheme. The element
// belongs to doc, so doc must outlive its use.
const tinyxml2::XMLElement* LoadTheme(tinyxml2::XMLDocument& doc, const std::u16string& path) {
  if (path.empty() || doc.LoadFile(NativePath(path).c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
  const tinyxml2::XMLElement* root = doc.RootElement();
  return root && std::string(root->Name()) == "labelTheme" ? root : nullptr;
}

// The theme's name as the file gives it; empty when the file is no label
// theme or has no name.
std::u16string ReadThemeName(const std::u16string& path, bool* isTheme) {
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = LoadTheme(doc, path);
  *isTheme = root != nullptr;
  return root ? DecodedAttribute(*root, "themeName") : std::u16string();
}

// A theme file holds 8-bit text: the encoded texts are plain ASCII.
std::string Encoded(const std::u16string& text) { return WideToAnsi(UrlEncodeUtf8(text)); }

}  // namespace

// The comparison is exact and case-sensitive, so "PlayPause" is not found.
int FindPlayerControl(const char* id) {
  if (!id) return kUnknownPlayerControl;
  for (int i = 0; i < kPlayerControlCount; ++i)
    if (std::string(id) == Control(i).id) return i;
  return kUnknownPlayerControl;
}

int FindWindowMode(const char* type) {
  if (!type) return kUnknownWindowMode;
  if (std::string(type) == "normal") return 0;
  if (std::string(type) == "maximized") return 1;
  return kUnknownWindowMode;
}

const char* PlayerControlId(int control) {
  return control >= 0 && control < kPlayerControlCount ? Control(control).id : nullptr;
}

std::u16string GetPlayerControlName(int control) {
  return control >= 0 && control < kPlayerControlCount ? Control(control).name : u"";
}

// The index picks both mode and form: 0 and 1 are the long captions, 2 and 3 the words used in
// theme files, 4 and 5 the short forms. Maximized is thus 1, 3 or 5; any other index gives empty
// text.
std::u16string GetWindowModeName(int index) {
  static const char16_t* const kNames[] = {
      u"Normal (slide navigation mode)", u"Maximized (view mode)", u"normal", u"maximized", u"norm", u"max"};
  return index >= 0 && index < 6 ? kNames[index] : u"";
}

bool IsPlayerControlAvailable(int mode, int control) { return DLabelThemes::IsControlAllowed(mode, control); }

// The toggle button stays out of the user's reach here, in line with SaveThemeFile, which writes
// it as visible whatever its flag says.
bool CanHidePlayerControl(int mode, int control) { return InRange(mode, control) && control != kToggleMode; }

void PlayerLabelTable::FillDefaults() {
  for (int c = 0; c < kPlayerControlCount; ++c)
    for (int m = 0; m < kWindowModeCount; ++m) labels_[Slot(m, c)] = Control(c).labels;
  // The one label that differs between the modes. It must come after the loop, which would
  // overwrite it with "Maximize View".
  labels_[Slot(1, kToggleMode)] = {u"Minimize View"};
}

std::vector<std::u16string> PlayerLabelTable::Get(int mode, int control) const {
  return InRange(mode, control) ? labels_[Slot(mode, control)] : std::vector<std::u16string>();
}

void PlayerLabelTable::Set(int mode, int control, std::vector<std::u16string> labels) {
  if (InRange(mode, control)) labels_[Slot(mode, control)] = std::move(labels);
}

DLabelThemes::DLabelThemes()
    : DLabelThemes(CombinePath(GetCommonAppDataFolder(), u"label_themes"),
                   CombinePath(GetUserAppDataFolder(), u"label_themes"), ThemeNameFallback::kPath,
                   GetInstalledThemesFolder()) {}

DLabelThemes::DLabelThemes(const std::u16string& sharedFolder, const std::u16string& userFolder,
                           ThemeNameFallback fallback, const std::u16string& installedFolder)
    : sharedFolder_(sharedFolder),
      userFolder_(userFolder),
      installedFolder_(installedFolder),
      fallback_(fallback) {
  ResetDefaults();
  // The scan has to come before the load, because LoadSelectedTheme finds the theme's file through
  // the catalogue.
  ScanThemes();
  LoadSelectedTheme();
}

DLabelThemes DLabelThemes::ForEditor() {
  return DLabelThemes(GetThemesFolder(false), GetThemesFolder(true), ThemeNameFallback::kFileTitle,
                      GetInstalledThemesFolder());
}

std::u16string DLabelThemes::GetInstalledThemesFolder() {
  const std::u16string install = GetInstallPath();
  // An empty result makes ScanThemeFolder skip this folder.
  return install.empty() ? std::u16string() : CombinePath(install, u"Fenwright/label_themes");
}

std::u16string DLabelThemes::GetThemesFolder(bool perUser) {
  std::u16string base = perUser ? GetUserAppDataFolder() : GetCommonAppDataFolder();
  return base.empty() ? std::u16string() : CombinePath(base, u"label_themes");
}

// Names a theme whose file gives no name. ScanThemeFolder and LoadThemeFile both use it, so
// current_ matches the key in the catalogue.
std::u16string DLabelThemes::FallbackName(const std::u16string& path) const {
  return fallback_ == ThemeNameFallback::kFileTitle ? GetPathTitle(path) : path;
}

// Rebuilds everything from disk: edits not yet saved and names added by AddThemeName without a
// file are dropped.
void DLabelThemes::Reload() {
  ScanThemes();
  LoadSelectedTheme();
}

bool DLabelThemes::IsControlAllowed(int mode, int control) {
  if (!InRange(mode, control)) return false;
  return mode == 0 ? Control(control).normal : Control(control).maximized;
}

void DLabelThemes::ResetDefaults() {
  current_ = kBuiltInTheme;
  for (int c = 0; c < kPlayerControlCount; ++c)
    for (int m = 0; m < kWindowModeCount; ++m)
      visible_[Slot(m, c)] = IsControlAllowed(m, c) && c != kExitButton;
}

void DLabelThemes::ScanThemes() {
  themes_.clear();
  // The built-in theme has no path; it is marked as shared, hence read-only, and as not held in a
  // file.
  themes_[kBuiltInTheme] = ThemeFileInfo{u"", true, false};
  // Later folders replace earlier entries of the same name. A theme called "Blue" in all three
  // folders ends up with the user's file and is writable.
  ScanThemeFolder(installedFolder_, true);
  ScanThemeFolder(sharedFolder_, true);
  ScanThemeFolder(userFolder_, false);
}

// The folder's own files in name order, so that of two files claiming one
// name the same one wins on every machine.
void DLabelThemes::ScanThemeFolder(const std::u16string& folder, bool shared) {
  if (folder.empty() || !FolderExists(folder)) return;
  std::vector<std::filesystem::path> files;
  // The error code keeps the directory walk from throwing: on a failure it stops, and the files
  // found so far are still used.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(NativePath(folder), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // The loop assigns by name, so the last file in order wins: if a.xml and b.xml both say "Blue",
  // b.xml is used.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::u16string path = WidePathFromNative(file.string());
    bool isTheme = false;
    std::u16string name = ReadThemeName(path, &isTheme);
    // Tells a theme without a name, which gets the fallback, from a file that is no theme, whose
    // name stays empty and is dropped below.
    if (isTheme && name.empty()) name = FallbackName(path);
    // A file claiming the built-in name is ignored, so the built-in entry cannot be replaced.
    if (!name.empty() && name != kBuiltInTheme) themes_[name] = ThemeFileInfo{path, shared, true};
  }
}

std::vector<std::u16string> DLabelThemes::GetThemeNames() const {
  std::vector<std::u16string> names;
  for (const auto& [name, info] : themes_) names.push_back(name);
  return names;
}

std::u16string DLabelThemes::GetThemeFile(const std::u16string& name) const {
  auto it = themes_.find(name);
  return it == themes_.end() ? std::u16string() : it->second.path;
}

bool DLabelThemes::IsControlVisible(int mode, int control) const {
  return InRange(mode, control) && visible_[Slot(mode, control)];
}

// The setting holds a theme name; one that is no bare name (a path, "..")
// is never used to find a file.
void DLabelThemes::LoadSelectedTheme() {
  std::u16string name = ReadAddInSetting(std::u16string(u"PlayerLabelTheme"));
  if (name.empty() || !IsBareName(name)) name = kBuiltInTheme;
  // The chosen theme may have been deleted since the setting was written; the built-in one then
  // takes its place.
  if (name != kBuiltInTheme && !FileExists(GetThemeFile(name))) name = kBuiltInTheme;
  current_ = name;
  ApplySelectedTheme();
}

void DLabelThemes::ApplySelectedTheme() {
  // An empty name or "english" in any case needs no file. ResetDefaults also sets current_ to the
  // built-in name.
  if (!current_.empty() && !platform::base::EqualsNoCase(current_, u"english")) {
    LoadThemeFile(GetThemeFile(current_));
  } else {
    ResetDefaults();
    labels_.FillDefaults();
  }
}

void DLabelThemes::LoadThemeFile(const std::u16string& path) {
  // Defaults come first, so nothing of the previous theme remains. If the file cannot be read,
  // they stay in force and current_ is the built-in name, not the requested one.
  ResetDefaults();
  labels_.FillDefaults();
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = LoadTheme(doc, path);
  if (!root) return;
  std::u16string name = DecodedAttribute(*root, "themeName");
  current_ = name.empty() ? FallbackName(path) : name;
  const tinyxml2::XMLElement* modes = root->FirstChildElement("windowModes");
  if (!modes) return;
  for (const auto* m = modes->FirstChildElement("windowMode"); m; m = m->NextSiblingElement("windowMode")) {
    int mode = FindWindowMode(m->Attribute("type"));
    // A mode element of unknown type is skipped and the rest of the file is still read.
    if (mode == kUnknownWindowMode) continue;
    for (const auto* c = m->FirstChildElement(); c; c = c->NextSiblingElement()) ReadControl(*c, mode);
  }
}

void DLabelThemes::ReadControl(const tinyxml2::XMLElement& element, int mode) {
  const int control = FindPlayerControl(element.Name());
  if (!InRange(mode, control)) return;
  if (const char* visible = element.Attribute("visible")) {
    bool& flag = visible_[Slot(mode, control)];
    // A file can hide a control but cannot show one where the mode does not allow it:
    // visible="true" on slideindicator in maximized mode still leaves the flag false.
    flag = ParseBoolText(visible, flag) && IsControlAllowed(mode, control);
  }
  std::vector<std::u16string> labels = labels_.Get(mode, control);
  // Runs over the labels the control already has, numbered from 1 in the file. A missing attribute
  // keeps the default, an empty one clears the label, and a label3 on playpause, which has two, is
  // never looked up.
  for (size_t i = 0; i < labels.size(); ++i) {
    std::string attribute = "label" + std::to_string(i + 1);
    if (element.Attribute(attribute.c_str())) labels[i] = DecodedAttribute(element, attribute.c_str());
  }
  labels_.Set(mode, control, std::move(labels));
}

// ---- the editor's members ----

void DLabelThemes::SetVisible(int mode, int control, bool visible) {
  if (InRange(mode, control)) visible_[Slot(mode, control)] = visible && IsControlAllowed(mode, control);
}

void DLabelThemes::SetLabels(int mode, int control, std::vector<std::u16string> labels) {
  if (!InRange(mode, control)) return;
  // Brings the list to the length a fresh table has for this control. Where that is two, a third
  // text is cut off and a missing second one becomes empty.
  labels.resize(PlayerLabelTable().Get(mode, control).size());
  labels_.Set(mode, control, std::move(labels));
}

void DLabelThemes::SaveSelectedTheme(const std::u16string& name) {
  // Changes only the name and the setting, not the flags and labels in memory. SaveThemeFile
  // writes under this name, so the call decides which theme a following save goes to.
  current_ = name;
  WriteAddInSetting(std::u16string(u"PlayerLabelTheme"), name);
}

bool DLabelThemes::IsThemeReadOnly(const std::u16string& name) const {
  auto it = themes_.find(name);
  // An empty or unknown name counts as read-only.
  return name.empty() || it == themes_.end() || it->second.shared;
}

bool DLabelThemes::IsThemeStored(const std::u16string& name) const {
  auto it = themes_.find(name);
  // An empty or unknown name counts as stored; false is left for names in the catalogue without a
  // file, such as one just added by AddThemeName.
  return name.empty() || it == themes_.end() || it->second.file;
}

bool DLabelThemes::HasThemeFile(const std::u16string& name) const { return !GetThemeFile(name).empty(); }

void DLabelThemes::AddThemeName(const std::u16string& name) {
  auto it = themes_.find(name);
  if (it == themes_.end())
    themes_[name] = ThemeFileInfo{u"", false, false};
  else
    it->second.shared = false;
}

void DLabelThemes::DeleteTheme(const std::u16string& name) {
  auto it = themes_.find(name);
  if (it == themes_.end()) return;
  // A reference into the catalogue entry, so the entry may be erased only after its last use.
  const ThemeFileInfo& info = it->second;
  // Only a file of one of the theme folders is ever deleted, whatever path
  // the catalogue came to hold.
  auto in = [&](const std::u16string& folder) {
    // The "x" is a placeholder file name: it turns the folder into a file path of the same form as
    // info.path for the comparison.
    return !folder.empty() && SameFolder(info.path, CombinePath(folder, u"x"));
  };
  // The installed folder is left out on purpose of this test, so a theme file from there is not
  // deleted.
  const bool inThemeFolder = !info.path.empty() && (in(userFolder_) || in(sharedFolder_));
  if (!info.shared && info.file && inThemeFolder && FileExists(info.path)) DeleteFileForced(info.path);
  // The entry goes even when the file stays, so a shared theme disappears from the list only until
  // the next scan.
  themes_.erase(it);
}

bool DLabelThemes::SaveThemeFile() {
  std::u16string target = GetThemeFile(current_);
  // A theme without a file gets a new one in the user's folder; one that has a path is written
  // back to it.
  if (target.empty()) {
    if (userFolder_.empty()) return false;
    if (!FolderExists(userFolder_)) CreateFolder(userFolder_, true);
    std::u16string file = current_ + u".xml";
    // A theme name may hold characters a file name cannot. The file then takes a fixed name, and
    // the real one survives in the themeName attribute.
    if (!IsValidFileName(file)) file = u"labelTheme.xml";
    file = MakeUniqueFileName(userFolder_, file, u"_");
    if (file.empty()) return false;
    target = CombinePath(userFolder_, file);
    // Puts the chosen path in the catalogue, so that the next save writes to the same file instead
    // of making another.
    themes_[current_] = ThemeFileInfo{target, false, true};
  }
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("labelTheme");
  doc.InsertEndChild(root);
  root->SetAttribute("themeName", Encoded(current_).c_str());
  tinyxml2::XMLElement* modes = root->InsertNewChildElement("windowModes");
  for (int m = 0; m < kWindowModeCount; ++m) {
    tinyxml2::XMLElement* mode = modes->InsertNewChildElement("windowMode");
    mode->SetAttribute("type", m == 0 ? "normal" : "maximized");
    for (int c = 0; c < kPlayerControlCount; ++c) {
      tinyxml2::XMLElement* e = mode->InsertNewChildElement(Control(c).id);
      const bool visible = c == kToggleMode || visible_[Slot(m, c)];
      e->SetAttribute("visible", visible ? "true" : "false");
      std::vector<std::u16string> labels = labels_.Get(m, c);
      labels.resize(PlayerLabelTable().Get(m, c).size());
      for (size_t i = 0; i < labels.size(); ++i)
        e->SetAttribute(("label" + std::to_string(i + 1)).c_str(), Encoded(labels[i]).c_str());
    }
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating zero, which must not end up in the file.
  return WriteSettingsFile(target, std::string(printer.CStr(), size_t(printer.CStrSize() - 1)));
}

// Prints just this element and its children, and turns each line feed into a carriage return and
// line feed: "a\nb" becomes "a\r\nb".
std::u16string XmlElementToText(const tinyxml2::XMLElement& element) {
  tinyxml2::XMLPrinter printer;
  element.Accept(&printer);
  // The test for zero keeps the subtraction from wrapping to a huge length.
  std::string text(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  std::string crlf;
  // Room for about one line break in 16 characters; a text with more of them still works, as the
  // string grows.
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return AnsiToWide(crlf);
}

std::string DLabelThemes::EncodeText(const std::u16string& text) { return WideToAnsi(UrlEncodeUtf8(text)); }

// Writes the current theme in the layout of a theme file under a different root, with every
// control present in both modes. The names and labels are percent-encoded, which keeps them intact
// through the 8-bit conversion in XmlElementToText.
std::u16string DLabelThemes::BuildCustomizations(bool layoutLock) {
  layoutLock_ = layoutLock;
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("customizations");
  doc.InsertEndChild(root);
  root->SetAttribute("labelTheme", EncodeText(current_).c_str());
  tinyxml2::XMLElement* modes = root->InsertNewChildElement("windowModes");
  for (int mode = 0; mode < kWindowModeCount; ++mode) {
    tinyxml2::XMLElement* m = modes->InsertNewChildElement("windowMode");
    m->SetAttribute("type", mode == 0 ? "normal" : "maximized");
    for (int control = 0; control < kPlayerControlCount; ++control) {
      tinyxml2::XMLElement* c = m->InsertNewChildElement(PlayerControlId(control));
      // Here the toggle button follows the lock instead of its flag: a locked layout hides it in
      // both modes, an unlocked one shows it.
      bool visible = control == kToggleMode ? !layoutLock_ : IsControlVisible(mode, control);
      c->SetAttribute("visible", visible ? "true" : "false");
      std::vector<std::u16string> labels = labels_.Get(mode, control);
      for (size_t i = 0; i < labels.size(); ++i)
        c->SetAttribute(("label" + std::to_string(i + 1)).c_str(), EncodeText(labels[i]).c_str());
    }
  }
  return XmlElementToText(*root);
}
