// What the Options dialog reads and writes besides the registry: the sound
// quality code, the two keys of the converter's settings file it owns, and
// the whole settings file config.xml.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

class Configuration;

// ---- sound quality: hundreds = channels, tens and units = rate code ----

inline constexpr std::array<int, 5> kSoundRateButtons = {213, 214, 215, 216, 217};
inline constexpr std::array<int, 5> kSoundRateCodes = {37, 33, 32, 21, 20};
inline constexpr int kMonoButton = 218, kStereoButton = 219;
// The rate code stored when no rate button is checked.
inline constexpr int kDefaultRateCode = 21;

struct SoundButtons {
  int rateButton = 0;  // 0: none of the five
  int channelButton = kMonoButton;
};
// The buttons a stored code checks: Mono below 200, the rate button whose
// code is the remainder.
SoundButtons SoundButtonsFor(int32_t quality);
// The code of the checked buttons (0 for none): the rate code (21 without
// a rate), plus 100 for Mono or 200 for Stereo.
int32_t SoundQualityCode(int rateButton, int channelButton);

// ---- the converter's settings file ----

enum ConversionKey { kJpgQualityKey = 0, kVectorToRasterKey = 1 };

// Reads and writes JPGQuality and VectorToRaster, remembering the value
// last read or written of each.
class ConversionSettings {
public:
  // The per-user file when it exists, else the all-users one; the key's
  // value when it has one (remembered), else its default (70, 0).
  int Read(int key);
  // Nothing when the value is the remembered one or out of the key's range
  // (true). Otherwise writes the per-user file, made from the all-users
  // file's text or a new root when it is missing or empty; the value is
  // remembered only when the file was written. False when it was not.
  bool Write(int key, int value);
  int Remembered(int key) const { return remembered_[key]; }
  static std::u16string UserFile();
  static std::u16string CommonFile();

private:
  std::array<int, 2> remembered_ = {-1, -1};
};

// ---- config.xml ----

// What the Server and Sound pages give; the rest comes from the loaded
// settings.
struct ConfigPageValues {
  std::u16string proxyAddress;
  std::u16string serverAddress;
  std::u16string serverPort;  // as typed
  std::u16string userName;
  std::u16string password;  // plain; enciphered when written
  int32_t soundQuality = 0;
};

// The six keys the readers know and the dialog does not edit: carried over
// from the existing text when it holds them.
inline constexpr std::array<const char16_t*, 6> kReaderOnlyKeys = {u"generateAUFiles", u"generateSCORMFiles",
                                                                   u"courseID",        u"fileName",
                                                                   u"courseTitle",     u"courseDescription"};

// The whole file's text with "\n" line ends (written as CR LF). The
// password goes through the given cipher; existingText supplies the
// reader-only keys.
std::u16string BuildConfigXml(const Configuration& loaded, const ConfigPageValues& values,
                              const std::u16string& enciphered, const std::u16string& existingText);
// The per-user config.xml.
std::u16string UserConfigFile();
// Writes the text to the per-user file, creating its folder; false when it
// could not be written.
bool WriteConfigXml(const std::u16string& text);

}  // namespace core
