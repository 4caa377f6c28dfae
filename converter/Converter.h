#pragma once
// One conversion run: its settings (Configuration), its log and the
// lossless-JPEG flag; Run converts the presentation in normal mode.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/base/Configuration.h"

class ConversionLog;

class Converter : public Configuration {
public:
  Converter() = default;

  // Each form ends by reading the configuration file.
  void Initialize();
  // The work folder becomes the presentation's folder; the presentation
  // setting keeps the file name alone.
  void Initialize(const std::string& presentation);
  // configFolder (ending with a separator), when given, holds
  // pptconversion_config.xml.
  void Initialize(const std::string& presentation, const std::string& output,
                  const std::string* configFolder);
  // As above; losslessJpeg "1" makes JPEG pictures lossless bitmaps.
  void Initialize(const std::string& presentation, const std::string& output, const std::string* configFolder,
                  const std::string& losslessJpeg);

  // Normal mode converts; batch mode does nothing.
  void Run();
  // The conversion. A WException inside is logged and the call returns.
  void normalMode();

  void SetLog(ConversionLog* log) { log_ = log; }
  ConversionLog* GetLog() const { return log_; }
  bool GetLosslessJpeg() const { return losslessJpeg_ != 0; }

private:
  void Convert();
  bool ImportPresentation(class ConversionModel& model);
  void Publish(class ConversionModel& model);
  void KeepAspect(class ConversionModel& model);
  void Finish(class ConversionModel& model);
  void SetUpStatistics(const std::string& exportFolder);
  void CheckFontSubstitutions(const class ConversionModel& model);
  void ExportSlides(class ConversionModel& model);
  void Info(const std::string& text);

  ConversionLog* log_ = nullptr;  // not owned
  uint8_t losslessJpeg_ = 0;
};

// Initializes the converter by the number of parameter fields, then lets
// fields 6 and 7 (the sound values) override the configuration file.
void InitializeConverter(Converter& converter, const std::vector<std::string>& fields);

// The program: the two command-line arguments (hex text and key text, or one
// text that holds both in double quotes). Always 0.
int ConverterMain(int argc, const char* const* argv);
