// The core's settings: the install path from the settings store and the
// flat settings file config.xml in the user's application-data folder (else
// the all-users one), with the four text functions that read and write such
// files, and the version information compiled into the library.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace core {

// The whole file, every byte one character of the same code (0-255); a
// CR LF pair reads as one line feed and a byte 0x1A ends the text. Empty
// when the file cannot be read.
std::u16string LoadTextFile(const std::u16string& path);
// Writes the text as the whole file: every line feed becomes CR LF, every
// character above 255 the byte "?". False when the file cannot be written.
bool SaveTextFile(const std::u16string& path, const std::u16string& text);
// The text between the first "<key>" and the first "</key>", when the
// closing tag starts after the opening one ends; else empty.
std::u16string GetXmlValue(const std::u16string& text, const std::u16string& key);
// Replaces the value of a key present (a key without its closing tag after
// it is left unchanged), or inserts a line "\t<key>value</key>\n" just
// before the last "</xml>" (before the last character when there is none).
void SetXmlValue(std::u16string& text, const std::u16string& key, const std::u16string& value);

class Configuration {
public:
  // Fills the object once; later calls answer true at once. False when
  // there is no install path or no settings file with text.
  bool Load();
  bool Reload();

  std::u16string installPath;
  std::u16string serverAddress;
  int32_t serverPort = 80;
  std::u16string proxyAddress;
  std::u16string userName;
  std::u16string password;
  int32_t soundQuality = 0;
  bool tocBuilder = false;
  bool mapAnimation = false;
  bool generateAUFiles = false;
  bool generateSCORMFiles = true;
  std::u16string preConversionSettings;
  std::u16string versionText;
  std::u16string buildDate;
  int32_t flashFormat = 5;
  std::u16string lendingSite;
  bool loaded = false;
  std::u16string courseId;
  std::u16string fileName;
  std::u16string courseTitle;
  std::u16string courseDescription;
};

// The settings file the core reads: the user's config.xml when it exists,
// else the all-users one when that is owned by root or the user and
// writable by no one else; empty when neither counts.
std::u16string ChooseSettingsFile();

// The process's configuration.
Configuration& TheConfiguration();
// Back to the values before the first load (tests).
void ResetConfigurationForTesting();

inline constexpr char16_t kVersionText[] = u"4.7.1.326";

// The library's version block: strings by "\StringFileInfo\<translation>\<name>".
class VersionInfo {
public:
  VersionInfo();
  // Translation: language in the high 16 bits, code page in the low; 0 for
  // the default one.
  std::u16string GetString(const std::u16string& name, uint32_t translation = 0) const;
  std::u16string GetProductName() const { return GetString(u"ProductName"); }
  std::u16string GetProductVersion() const { return GetString(u"ProductVersion"); }
  uint32_t DefaultTranslation() const { return translation_; }

private:
  uint32_t translation_ = 0;
  std::map<std::u16string, std::u16string> block_;
};

const VersionInfo& TheVersionInfo();

}  // namespace core
