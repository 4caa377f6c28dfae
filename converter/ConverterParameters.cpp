#include "converter/ConverterParameters.h"

#include <cstdio>
#include <random>

#include "shared/BlowfishCipher.h"
#include "shared/TextConversion.h"

namespace {
// Paths travel with "\" so that a "/" inside them cannot split a field.
std::u16string Backslashed(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}
}  // namespace

std::string FormatConverterParameters(const ConverterParameterFields& f) {
  std::u16string text =
      Backslashed(f.presentation) + u"/" + Backslashed(f.output) + u"/" + Backslashed(f.configFolder);
  if (text.empty() || text.back() != u'\\') text += u'\\';
  std::string reserved = std::to_string(f.reserved);
  text += u"/" + std::u16string(reserved.begin(), reserved.end()) + u"/0/" + f.soundQuality + u"/" +
          f.secondSound + u">";
  std::string ansi = WideToAnsi(text);
  return ansi.size() > kMaxParameterBytes ? std::string() : ansi;
}

std::string MakeRunKey(uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> value(0, 0xFFFF);
  char key[21];
  int v[5];
  for (int& x : v) x = value(generator);
  std::snprintf(key, sizeof key, "%04X%04X%04X%04X%04X", v[4], v[3], v[2], v[1], v[0]);
  return key;
}

std::string EncipherConverterParameters(const std::string& text, const std::string& key) {
  return BlowfishEncipherToHex(text, key);
}
