#include "shared/DLabelThemes.h"

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shared/AppHelpers.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace {

struct ControlDefaults {
  const char* id;
  std::vector<std::u16string> labels;  // the same in both modes unless noted
  bool normal, maximized;              // may be shown in the mode
};

const ControlDefaults& Control(int control) {
  static const ControlDefaults kControls[kPlayerControlCount] = {
      {"playpause", {u"Play", u"Pause"}, true, true},
      {"nextslide", {u"Next Slide"}, true, true},
      {"prevslide", {u"Previous Slide"}, true, true},
      {"slideindicator", {u"Slide", u"of"}, true, false},
      {"progressbar", {}, true, true},
      {"viewprogress", {u"View Progress", u"Close Progress"}, true, false},
      {"viewnotes", {u"View Notes", u"Close Notes"}, true, false},
      {"muteaudio", {u"Mute Audio", u"Audio On"}, true, true},
      {"mutewithbackground", {u"View Audio Settings", u"Close Audio Settings"}, true, true},
      {"audiosettings", {u"Audio Settings", u"Mute Background", u"Mute Narration"}, true, false},
      {"studentname", {}, true, false},
      {"sessiontime", {u"Time"}, true, false},
      {"exitbutton", {u"Exit"}, true, false},
      {"headshot", {}, true, false},
      {"togglemode", {u"Maximize View"}, true, true},
  };
  return kControls[control];
}

constexpr int kExitButton = 12, kToggleMode = 14;

bool InRange(int mode, int control) {
  return mode >= 0 && mode < kWindowModeCount && control >= 0 && control < kPlayerControlCount;
}
size_t Slot(int mode, int control) { return size_t(control) * kWindowModeCount + size_t(mode); }

// Attribute texts of a theme file: 8-bit text, percent-encoded UTF-8.
std::u16string DecodedAttribute(const tinyxml2::XMLElement& e, const char* name) {
  const char* text = e.Attribute(name);
  return text ? UrlDecodeUtf8(AnsiToWide(text)) : std::u16string();
}

const tinyxml2::XMLElement* LoadTheme(tinyxml2::XMLDocument& doc, const std::u16string& path) {
  if (path.empty() || doc.LoadFile(NativePath(path).c_str()) != tinyxml2::XML_SUCCESS) return nullptr;
  const tinyxml2::XMLElement* root = doc.RootElement();
  return root && std::string(root->Name()) == "labelTheme" ? root : nullptr;
}

// The theme's name; empty when the file is no label theme.
std::u16string ReadThemeName(const std::u16string& path) {
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = LoadTheme(doc, path);
  if (!root) return {};
  std::u16string name = DecodedAttribute(*root, "themeName");
  return name.empty() ? path : name;
}

}  // namespace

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

void PlayerLabelTable::FillDefaults() {
  for (int c = 0; c < kPlayerControlCount; ++c)
    for (int m = 0; m < kWindowModeCount; ++m) labels_[Slot(m, c)] = Control(c).labels;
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
                   CombinePath(GetUserAppDataFolder(), u"label_themes")) {}

DLabelThemes::DLabelThemes(const std::u16string& sharedFolder, const std::u16string& userFolder)
    : sharedFolder_(sharedFolder), userFolder_(userFolder) {
  ResetDefaults();
  ScanThemes();
  LoadSelectedTheme();
}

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
  themes_[kBuiltInTheme] = ThemeFileInfo{u"", true, false};
  ScanThemeFolder(sharedFolder_, true);
  ScanThemeFolder(userFolder_, false);
}

// The folder's own files in name order, so that of two files claiming one
// name the same one wins on every machine.
void DLabelThemes::ScanThemeFolder(const std::u16string& folder, bool shared) {
  if (folder.empty() || !FolderExists(folder)) return;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(NativePath(folder), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::u16string path = WidePathFromNative(file.string());
    std::u16string name = ReadThemeName(path);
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
  if (name != kBuiltInTheme && !FileExists(GetThemeFile(name))) name = kBuiltInTheme;
  current_ = name;
  ApplySelectedTheme();
}

void DLabelThemes::ApplySelectedTheme() {
  std::u16string lower = current_;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  if (!current_.empty() && lower != u"english") {
    LoadThemeFile(GetThemeFile(current_));
  } else {
    ResetDefaults();
    labels_.FillDefaults();
  }
}

void DLabelThemes::LoadThemeFile(const std::u16string& path) {
  ResetDefaults();
  labels_.FillDefaults();
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = LoadTheme(doc, path);
  if (!root) return;
  std::u16string name = DecodedAttribute(*root, "themeName");
  current_ = name.empty() ? path : name;
  const tinyxml2::XMLElement* modes = root->FirstChildElement("windowModes");
  if (!modes) return;
  for (const auto* m = modes->FirstChildElement("windowMode"); m; m = m->NextSiblingElement("windowMode")) {
    int mode = FindWindowMode(m->Attribute("type"));
    if (mode == kUnknownWindowMode) continue;
    for (const auto* c = m->FirstChildElement(); c; c = c->NextSiblingElement()) ReadControl(*c, mode);
  }
}

void DLabelThemes::ReadControl(const tinyxml2::XMLElement& element, int mode) {
  const int control = FindPlayerControl(element.Name());
  if (!InRange(mode, control)) return;
  if (const char* visible = element.Attribute("visible")) {
    bool& flag = visible_[Slot(mode, control)];
    flag = ParseBoolText(visible, flag) && IsControlAllowed(mode, control);
  }
  std::vector<std::u16string> labels = labels_.Get(mode, control);
  for (size_t i = 0; i < labels.size(); ++i) {
    std::string attribute = "label" + std::to_string(i + 1);
    if (element.Attribute(attribute.c_str())) labels[i] = DecodedAttribute(element, attribute.c_str());
  }
  labels_.Set(mode, control, std::move(labels));
}

void DLabelThemes::SaveSelectedTheme(const std::u16string& name) {
  current_ = name;
  WriteAddInSetting(u"PlayerLabelTheme", name);
}

std::u16string XmlElementToText(const tinyxml2::XMLElement& element) {
  tinyxml2::XMLPrinter printer;
  element.Accept(&printer);
  std::string text(printer.CStr(), size_t(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return AnsiToWide(crlf);
}

std::string DLabelThemes::EncodeText(const std::u16string& text) { return WideToAnsi(UrlEncodeUtf8(text)); }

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
      bool visible = control == kToggleMode ? !layoutLock_ : IsControlVisible(mode, control);
      c->SetAttribute("visible", visible ? "true" : "false");
      std::vector<std::u16string> labels = labels_.Get(mode, control);
      for (size_t i = 0; i < labels.size(); ++i)
        c->SetAttribute(("label" + std::to_string(i + 1)).c_str(), EncodeText(labels[i]).c_str());
    }
  }
  return XmlElementToText(*root);
}
