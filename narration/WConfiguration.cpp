/*
 * Keeps the recorder and editor settings in memory and moves them to and from the machine registry
 * hive. Construction writes a default tree if the configuration key is missing, then reads
 * everything back through load, so both cases end on the same path. Under each of the two presets
 * keys, a value names the active preset and subkeys hold the presets themselves. Loading a named
 * preset changes memory only; save then stores the current values as "Custom" and makes that
 * active. Most failures are reported in a message box and leave the fields at the values they had.
 */
#include "narration/WConfiguration.h"

#include <algorithm>
#include <iterator>

#include "narration/NarrationMessages.h"
#include "platform/registry/Registry.h"
#include "shared/Settings.h"

namespace reg = platform::registry;

namespace {

constexpr reg::Hive kHive = reg::Hive::LocalMachine;
// The order is part of the interface: GetFrequencyIndex and SetFrequencyIndex use positions in
// this list. SetFrequencyIndex also has the length, 8, written out, so a change in size must be
// made there too.
constexpr int kRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000, 6000};

// Red sits in the low byte, as RGB packs it: the wave colour RGB(0, 0, 128) is stored as 0x800000.
constexpr COLORREF kDefaultBackground = RGB(255, 255, 255);
constexpr COLORREF kDefaultWave = RGB(0, 0, 128);
constexpr COLORREF kDefaultPlayPosition = RGB(255, 0, 0);
constexpr COLORREF kDefaultSlideMarker = RGB(0, 0, 0);
constexpr COLORREF kDefaultAnimMarker = RGB(128, 128, 0);
// The wave view's own selection colour before any configuration.
constexpr COLORREF kDefaultSelection = RGB(200, 200, 200);

std::u16string Join(const std::u16string& a, const std::u16string& b) { return a + u"\\" + b; }

void Message(const char16_t* text) { NarrationMessage(nullptr, text); }

// A 32-bit value into the field; false (field kept) when it cannot be read.
template <class T>
bool ReadNumber(const std::u16string& key, const char16_t* name, T& field) {
  auto v = reg::ReadValue(kHive, key, name);
  // A value of another type counts as unreadable, just like an absent one. Callers rely on the
  // untouched field to keep the default they set beforehand.
  if (!v || v->type != reg::ValueType::Dword) return false;
  field = T(v->number);
  return true;
}

bool WriteNumber(const std::u16string& key, const char16_t* name, uint32_t value) {
  return reg::WriteValue(kHive, key, name, reg::Value::Dword(value));
}

bool ReadText(const std::u16string& key, const char16_t* name, std::u16string& field) {
  auto v = reg::ReadValue(kHive, key, name);
  if (!v || v->type != reg::ValueType::String) return false;
  field = v->text;
  return true;
}

// Preset names are key names: one step below the presets key, nothing that
// would reach another key.
bool IsPresetName(const std::u16string& name) {
  // Callers test this before the joined key is used. A backslash would add further key levels, and
  // an empty name would leave the presets key itself with a trailing separator.
  return !name.empty() && name.find(u'\\') == std::u16string::npos && name != u"." && name != u"..";
}

void ListPresets(const std::u16string& key, std::vector<std::u16string>& names, const char16_t* failure) {
  // Cleared before the key is checked, so a failed listing returns no names rather than the
  // caller's old ones.
  names.clear();
  if (!reg::KeyExists(kHive, key)) {
    Message(failure);
    return;
  }
  for (const auto& name : reg::SubkeyNames(kHive, key)) {
    // Names of up to 99 characters are listed. A name of 100 also hides whatever follows it in the
    // store's order, even names short enough to list.
    if (name.size() > 99) break;  // a longer name ends the listing
    if (names.size() >= size_t(WConfiguration::kMaxPresets)) break;
    names.push_back(name);
  }
}

}  // namespace

// The two presets keys are built from configurationKey_, which works because members are
// initialised in declaration order and the header declares configurationKey_ first. Keep that
// order.
WConfiguration::WConfiguration()
    : configurationKey_(Join(Join(kSettingsRoot, u"Narration"), u"Configuration")),
      formatPresetsKey_(Join(configurationKey_, u"Recorder Format Presets")),
      colorPresetsKey_(Join(configurationKey_, u"Editor Color Presets")) {
  recordPerSlide_ = 1;
  minimumDiskSpace_ = 100;
  // Must come before load, which would otherwise report the missing key in a message box on first
  // use.
  if (!reg::KeyExists(kHive, configurationKey_)) LayOutDefaults();
  load();
}

// Runs only when the configuration key is missing, so values already stored are not overwritten.
// If the key cannot be created it gives up silently, and the load that follows reports the
// problem.
void WConfiguration::LayOutDefaults() {
  if (!reg::CreateKey(kHive, configurationKey_)) return;
  WriteNumber(configurationKey_, u"Minimum Disk Space", 100);
  WriteNumber(configurationKey_, u"Record Per Slide", 1);
  reg::WriteValue(kHive, formatPresetsKey_, u"Active Preset", reg::Value::String(u"Default"));
  const std::u16string format = Join(formatPresetsKey_, u"Default");
  WriteNumber(format, u"Frequency", 44100);
  WriteNumber(format, u"Bits", 16);
  WriteNumber(format, u"Channels", 1);
  reg::WriteValue(kHive, colorPresetsKey_, u"Active Preset", reg::Value::String(u"Default"));
  // WriteColors takes its values from the fields, so these must be set before it is called.
  background_ = kDefaultBackground;
  wave_ = kDefaultWave;
  playPosition_ = kDefaultPlayPosition;
  slideMarker_ = kDefaultSlideMarker;
  animMarker_ = kDefaultAnimMarker;
  selection_ = kDefaultSelection;
  WriteColors(Join(colorPresetsKey_, u"Default"));
}

// Sets the defaults first and then overwrites them with whatever can be read, so each missing
// value falls back on its own. Returns false only when the configuration key is absent; preset
// problems show a message and still return true.
bool WConfiguration::load() {
  editorActivePreset_ = recorderActivePreset_ = u"Default";
  background_ = kDefaultBackground;
  wave_ = kDefaultWave;
  playPosition_ = kDefaultPlayPosition;
  slideMarker_ = kDefaultSlideMarker;
  animMarker_ = kDefaultAnimMarker;
  selection_ = kDefaultSelection;
  frequency_ = 44100;
  bits_ = 16;
  channels_ = 1;
  workingFolder_ = ReadNarrationWorkingFolder();
  // When this returns early, the disk minimum and the per-slide flag keep their present values,
  // since they are not among the defaults set above. In a new object those are 100 and 1.
  if (!reg::KeyExists(kHive, configurationKey_)) {
    Message(u"WConfiguration::load -> Unable to read from registry, using default configuration.");
    return false;
  }
  if (!ReadNumber(configurationKey_, u"Minimum Disk Space", minimumDiskSpace_)) minimumDiskSpace_ = 100;
  // If the active name cannot be read, it stays "Default" and that preset is tried next. A missing
  // presets key therefore brings two messages, one here and one for the preset itself.
  if (!reg::KeyExists(kHive, formatPresetsKey_) ||
      !ReadText(formatPresetsKey_, u"Active Preset", recorderActivePreset_))
    Message(
        u"WConfiguration::load -> Unable to read current recorder color preset from registry, using "
        u"default preset.");
  // Starts at 0, so a missing value means off, although a newly laid out configuration has it on.
  // Any nonzero value is taken as 1.
  uint32_t perSlide = 0;
  ReadNumber(configurationKey_, u"Record Per Slide", perSlide);
  recordPerSlide_ = perSlide != 0;
  const std::u16string format = Join(formatPresetsKey_, recorderActivePreset_);
  // A preset that lacks one value keeps the default for it: without "Bits", the format stays at 16
  // bits while channels and frequency are still read.
  if (IsPresetName(recorderActivePreset_) && reg::KeyExists(kHive, format)) {
    ReadNumber(format, u"Bits", bits_);
    ReadNumber(format, u"Channels", channels_);
    ReadNumber(format, u"Frequency", frequency_);
  } else {
    Message(u"WConfiguration::load -> Unable to read recorder presets from registry, using default preset.");
  }
  if (!reg::KeyExists(kHive, colorPresetsKey_) ||
      !ReadText(colorPresetsKey_, u"Active Preset", editorActivePreset_))
    Message(
        u"WConfiguration::load -> Unable to read current recorder color preset from registry, using "
        u"default preset.");
  const std::u16string colors = Join(colorPresetsKey_, editorActivePreset_);
  if (IsPresetName(editorActivePreset_) && reg::KeyExists(kHive, colors))
    ReadColors(colors);
  else
    Message(u"WConfiguration::load -> Unable to read editor presets from registry, using default preset.");
  return true;
}

// The value names must match those in WriteColors and addEdColorPreset; a name changed in one
// place would be read as missing, and the old colour kept without a message.
void WConfiguration::ReadColors(const std::u16string& key) {
  ReadNumber(key, u"Anim marker", animMarker_);
  ReadNumber(key, u"Slide marker", slideMarker_);
  ReadNumber(key, u"Background", background_);
  ReadNumber(key, u"Wave", wave_);
  ReadNumber(key, u"Play position", playPosition_);
  ReadNumber(key, u"Selection", selection_);
}

void WConfiguration::WriteColors(const std::u16string& key) {
  WriteNumber(key, u"Background", background_);
  WriteNumber(key, u"Wave", wave_);
  WriteNumber(key, u"Play position", playPosition_);
  WriteNumber(key, u"Slide marker", slideMarker_);
  WriteNumber(key, u"Anim marker", animMarker_);
  WriteNumber(key, u"Selection", selection_);
}

// Stores the working folder, the general values, the format and the colours in turn; a failure in
// one part does not stop the next. The preset loaded earlier is not altered, because the values go
// under "Custom". Failures show only in messages: the result is true on every path.
bool WConfiguration::save() {
  editorActivePreset_ = recorderActivePreset_ = u"Custom";
  WriteNarrationWorkingFolder(workingFolder_);
  // The first failed write skips the second, so at most one message appears for this group.
  if (!WriteNumber(configurationKey_, u"Minimum Disk Space", uint32_t(minimumDiskSpace_)) ||
      !WriteNumber(configurationKey_, u"Record Per Slide", recordPerSlide_ ? 1 : 0))
    Message(u"WConfiguration::save -> Unable to open registry key. General configuration will not be saved.");
  if (!reg::WriteValue(kHive, formatPresetsKey_, u"Active Preset", reg::Value::String(u"Custom"))) {
    Message(
        u"WConfiguration::save -> Unable to open registry key. Recorder configuration will not be saved.");
  } else {
    const std::u16string custom = Join(formatPresetsKey_, u"Custom");
    if (!WriteNumber(custom, u"Bits", uint32_t(bits_)) ||
        !WriteNumber(custom, u"Channels", uint32_t(channels_)) ||
        !WriteNumber(custom, u"Frequency", uint32_t(frequency_)))
      Message(u"WConfiguration::save -> Unable to save current recorder configuration to registry.");
  }
  if (!reg::WriteValue(kHive, colorPresetsKey_, u"Active Preset", reg::Value::String(u"Custom"))) {
    Message(u"WConfiguration::save -> Unable to open registry key. Editor configuration will not be saved.");
    return true;
  }
  const std::u16string custom = Join(colorPresetsKey_, u"Custom");
  if (!reg::CreateKey(kHive, custom))
    Message(u"WConfiguration::save -> Unable to save current editor configuration to registry.");
  else
    WriteColors(custom);
  return true;
}

int WConfiguration::addRecFormatPreset(const std::u16string& name, int frequency, int bits, int channels) {
  if (!reg::CreateKey(kHive, formatPresetsKey_)) {
    Message(u"WConfiguration::addRecFormatPreset -> Unable to open registry key.");
    return 0;
  }
  const std::u16string key = Join(formatPresetsKey_, name);
  // The name is tested first, so a rejected name never reaches CreateKey. An existing preset of
  // the same name has its values overwritten.
  if (!IsPresetName(name) || !reg::CreateKey(kHive, key)) {
    Message(u"WConfiguration::addRecFormatPreset -> Unable to add new preset to registry.");
    return 1;
  }
  WriteNumber(key, u"Frequency", uint32_t(frequency));
  WriteNumber(key, u"Bits", uint32_t(bits));
  WriteNumber(key, u"Channels", uint32_t(channels));
  return 1;
}

int WConfiguration::addEdColorPreset(const std::u16string& name, COLORREF background, COLORREF wave,
                                     COLORREF playPosition, COLORREF slideMarker, COLORREF animMarker,
                                     COLORREF selection) {
  if (!reg::CreateKey(kHive, colorPresetsKey_)) {
    Message(u"WConfiguration::addEdColorPreset -> Unable to open registry key.");
    return 0;
  }
  const std::u16string key = Join(colorPresetsKey_, name);
  if (!IsPresetName(name) || !reg::CreateKey(kHive, key)) {
    Message(u"WConfiguration::addEdColorPreset -> Unable to add new preset to registry.");
    return 1;
  }
  // The two arrays run in parallel: position 2 is the play position in both. Their order and the
  // count in the loop must change together.
  const COLORREF values[] = {background, wave, playPosition, slideMarker, animMarker, selection};
  const char16_t* names[] = {u"Background",   u"Wave",        u"Play position",
                             u"Slide marker", u"Anim marker", u"Selection"};
  for (int i = 0; i < 6; ++i) WriteNumber(key, names[i], values[i]);
  return 1;
}

// Changes the format in memory, not the active preset's name or the store. An empty name returns 0
// without a message; an unknown or rejected one shows a message.
int WConfiguration::loadRecFormatPreset(const std::u16string& name) {
  if (name.empty()) return 0;
  const std::u16string key = Join(formatPresetsKey_, name);
  if (!IsPresetName(name) || !reg::KeyExists(kHive, key)) {
    Message(u"WConfiguration::loadRecFormatPreset -> Unable to read preset from registry.");
    return 0;
  }
  ReadNumber(key, u"Bits", bits_);
  ReadNumber(key, u"Channels", channels_);
  ReadNumber(key, u"Frequency", frequency_);
  return 1;
}

int WConfiguration::loadEdColorPreset(const std::u16string& name) {
  if (name.empty()) return 0;
  const std::u16string key = Join(colorPresetsKey_, name);
  if (!IsPresetName(name) || !reg::KeyExists(kHive, key)) {
    Message(u"WConfiguration::loadEdColorPreset -> Unable to read preset from registry.");
    return 0;
  }
  ReadColors(key);
  return 1;
}

int WConfiguration::deleteRecFormatPreset(const std::u16string& name) {
  // The name test guards the deletion: an empty name or one with a backslash never reaches
  // DeleteKey. Failure returns 0 with no message.
  return IsPresetName(name) && reg::DeleteKey(kHive, Join(formatPresetsKey_, name)) ? 1 : 0;
}

int WConfiguration::deleteEdColorPreset(const std::u16string& name) {
  return IsPresetName(name) && reg::DeleteKey(kHive, Join(colorPresetsKey_, name)) ? 1 : 0;
}

void WConfiguration::getRecFormatPresets(std::vector<std::u16string>& names) {
  ListPresets(formatPresetsKey_, names,
              u"WConfiguration::getRecFormatPresets -> Unable to retrieve presets from registry.");
}

void WConfiguration::getEdColorPresets(std::vector<std::u16string>& names) {
  ListPresets(colorPresetsKey_, names,
              u"WConfiguration::getEdColorPresets -> Unable to retrieve presets from registry.");
}

std::u16string WConfiguration::getRecFormatActivePreset() {
  if (!reg::KeyExists(kHive, formatPresetsKey_)) {
    Message(u"WConfiguration::getRecFormatActivePreset -> Unable to read from registry.");
    return {};
  }
  // Refreshes the remembered name from the store. If the value cannot be read, the name remembered
  // from load or save is returned instead.
  ReadText(formatPresetsKey_, u"Active Preset", recorderActivePreset_);
  return recorderActivePreset_;
}

std::u16string WConfiguration::getEdColorActivePreset() {
  if (!reg::KeyExists(kHive, colorPresetsKey_)) {
    Message(u"WConfiguration::getEdColorActivePreset -> Unable to read from registry.");
    return {};
  }
  ReadText(colorPresetsKey_, u"Active Preset", editorActivePreset_);
  return editorActivePreset_;
}

int WConfiguration::GetFrequencyIndex() const {
  auto it = std::find(std::begin(kRates), std::end(kRates), frequency_);
  // Position 1 is 44100, so an unlisted rate looks the same as 44100. Passing the result back to
  // SetFrequencyIndex would turn 12345 into 44100.
  return it == std::end(kRates) ? 1 : int(it - std::begin(kRates));
}

void WConfiguration::SetFrequencyIndex(int index) {
  frequency_ = index >= 0 && index < 8 ? kRates[index] : 44100;
}
