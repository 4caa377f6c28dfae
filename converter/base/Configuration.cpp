/*
 * Lays the settings of an XML file over built-in defaults. The constructor picks the default path,
 * which a caller may replace before Configure reads the file. Elements that are missing or hold an
 * unknown choice leave their setting as it was. LeadingDecimal parses the numbers here and those
 * of the command line.
 */
#include "converter/base/Configuration.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdio>
#include <map>

#include "converter/base/WException.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// A static inside the function is built on first use, so the rule exists even for a Configuration
// created during static initialization.
std::function<std::string()>& PathRule() {
  static std::function<std::string()> rule;
  return rule;
}

// The user's application-data folder of the product when the file is
// there, else the all-users folder, whether the file exists or not.
std::string BuiltInDefaultPath() {
  const std::u16string name = u"pptconversion_config.xml";
  std::u16string user = CombinePath(GetUserAppDataFolder(), name);
  if (FileExists(user)) return WideToUtf8(user);
  return WideToUtf8(CombinePath(GetCommonAppDataFolder(), name));
}

// The text of the first child element of that name, when it has one.
const char* SettingText(const tinyxml2::XMLElement* xml, const char* name) {
  // The result points into the XML document and is valid just as long as the document lives. An
  // element that starts with a comment or another element counts as having no text.
  const tinyxml2::XMLElement* el = xml->FirstChildElement(name);
  if (!el || !el->FirstChild() || !el->FirstChild()->ToText()) return nullptr;
  return el->FirstChild()->Value();
}

// Sets the value when the text is one of the choices.
void Choose(int& value, const char* text, const std::map<std::string, int>& choices) {
  if (!text) return;
  // The match is exact, including case and blanks; an unknown text leaves the value alone.
  auto it = choices.find(text);
  if (it != choices.end()) value = it->second;
}

// A path of the file (UTF-8) with native separators.
std::string PathSetting(const char* utf8) {
  std::string path = utf8;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

int LeadingDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at every digit keeps the product within long long. The bound is one above INT_MAX
    // so that -2147483648 still comes out whole; a positive value drops to INT_MAX below.
    // "99999999999" gives 2147483647 and "-12x" gives -12.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

void Configuration::SetDefaultPathRule(std::function<std::string()> rule) { PathRule() = std::move(rule); }

std::string Configuration::DefaultPath() { return PathRule() ? PathRule()() : BuiltInDefaultPath(); }

Configuration::Configuration() : configFile_(DefaultPath()) {}

void Configuration::Configure() {
  Guarded("Configuration::Configure", [this] { ReadFile(); });
}

void Configuration::ReadFile() {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(configFile_.c_str()) != tinyxml2::XML_SUCCESS) {
    const char* error = doc.ErrorStr();
    std::printf("Could not load configuration file '%s'. Error='%s'. Using defaults.\n", configFile_.c_str(),
                error ? error : "");
    std::fflush(stdout);
    return;
  }
  const tinyxml2::XMLElement* xml = doc.FirstChildElement("xml");
  // A file that loads but has another root element changes nothing, and no message is printed.
  if (!xml) return;
  Choose(mode_, SettingText(xml, "mode"), {{"normal", kModeNormal}, {"batch", kModeBatch}});
  Choose(textType_, SettingText(xml, "textType"), {{"static", kTextStatic}, {"dynamic", kTextDynamic}});
  Choose(outputType_, SettingText(xml, "outputType"), {{"test", kOutputTest}, {"standard", kOutputStandard}});
  Choose(soundQuality_, SettingText(xml, "soundQuality"), {{"1", 1}, {"5", 5}});
  // Unlike the choices, a number is taken from whatever text is there, without a range check:
  // "85%" gives 85.
  if (const char* t = SettingText(xml, "JPGQuality")) jpgQuality_ = LeadingDecimal(t);
  Choose(scalingType_, SettingText(xml, "scalingType"), {{"1", 1}, {"2", 2}});
  // Nonzero numbers turn the setting on; a word such as "true" reads as 0 and turns it off.
  if (const char* t = SettingText(xml, "VectorToRaster")) vectorToRaster_ = LeadingDecimal(t) != 0;
  if (const char* t = SettingText(xml, "JPGAllowDownsize")) jpgAllowDownsize_ = LeadingDecimal(t) != 0;
  Choose(fileSize_, SettingText(xml, "fileSize"), {{"1", 1}, {"2", 2}});
  if (const char* t = SettingText(xml, "presentation")) presentation_ = PathSetting(t);
  if (const char* t = SettingText(xml, "output")) output_ = PathSetting(t);
}
