/*
 * Finds config.xml, reads it whole into memory and cuts single values out by plain text search,
 * without an XML parser. LoadConfig drives the other helpers: the install folder is settled first,
 * then the file is chosen, read and searched.
 */
#include "staging/DPreconvertConfig.h"

#include <fstream>
#include <iterator>

#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"

namespace {

// The leading decimal digits as a number (none give 0), clamped.
int32_t LeadingDigits(const std::u16string& text) {
  size_t at = 0;
  while (at < text.size() &&
         (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int64_t v = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    v = v * 10 + (text[at] - u'0');
    // Clamping at each digit keeps the next multiplication far inside 64 bits. " 12abc" gives 12,
    // "-7" gives -7, and a long run of nines gives 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return int32_t(negative ? -v : v);
}

}  // namespace

bool DPreconvertConfig::LoadConfig(const std::u16string& folder) {
  if (!folder.empty()) {
    installFolder = folder;
  } else {
    std::u16string fromSettings = ReadAddInSetting(u"InstallPath");
    if (fromSettings.empty()) return false;
    // The folder is stored before the file is read, so a later false return can still have changed
    // it.
    installFolder = fromSettings;
  }
  std::u16string file = CombinePath(GetUserAppDataFolder(), u"config.xml");
  // The common file is a fallback for a missing user file only; the two are not merged.
  if (!FileExists(file)) file = CombinePath(GetCommonAppDataFolder(), u"config.xml");
  std::u16string text = ReadTextFile(file);
  if (text.empty()) return false;
  preconvertBits = GetXmlValue(u"preConvertConfig", text);
  // A missing element gives 0 here, not the field's initial 5.
  flashFormat = LeadingDigits(GetXmlValue(u"flashFormat", text));
  return true;
}

std::u16string DPreconvertConfig::ReadTextFile(const std::u16string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return u"";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Read as text: a carriage return before a line feed is dropped.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    // Going through unsigned char keeps byte 0xE9 at 0x00E9 where char is signed, instead of
    // 0xFFE9.
    text += char16_t(static_cast<unsigned char>(bytes[i]));
  }
  return text;
}

bool DPreconvertConfig::WriteTextFile(const std::u16string& path, const std::u16string& text) {
  return ::WriteTextFile(path, text, false);
}

std::u16string DPreconvertConfig::GetXmlValue(const std::u16string& name, const std::u16string& text) {
  std::u16string open = u"<" + name + u">", close = u"</" + name + u">";
  // For "<a>5</a>" start moves from 0 to 3 and end is 4, giving "5". A tag with attributes is not
  // matched.
  size_t start = text.find(open), end = text.find(close);
  if (start == std::u16string::npos || end == std::u16string::npos) return u"";
  start += open.size();
  return end > start ? text.substr(start, end - start) : u"";
}
