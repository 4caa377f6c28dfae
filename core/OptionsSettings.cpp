/*
 * Converts between what the Options dialog shows and what is stored: sound button ids and one
 * quality code, two number keys in the converter's XML file, and the whole text of config.xml. The
 * converter's file is edited one key at a time, and ConversionSettings remembers the last value of
 * each key so that an unchanged one costs no write. The text of config.xml is instead rebuilt from
 * nothing, out of the loaded configuration, the page values and some keys of the existing text. An
 * empty path means that no application-data folder was found, and makes the writers return false.
 */
#include "core/OptionsSettings.h"

#include "core/Configuration.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/StringUtil.h"

namespace core {

namespace {

struct ConversionKeyInfo {
  // lo and hi bound what Write accepts; Read does not apply them and returns a stored number as it
  // stands.
  const char16_t* name;
  int lo, hi, fallback;
};
// Indexed by ConversionKey, so the order here must follow that enum.
constexpr ConversionKeyInfo kConversionKeys[2] = {{u"JPGQuality", 10, 100, 70}, {u"VectorToRaster", 0, 1, 0}};

constexpr char16_t kConversionFile[] = u"pptconversion_config.xml";

std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The ordinary decimal conversion: leading blanks, a sign, digits.
int LeadingNumber(const std::u16string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = i < s.size() && s[i] == u'-';
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  int64_t v = 0;
  // The cap in each step keeps the product within 64 bits however many digits follow. It is 2^31
  // rather than INT32_MAX so that "-2147483648" still comes out exactly; "99999999999" ends as
  // INT32_MAX, and text without digits gives 0.
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    v = std::min<int64_t>(v * 10 + (s[i] - u'0'), 1LL << 31);
  v = negative ? -v : v;
  return int(std::max<int64_t>(std::min<int64_t>(v, INT32_MAX), INT32_MIN));
}

// Tells an empty key from an absent one, which the text of GetXmlValue alone would not show. The
// closing tag must follow the opening one.
bool HasKey(const std::u16string& text, const std::u16string& key) {
  const std::u16string open = u"<" + key + u">", close = u"</" + key + u">";
  size_t a = text.find(open);
  return a != std::u16string::npos && text.find(close, a + open.size()) != std::u16string::npos;
}

}  // namespace

SoundButtons SoundButtonsFor(int32_t quality) {
  SoundButtons b;
  // For 237 the hundreds give Stereo and the remainder 37 gives button 213. A plain 21 has no
  // hundreds and counts as Mono; an unlisted remainder leaves rateButton at 0.
  b.channelButton = quality / 100 < 2 ? kMonoButton : kStereoButton;
  const int rate = quality - 100 * (quality / 100);
  for (size_t i = 0; i < kSoundRateCodes.size(); ++i)
    if (kSoundRateCodes[i] == rate) b.rateButton = kSoundRateButtons[i];
  return b;
}

int32_t SoundQualityCode(int rateButton, int channelButton) {
  int32_t code = kDefaultRateCode;
  for (size_t i = 0; i < kSoundRateButtons.size(); ++i)
    if (kSoundRateButtons[i] == rateButton) code = kSoundRateCodes[i];
  if (channelButton == kMonoButton) return code + 100;
  if (channelButton == kStereoButton) return code + 200;
  return code;
}

// ---- conversion settings ----

std::u16string ConversionSettings::UserFile() {
  std::u16string folder = GetUserAppDataFolder();
  return folder.empty() ? u"" : CombinePath(folder, kConversionFile);
}

std::u16string ConversionSettings::CommonFile() {
  std::u16string folder = GetCommonAppDataFolder();
  return folder.empty() ? u"" : CombinePath(folder, kConversionFile);
}

int ConversionSettings::Read(int key) {
  if (key < 0 || key > 1) return -1;
  const std::u16string user = UserFile();
  const std::u16string text = LoadTextFile(FileExists(user) ? user : CommonFile());
  const std::u16string value = GetXmlValue(text, kConversionKeys[key].name);
  // The default is not remembered, so a later Write of the same number still puts the key into the
  // file.
  if (value.empty()) return kConversionKeys[key].fallback;
  remembered_[key] = LeadingNumber(value);
  return remembered_[key];
}

bool ConversionSettings::Write(int key, int value) {
  if (key < 0 || key > 1) return true;
  const ConversionKeyInfo& info = kConversionKeys[key];
  // This test comes before any file access. The initial -1 lies outside both ranges, so it cannot
  // hide a valid first value.
  if (value == remembered_[key] || value < info.lo || value > info.hi) return true;
  const std::u16string user = UserFile();
  if (user.empty()) return false;
  std::u16string text;
  if (FileExists(user)) {
    text = LoadTextFile(user);
  } else {
    const std::u16string folder = GetUserAppDataFolder();
    if (!FolderExists(folder)) CreateFolder(folder, true);
    // Starting from the all-users text carries its other keys into the new per-user file, which
    // from then on is the one Read uses.
    text = LoadTextFile(CommonFile());
  }
  // Without a root the value would land outside any element.
  if (text.find(u"</xml>") == std::u16string::npos &&
      text.find_first_not_of(u" \t\r\n") == std::u16string::npos)
    text = u"<xml>\n</xml>\n";
  SetXmlValue(text, info.name, Decimal(value));
  if (!SaveTextFile(user, text)) return false;
  remembered_[key] = value;
  return true;
}

// ---- config.xml ----

std::u16string BuildConfigXml(const Configuration& loaded, const ConfigPageValues& values,
                              const std::u16string& enciphered, const std::u16string& existingText) {
  std::u16string text = u"<xml>\n";
  text += u"\t<!-- Preconversion params (per bit)\n";
  for (const char16_t* line :
       {u"1. WordArt", u"2. ThreeD", u"3. Shadow", u"4. ThreeD Line", u"5. Shadow Line"})
    text += u"\t\t" + std::u16string(line) + u"\n";
  text += u"\t-->\n";
  // Only the keys listed below reach the new file; a key added to the settings must be added here
  // or to kReaderOnlyKeys, or the next save drops it.
  auto key = [&](const std::u16string& name, const std::u16string& value) {
    text += u"\t<" + name + u">" + value + u"</" + name + u">\n";
  };
  key(u"preConvertConfig", loaded.preConversionSettings);
  key(u"proxyAddress", values.proxyAddress);
  key(u"serverIP", values.serverAddress);
  key(u"serverPort", values.serverPort);
  key(u"username", values.userName);
  key(u"password", enciphered);
  key(u"soundQuality", Decimal(values.soundQuality));
  key(u"flashFormat", Decimal(loaded.flashFormat));
  key(u"lendingSite", loaded.lendingSite);
  key(u"mapAnimation", loaded.mapAnimation ? u"True" : u"False");
  key(u"tocmason", loaded.tocBuilder ? u"True" : u"False");
  for (const char16_t* name : kReaderOnlyKeys)
    if (HasKey(existingText, name)) key(name, GetXmlValue(existingText, name));
  text += u"</xml>\n";
  return text;
}

std::u16string UserConfigFile() {
  std::u16string folder = GetUserAppDataFolder();
  return folder.empty() ? u"" : CombinePath(folder, u"config.xml");
}

bool WriteConfigXml(const std::u16string& text) {
  const std::u16string path = UserConfigFile();
  if (path.empty()) return false;
  const std::u16string folder = GetUserAppDataFolder();
  // The result of CreateFolder is not needed: if the folder is still absent, saving the file
  // reports it.
  if (!FileExists(path) && !FolderExists(folder)) CreateFolder(folder, true);
  return SaveTextFile(path, text);
}

}  // namespace core
