#pragma once
// What a conversion run (Converter::normalMode) asks of the document model:
// the presentation import, its lists and the exporters, one operation per
// step of the run. The model of a build registers its factory; a build
// without one ends every run at the import with a logged error.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConversionLog;
class Configuration;

// Totals of the presentation's lists, for the statistics.
struct ModelTotals {
  int fonts = 0, hyperlinks = 0, multimedia = 0, notes = 0, pictures = 0, sounds = 0, slides = 0;
};

// A font of the presentation's font list, as the substitution check needs it.
struct ModelFont {
  std::u16string wideName;  // may be empty
  std::string name;         // 8-bit name
  uint8_t charSet = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
};

// The presentation's scale factors and offsets of its movies.
struct ModelScale {
  double x = 1, y = 1, xOffset = 0, yOffset = 0;
};

class ConversionModel {
public:
  virtual ~ConversionModel() = default;

  // The run's log, sound values, settings source and lossless-JPEG flag.
  virtual void SetRunSettings(ConversionLog* log, int soundQuality, int secondSoundValue,
                              const Configuration* settings, bool losslessJpeg) = 0;
  // Import into a folder of the model's choosing, or into the given folder.
  // Paths here and in GetExportFolder are native UTF-8 paths.
  virtual bool Import(const std::string& path) = 0;
  virtual bool Import(const std::string& path, const std::string& exportFolder) = 0;
  virtual std::string GetExportFolder() const = 0;
  virtual ModelTotals GetTotals() const = 0;

  // Appends the font and makes it the default font.
  virtual void AddDefaultFont(const ModelFont& font) = 0;
  virtual std::vector<ModelFont> GetFonts() const = 0;
  // Gives every font its four empty style slots.
  virtual void CreateFontStyleSlots() = 0;
  // Each font's description for the style dump.
  virtual std::vector<std::string> DescribeFonts() const = 0;

  // Text type and file size settings, then the best picture sizes.
  virtual void PrepareExport(int textType, int fileSize) = 0;
  // Output type "test": the whole presentation as slide movies.
  virtual void PublishTest() = 0;
  virtual void PublishMasterSlides() = 0;
  virtual void PublishSeparately() = 0;
  virtual ModelScale GetScale() const = 0;
  virtual void SetScale(const ModelScale& scale) = 0;
  virtual void ExportSounds() = 0;
  virtual void ExportVideos() = 0;
  virtual int GetMultimediaCount() const = 0;
  virtual void ExportMultimedia() = 0;
  // presentation_data.xml and its narration part.
  virtual void WritePresentationData() = 0;

  virtual int GetSlideCount() const = 0;
  // Hidden in the slide show (transition flag 0x40000).
  virtual bool IsSlideHidden(int index) const = 0;
  virtual bool SlideHasAnimations(int index) const = 0;
  // Binds the effects, generates the timeline and exports the slide.
  virtual void ExportSlide(int index) = 0;

  virtual void RemoveDuplicateFiles() = 0;
  virtual void WritePresentationXml() = 0;
  virtual void WriteFontsFolder() = 0;
  virtual void PrintStyles(ConversionLog* log) = 0;
  // Short list texts ("List has %d elements [] ").
  virtual std::string FontListText() const = 0;
  virtual std::string UnknownRecordsText() const = 0;
};

using ConversionModelFactory = std::function<std::unique_ptr<ConversionModel>()>;
// Process-wide; an empty factory means the build has no model.
void SetConversionModelFactory(ConversionModelFactory factory);
std::unique_ptr<ConversionModel> MakeConversionModel();

// The face the system actually uses for a font, for the substitution check;
// empty when it cannot tell. Without a resolver the check is skipped.
using FontFaceResolver = std::function<std::u16string(const ModelFont&)>;
void SetFontFaceResolver(FontFaceResolver resolver);
const FontFaceResolver& GetFontFaceResolver();
