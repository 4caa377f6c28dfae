/*
 * Finds, reads and writes the flat settings file and keeps its values in one object shared by the
 * process. Load takes the install path, asks ChooseSettingsFile for a file, writes the defaults
 * when there is none, then pulls the values out of the text by tag with GetXmlValue. The loaded
 * flag makes later calls return at once, so a changed file is seen only after Reload. The version
 * strings at the end come from constants and need no file.
 */
#include "core/Configuration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/OptionsSettings.h"
#include "platform/base/AsciiCase.h"
#include "platform/fs/Fs.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/StringUtil.h"

namespace core {

namespace {

// A settings file is a few kilobytes; anything far larger is no settings
// file and is not read whole into memory.
constexpr uint64_t kMaxSettingsFile = 16u << 20;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Reads an optional sign and the digits after leading blanks and stops at the first other
// character: "-12abc" gives -12, and text without digits, or empty text, gives 0.
int32_t LeadingInt(const std::u16string& s) {
  int64_t value = 0;
  size_t i = 0;
  bool negative = false;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    value = value * 10 + (s[i] - u'0');
    // Holding the value at 2147483648 keeps the next multiplication far inside 64 bits however
    // many digits follow. Negated, it is exactly INT32_MIN, so "-99999999999" gives -2147483648
    // and "99999999999" gives 2147483647.
    if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

bool IsTrue(const std::u16string& s) { return platform::base::EqualsNoCase(s, u"true"); }

// Owned by root or by this user, and neither group nor others may write it.
bool SafeSharedFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::u16string LoadTextFile(const std::u16string& path) {
  std::string bytes;
  if (path.empty() || !platform::fs::ReadFile(NativePath(path), &bytes, kMaxSettingsFile)) return u"";
  std::u16string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1A) break;
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += char16_t(b);
  }
  return text;
}

bool SaveTextFile(const std::u16string& path, const std::u16string& text) {
  if (path.empty()) return false;
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char16_t c : text) {
    if (c == u'\n')
      bytes += "\r\n";
    else
      bytes += c > 0xFF ? '?' : char(c);
  }
  // config.xml holds the enciphered server password.
  return WriteSettingsFile(path, bytes);
}

std::u16string GetXmlValue(const std::u16string& text, const std::u16string& key) {
  const std::u16string open = u"<" + key + u">", close = u"</" + key + u">";
  size_t a = text.find(open), b = text.find(close);
  // A missing key and an empty value look alike to the caller. For "<a>5</a>" with key "a", a is 0
  // and b is 4, so one character from position 3 is returned.
  if (a == std::u16string::npos || b == std::u16string::npos || b < a + open.size()) return u"";
  return text.substr(a + open.size(), b - a - open.size());
}

void SetXmlValue(std::u16string& text, const std::u16string& key, const std::u16string& value) {
  const std::u16string open = u"<" + key + u">", close = u"</" + key + u">";
  size_t a = text.find(open);
  if (a != std::u16string::npos) {
    size_t start = a + open.size();
    size_t b = text.find(close, start);
    if (b != std::u16string::npos) text.replace(start, b - start, value);
    return;
  }
  std::u16string line = u"\t" + open + value + close + u"\n";
  size_t end = text.rfind(u"</xml>");
  // Inserting before the last character keeps a final line feed at the end of the text.
  if (end == std::u16string::npos) end = text.empty() ? 0 : text.size() - 1;
  text.insert(end, line);
}

std::u16string ChooseSettingsFile() {
  std::u16string user = CombinePath(GetUserAppDataFolder(), u"config.xml");
  // The user's file wins without the ownership test, which applies to the shared one alone.
  if (FileExists(user)) return user;
  std::u16string common = CombinePath(GetCommonAppDataFolder(), u"config.xml");
  if (FileExists(common) && SafeSharedFile(NativePath(common))) return common;
  return u"";
}

bool Configuration::Load() {
  if (loaded) return true;
  std::u16string path = GetInstallPath();
  if (path.empty()) return false;
  if (path.back() == u'\\' || path.back() == u'/') path.pop_back();
  installPath = path;
  std::u16string file = ChooseSettingsFile();
  // The first start: the user's settings file is written with the defaults
  // the options dialog starts from.
  if (file.empty() && WriteConfigXml(BuildConfigXml(Configuration(), ConfigPageValues(), u"", u"")))
    file = ChooseSettingsFile();
  // An empty path reads as empty text, so having no file and having an empty one both end here
  // with loaded still false, and the next call tries again.
  std::u16string text = LoadTextFile(file);
  if (text.empty()) return false;
  // A key absent from the file gives empty text, which overwrites the member's initial value:
  // serverPort becomes 0, not 80, and generateSCORMFiles becomes false.
  auto value = [&](const char16_t* key) { return GetXmlValue(text, key); };
  serverAddress = value(u"serverIP");
  serverPort = LeadingInt(value(u"serverPort"));
  proxyAddress = value(u"proxyAddress");
  userName = value(u"username");
  password = value(u"password");
  soundQuality = LeadingInt(value(u"soundQuality"));
  tocBuilder = IsTrue(value(u"tocmason"));
  mapAnimation = IsTrue(value(u"mapAnimation"));
  generateAUFiles = IsTrue(value(u"generateAUFiles"));
  generateSCORMFiles = IsTrue(value(u"generateSCORMFiles"));
  preConversionSettings = value(u"preConvertConfig");
  flashFormat = LeadingInt(value(u"flashFormat"));
  lendingSite = value(u"lendingSite");
  courseId = value(u"courseID");
  fileName = value(u"fileName");
  courseTitle = value(u"courseTitle");
  courseDescription = value(u"courseDescription");
  versionText = kVersionText;
  buildDate = Widen(GetBuildDateText());
  loaded = true;
  return true;
}

void ResetConfigurationForTesting() { TheConfiguration() = Configuration(); }

bool Configuration::Reload() {
  // Only the flag is cleared. If the new load fails, the settings read earlier stay in the object
  // while loaded remains false.
  loaded = false;
  return Load();
}

Configuration& TheConfiguration() {
  static Configuration configuration;
  return configuration;
}

VersionInfo::VersionInfo() : translation_(0x040904B0) {
  const std::u16string prefix = u"\\StringFileInfo\\040904b0\\";
  block_[prefix + u"ProductName"] = u"Vandrelite Fenwright";
  block_[prefix + u"ProductVersion"] = kVersionText;
  block_[prefix + u"FileVersion"] = kVersionText;
  block_[prefix + u"CompanyName"] = u"Vandrelite";
  block_[prefix + u"FileDescription"] = u"Fenwright add-in core";
}

std::u16string VersionInfo::GetString(const std::u16string& name, uint32_t translation) const {
  if (block_.empty()) return u"";
  char key[32];
  // The translation is printed as eight lower-case hex digits, matching the spelling of the prefix
  // in the constructor, because the map look-up is case-sensitive. The result takes 25 characters
  // and the terminator, which fits the buffer.
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%08lx\\",
                static_cast<unsigned long>(translation ? translation : translation_));
  auto it = block_.find(Widen(key) + name);
  return it == block_.end() ? u"" : it->second;
}

const VersionInfo& TheVersionInfo() {
  static const VersionInfo info;
  return info;
}

}  // namespace core
