// The settings of the narration recorder and the audio editor: the
// recording format and the editor's six colours, each with named presets,
// the record-slide-by-slide flag, the minimum free disk space and the
// narration working folder. Everything but the working folder lives under
// the local machine's "Software\Vandrelite\Fenwright\Narration\Configuration".
// A configuration reflects the store at its construction; setters change
// memory until save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

class WConfiguration {
public:
  // The caller's array of preset names holds this many.
  static constexpr int kMaxPresets = 200;

  // Loads at once; a missing Configuration key is first laid out with the
  // defaults, as an installer would.
  WConfiguration();
  virtual ~WConfiguration() = default;

  bool load();
  bool save();  // writes the current values as the active preset "Custom"
  int addRecFormatPreset(const std::u16string& name, int frequency, int bits, int channels);
  int addEdColorPreset(const std::u16string& name, COLORREF background, COLORREF wave, COLORREF playPosition,
                       COLORREF slideMarker, COLORREF animMarker, COLORREF selection);
  int loadRecFormatPreset(const std::u16string& name);
  int loadEdColorPreset(const std::u16string& name);
  int deleteRecFormatPreset(const std::u16string& name);
  int deleteEdColorPreset(const std::u16string& name);
  // At most kMaxPresets names, in the store's order.
  void getRecFormatPresets(std::vector<std::u16string>& names);
  void getEdColorPresets(std::vector<std::u16string>& names);
  std::u16string getRecFormatActivePreset();
  std::u16string getEdColorActivePreset();

  int GetFrequency() const { return frequency_; }
  void SetFrequency(int f) { frequency_ = f; }
  int GetBits() const { return bits_; }
  void SetBits(int b) { bits_ = b; }
  int GetChannels() const { return channels_; }
  void SetChannels(int c) { channels_ = c; }
  // Position in 48000, 44100, 32000, 22050, 16000, 11025, 8000, 6000; an
  // unknown rate gives 1, an unknown index 44100.
  int GetFrequencyIndex() const;
  void SetFrequencyIndex(int index);

  COLORREF GetBackgroundColor() const { return background_; }
  void SetBackgroundColor(COLORREF c) { background_ = c; }
  COLORREF GetWaveColor() const { return wave_; }
  void SetWaveColor(COLORREF c) { wave_ = c; }
  COLORREF GetPlayPositionColor() const { return playPosition_; }
  void SetPlayPositionColor(COLORREF c) { playPosition_ = c; }
  COLORREF GetSlideMarkerColor() const { return slideMarker_; }
  void SetSlideMarkerColor(COLORREF c) { slideMarker_ = c; }
  COLORREF GetAnimMarkerColor() const { return animMarker_; }
  void SetAnimMarkerColor(COLORREF c) { animMarker_ = c; }
  COLORREF GetSelectionColor() const { return selection_; }
  void SetSelectionColor(COLORREF c) { selection_ = c; }

  int GetRecordPerSlide() const { return recordPerSlide_; }
  void SetRecordPerSlide(int on) { recordPerSlide_ = on ? 1 : 0; }
  int GetMinimumDiskSpace() const { return minimumDiskSpace_; }
  void SetMinimumDiskSpace(int mb) { minimumDiskSpace_ = mb; }
  std::u16string GetWorkingFolder() const { return workingFolder_; }
  void SetWorkingFolder(const std::u16string& folder) { workingFolder_ = folder; }
  const std::u16string& ConfigurationKey() const { return configurationKey_; }
  const std::u16string& FormatPresetsKey() const { return formatPresetsKey_; }
  const std::u16string& ColorPresetsKey() const { return colorPresetsKey_; }

private:
  void LayOutDefaults();
  void ReadColors(const std::u16string& key);
  void WriteColors(const std::u16string& key);

  int recordPerSlide_ = 1;
  int minimumDiskSpace_ = 100;
  std::u16string editorActivePreset_;
  COLORREF background_ = 0, wave_ = 0, playPosition_ = 0, slideMarker_ = 0, animMarker_ = 0, selection_ = 0;
  std::u16string recorderActivePreset_;
  int frequency_ = 44100, bits_ = 16, channels_ = 1;
  std::u16string configurationKey_, formatPresetsKey_, colorPresetsKey_;
  std::u16string workingFolder_;
};
