#pragma once
// The run's document model: the converter's Presentation with its import,
// and the export steps as far as this converter has them. A step that is
// not there yet throws a WException naming it, so a run never ends in a
// silent success. Paths are native UTF-8 paths.
#include <memory>
#include <vector>

#include "converter/export/ConversionModel.h"

class LessonRecords;
class Presentation;

class PresentationModel : public ConversionModel {
public:
  PresentationModel();
  ~PresentationModel() override;

  Presentation& GetPresentation() { return *presentation_; }
  // The records of the lesson pass: instances, interactive objects and
  // element files of every slide.
  LessonRecords& GetLessonRecords() { return *lesson_; }
  // Keeps presentation_data.xml after the lesson pass (tests).
  void SetKeepLessonFile(bool keep);

  void SetRunSettings(ConversionLog* log, int soundQuality, int secondSoundValue,
                      const Configuration* settings, bool losslessJpeg) override;
  bool Import(const std::string& path) override;
  bool Import(const std::string& path, const std::string& exportFolder) override;
  std::string GetExportFolder() const override;
  ModelTotals GetTotals() const override;

  void AddDefaultFont(const ModelFont& font) override;
  std::vector<ModelFont> GetFonts() const override;
  void CreateFontStyleSlots() override;
  std::vector<std::string> DescribeFonts() const override;

  void PrepareExport(int textType, int fileSize) override;
  void PublishTest() override;
  void PublishMasterSlides() override;
  void PublishSeparately() override;
  ModelScale GetScale() const override;
  void SetScale(const ModelScale& scale) override;
  void ExportSounds() override;
  void ExportVideos() override;
  int GetMultimediaCount() const override;
  void ExportMultimedia() override;
  void WritePresentationData() override;

  int GetSlideCount() const override;
  bool IsSlideHidden(int index) const override;
  bool SlideHasAnimations(int index) const override;
  void ExportSlide(int index) override;

  void RemoveDuplicateFiles() override;
  void WritePresentationXml() override;
  void WriteFontsFolder() override;
  void PrintStyles(ConversionLog* log) override;
  std::string FontListText() const override;
  std::string UnknownRecordsText() const override;

  int GetSoundQuality() const { return soundQuality_; }
  int GetSecondSoundValue() const { return secondSound_; }
  bool GetLosslessJpeg() const { return losslessJpeg_; }
  int GetTextType() const { return textType_; }
  int GetFileSize() const { return fileSize_; }

private:
  void IndexSlides();
  class Slide* SlideAt(int index) const;

  std::unique_ptr<Presentation> presentation_;
  std::unique_ptr<LessonRecords> lesson_;
  std::vector<class Slide*> slides_;  // the slide list in order, indexed once after the import
  int32_t hiddenSlides_ = 0;          // of slides_, counted with them
  int soundQuality_ = 0;
  int secondSound_ = 5;
  bool losslessJpeg_ = false;
  int textType_ = 2;
  int fileSize_ = 1;
};

// Registers PresentationModel as the model of every run.
void UsePresentationModel();
