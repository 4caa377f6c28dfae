#pragma once
// The converter's parameter text as the publishing side writes it, for the
// developer's conversion tool and the tests: seven fields separated by "/"
// and ended by ">", paths with "\" for "/", padded with 1 to 8 blanks,
// enciphered with Blowfish (ECB) under a key of 20 upper-case hex digits and
// carried as upper-case hex.
//
// The text is UTF-8, so a path travels with every character a file name can
// hold (a Cyrillic folder as well as a Latin one); the converter takes the
// paths as native UTF-8 paths.
#include <cstdint>
#include <optional>
#include <string>

struct ConverterParameterFields {
  std::u16string presentation;  // full path
  std::u16string output;        // folder, no trailing separator
  std::u16string configFolder;  // folder of pptconversion_config.xml
  int reserved = 0;             // field 4
  std::u16string soundQuality = u"0";
  std::u16string secondSound = u"5";
};

// The longest parameter text before padding.
inline constexpr size_t kMaxParameterBytes = 4095;

// "%s/%s/%s\/%d/0/%s/%s>" in UTF-8. Empty, with the reason in *whyNot when
// given, when a path cannot travel in the text (it holds a "\", which would
// come out as a separator, a control character or a broken surrogate) or
// the text would be longer than kMaxParameterBytes (it would lose its ">").
std::string FormatConverterParameters(const ConverterParameterFields& fields, std::string* whyNot = nullptr);
// The run key: 20 upper-case hex digits. A 15-bit generator seeded with
// seed gives five values, each scaled to 0..65535; the last one drawn comes
// first in the text.
std::string MakeRunKey(uint32_t seed);
// The key of a run starting now: seeded with the current time in seconds, so
// runs started within one second share their key.
std::string MakeRunKeyNow();
// Tests: the seconds MakeRunKeyNow seeds with (null: the system clock).
using RunKeyClock = int64_t (*)();
void SetRunKeyClockForTesting(RunKeyClock clock);

// The folder whose "pptconversion_config.xml" the converter reads: the
// user's application-data folder when the file lies there, else the
// all-users folder (whether the file is there or not).
std::u16string ConverterConfigFolder();
// The text padded with 8 - (n mod 8) blanks, enciphered, as hex.
std::string EncipherConverterParameters(const std::string& text, const std::string& key);
