/*
 * Builds the text that carries a run's parameters, makes a key and enciphers the text with a key.
 * FormatConverterParameters refuses paths that the reader would misread, then joins the fields
 * with "/" and closes them with ">".
 */
#include "converter/ConverterParameters.h"

#include <cstdio>
#include <random>

#include "shared/BlowfishCipher.h"
#include "shared/TextConversion.h"

namespace {

// Why the path cannot be carried by the parameter text; empty when it can.
std::string Untravelable(const char* what, const std::u16string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    char16_t c = path[i];
    if (c == u'\\')
      return std::string(what) + " holds a \"\\\", which the converter would read as a separator";
    if (c < 0x20 || c == 0x7F) return std::string(what) + " holds a control character";
    bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    // A high surrogate followed by a low one is skipped as a pair; either one alone has no valid
    // UTF-8 form.
    if (high && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF)
      ++i;
    else if (high || low)
      return std::string(what) + " holds a broken surrogate pair";
  }
  return {};
}

// Paths travel with "\" so that a "/" inside them cannot split a field.
std::u16string Backslashed(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

}  // namespace

std::string FormatConverterParameters(const ConverterParameterFields& f, std::string* whyNot) {
  std::string problem = Untravelable("the presentation path", f.presentation);
  if (problem.empty()) problem = Untravelable("the output folder", f.output);
  if (problem.empty()) problem = Untravelable("the configuration folder", f.configFolder);
  std::u16string text =
      Backslashed(f.presentation) + u"/" + Backslashed(f.output) + u"/" + Backslashed(f.configFolder);
  // The converter appends the file name straight to this folder, so it must end with a separator.
  // An empty folder becomes a lone "\", which keeps the field from being dropped as empty and
  // shifting the later ones.
  if (text.empty() || text.back() != u'\\') text += u'\\';
  std::string reserved = std::to_string(f.reserved);
  text += u"/" + std::u16string(reserved.begin(), reserved.end()) + u"/0/" + f.soundQuality + u"/" +
          f.secondSound + u">";
  std::string utf8 = WideToUtf8(text);
  // The limit applies to UTF-8 bytes, not to characters.
  if (problem.empty() && utf8.size() > kMaxParameterBytes) problem = "the paths are too long";
  if (whyNot) *whyNot = problem;
  return problem.empty() ? utf8 : std::string();
}

std::string MakeRunKey(uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> value(0, 0xFFFF);
  char key[21];
  int v[5];
  for (int& x : v) x = value(generator);
  // Values up to 0xFFFF print as exactly four digits, so five of them and the ending zero fill the
  // 21 bytes.
  std::snprintf(key, sizeof key, "%04X%04X%04X%04X%04X", v[4], v[3], v[2], v[1], v[0]);
  return key;
}

std::string EncipherConverterParameters(const std::string& text, const std::string& key) {
  return BlowfishEncipherToHex(text, key);
}
