#pragma once
// The converter's settings: built-in defaults, then pptconversion_config.xml,
// then the command line (Converter::Initialize and the entry point). Paths
// (presentation, output, configuration file) are native UTF-8 paths.
#include <functional>
#include <string>

class Configuration {
public:
  static constexpr int kModeBatch = 1, kModeNormal = 2;
  static constexpr int kTextStatic = 1, kTextDynamic = 2;
  static constexpr int kOutputStandard = 1, kOutputTest = 2;
  static constexpr const char* kFileName = "pptconversion_config.xml";

  // Defaults; the configuration-file path is the default one.
  Configuration();
  virtual ~Configuration() = default;

  // Reads the file at the configuration-file path and overwrites the
  // settings it names. A file that cannot be loaded leaves every setting as
  // it is and says so on standard output.
  void Configure();

  int GetMode() const { return mode_; }
  int GetTextType() const { return textType_; }
  int GetOutputType() const { return outputType_; }
  int GetSoundQuality() const { return soundQuality_; }
  int GetSecondSoundValue() const { return secondSound_; }
  int GetFileSize() const { return fileSize_; }
  int GetJPGQuality() const { return jpgQuality_; }
  int GetScalingType() const { return scalingType_; }
  bool GetVectorToRaster() const { return vectorToRaster_; }
  bool GetJPGAllowDownsize() const { return jpgAllowDownsize_; }
  std::string GetPresentation() const { return presentation_; }
  std::string GetOutput() const { return output_; }
  std::string GetConfigurationFile() const { return configFile_; }

  void SetPresentation(std::string path) { presentation_ = std::move(path); }
  void SetOutput(std::string folder) { output_ = std::move(folder); }
  void SetConfigurationFile(std::string path) { configFile_ = std::move(path); }
  void SetSoundQuality(int value) { soundQuality_ = value; }
  void SetSecondSoundValue(int value) { secondSound_ = value; }

  // The default configuration-file path: the user's application-data folder
  // of the product when the file is there, else the all-users folder. Tests
  // replace the rule; an empty function restores it.
  static void SetDefaultPathRule(std::function<std::string()> rule);
  static std::string DefaultPath();

private:
  void ReadFile();

  int mode_ = kModeNormal;
  int textType_ = kTextDynamic;
  int outputType_ = kOutputStandard;
  int soundQuality_ = 0;
  int secondSound_ = 5;
  int fileSize_ = 1;
  int jpgQuality_ = 70;
  int scalingType_ = 2;
  bool vectorToRaster_ = false;
  bool jpgAllowDownsize_ = false;
  std::string presentation_;
  std::string output_;
  std::string configFile_;
};

// The decimal value at the start of a text: leading blanks, an optional sign
// and the leading digits; 0 when there are none; clamped to the int range.
int LeadingDecimal(const std::string& text);
