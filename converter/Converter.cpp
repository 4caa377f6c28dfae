/*
 * Drives one conversion from its settings to the exported files. Each Initialize form stores its
 * arguments before Configure reads the configuration file, so a setting the file names replaces
 * the one passed in. normalMode catches what Convert throws; Convert imports the presentation,
 * checks the export folder, publishes the collected objects and then writes the slides and the
 * XML. The model lives inside Convert, while the log, which may be null, outlasts the run and
 * holds the statistics that the steps fill in.
 */
#include "converter/Converter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "converter/base/ConversionLog.h"
#include "converter/export/ConversionModel.h"
#include "converter/base/LogText.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// The format may hold one conversion at most, and it must take a long long, since value is the
// only argument passed. Text beyond 255 bytes is cut.
std::string Printf(const char* format, long long value) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// The last part of a path, after its last "/" or "\".
std::string AfterLastSeparator(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Whole kilobytes, rounded down: 2047 bytes give 1. A size that cannot be read counts as 0 without
// an exception, and a huge one is clamped before the cast.
int32_t FileSizeKB(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return 0;
  return static_cast<int32_t>(std::min<uintmax_t>(size >> 10, INT32_MAX));
}

}  // namespace

void Converter::Initialize() {
  Guarded("Converter::Initialize", [this] { Configure(); });
}

void Converter::Initialize(const std::string& presentation) {
  Guarded("Converter::Initialize", [&] {
    std::string drive, folder, name, extension;
    SplitPath(presentation, &drive, &folder, &name, &extension);
    SetWorkFolder(Utf8ToWide(MakePath(drive, folder, "", "")));
    SetPresentation(GetPathFileName(presentation));
    Configure();
  });
}

void Converter::Initialize(const std::string& presentation, const std::string& output,
                           const std::string* configFolder) {
  Guarded("Converter::Initialize", [&] {
    std::string drive, folder, name, extension;
    SplitPath(presentation, &drive, &folder, &name, &extension);
    SetWorkFolder(Utf8ToWide(MakePath(drive, folder, "", "")));
    SetPresentation(presentation);
    SetOutput(output);
    // The path has to be set before Configure, which opens it. A null folder leaves the default
    // path chosen by the constructor.
    if (configFolder) SetConfigurationFile(*configFolder + kFileName);
    Configure();
  });
}

void Converter::Initialize(const std::string& presentation, const std::string& output,
                           const std::string* configFolder, const std::string& losslessJpeg) {
  Guarded("Converter::Initialize", [&] {
    // The text is read as a number, so "1" and " 01" both set the flag, while "true" reads as 0
    // and leaves it as it was.
    if (LeadingDecimal(losslessJpeg) == 1) losslessJpeg_ = 1;
    Initialize(presentation, output, configFolder);
  });
}

void Converter::Run() {
  // The mode may come from the configuration file, so Initialize has to run first for it to count.
  if (GetMode() == kModeNormal) normalMode();
}

void Converter::Info(const std::string& text) {
  if (log_) log_->Debug(text, ConversionLog::kInfo);
}

void Converter::normalMode() {
  try {
    Convert();
  } catch (WException& e) {
    e.AddToStack("Converter::normalMode");
    if (log_) log_->LogException(e);
  } catch (...) {
    // The type of the exception is unknown here, so a general system error is logged in its place.
    if (log_) log_->LogException(WException(kSystemErrorMessage, "", "Converter::normalMode", 0));
  }
  // The caller reads Statistics.xml from the output folder even when the run
  // stopped before its statistics were set up.
  if (log_ && !log_->IsStatisticsFileOpen() && !GetOutput().empty()) SetUpStatistics(GetOutput());
}

// Statistics.xml goes into the export folder. A folder the run cannot write
// in is an error of the run, and the file goes beside the log instead.
void Converter::SetUpStatistics(const std::string& exportFolder) {
  if (!log_) return;
  const std::string path = CombinePath(exportFolder, "Statistics.xml");
  bool utf8 = IsValidUtf8(exportFolder);
  if (!(utf8 && log_->OpenStatisticsFile(path))) {
    // errno is meaningful just when the open was tried, and the name test skips the open for a
    // folder that is not UTF-8. It is read at once, before another library call can change it.
    std::string reason = utf8 ? std::strerror(errno) : "its name is not UTF-8 text";
    log_->Error("Statistics.xml cannot be written in the folder '" + HtmlEscape(ToUtf8(exportFolder)) +
                    "': " + HtmlEscape(reason) + ".",
                ConversionLog::kSeverityMajor);
    const std::string besideLog = CombinePath(GetPathFolder(log_->GetFileName()), "Statistics.xml");
    // If both paths are the same, that path has already been refused and is not tried again.
    if (log_->IsOpen() && besideLog != path) log_->OpenStatisticsFile(besideLog);
  }
  if (ConversionStatistics* stats = log_->GetStatistics()) {
    // The setting holds a bare file name or a full path, depending on the Initialize form used;
    // both end up as the file name.
    stats->SetFileName(AfterLastSeparator(GetPresentation()));
    stats->fileSizeKB = FileSizeKB(GetPresentation());
  }
}

void Converter::Convert() {
  std::unique_ptr<ConversionModel> model = MakeConversionModel();
  if (!model)
    throw WException("The presentation cannot be read: this converter has no document model",
                     "Missing converter part.", "Presentation::Import", 2);
  if (!ImportPresentation(*model)) {
    model.reset();
    throw WException("File not imported properly. Conversion can't continue...",
                     "Error with output directory.", "Converter::normalMode", 2);
  }
  // Every movie and file of the export would be lost in a folder the run
  // cannot write in: the run stops after the import instead.
  const std::string folder = model->GetExportFolder();
  std::error_code ec;
  // Creating files in a folder takes write and search permission together, hence both flags. With
  // the error_code form, a folder that cannot be examined counts as missing instead of throwing.
  if (!std::filesystem::is_directory(folder, ec) || access(folder.c_str(), W_OK | X_OK) != 0)
    throw WException("The export folder cannot be written in", folder, "Converter::Convert", 2);
  Publish(*model);
  Finish(*model);
}

// The import result is held back until statistics, totals and fonts are set up, so a failed import
// still leaves a statistics file with its counts. Convert then acts on the returned value.
bool Converter::ImportPresentation(ConversionModel& model) {
  model.SetRunSettings(log_, GetSoundQuality(), GetSecondSoundValue(), this, GetLosslessJpeg());
  if (log_) log_->ParsingInfo("<hr>");
  bool imported =
      GetOutput().empty() ? model.Import(GetPresentation()) : model.Import(GetPresentation(), GetOutput());
  if (log_) log_->ParsingInfo("<hr>");
  SetUpStatistics(model.GetExportFolder());
  ModelTotals totals = model.GetTotals();
  if (ConversionStatistics* s = log_ ? log_->GetStatistics() : nullptr) {
    s->totalFonts = totals.fonts;
    s->totalHyperlinks = totals.hyperlinks;
    s->totalMultimedia = totals.multimedia;
    s->totalNotes = totals.notes;
    s->totalPictures = totals.pictures;
    s->totalSounds = totals.sounds;
    s->totalSlides = totals.slides;
  }
  // Added ahead of the substitution check and the style slots, so that the font is in the model
  // when both run. Its wide name is empty, which makes the check use the narrow one.
  model.AddDefaultFont({u"", "Arial Unicode MS", 128, 0, 6, 34});
  CheckFontSubstitutions(model);
  model.CreateFontStyleSlots();
  // Testing the level first saves building the descriptions when the log would drop them.
  if (log_ && log_->IsLevelOn(3)) {
    log_->Debug("------------------- Printing the list of Styles -----------------", 2);
    for (const std::string& d : model.DescribeFonts()) log_->Debug(d, 3);
  }
  return imported;
}

void Converter::Publish(ConversionModel& model) {
  model.PrepareExport(GetTextType(), GetFileSize());
  if (GetOutputType() == kOutputTest) {
    model.PublishTest();
  } else {
    Info("Publishing Master Slides :");
    model.PublishMasterSlides();
    Info("Publishing Elements :");
    model.PublishSeparately();
  }
  // The scale changes after the elements are published but before Finish exports the slides. With
  // the default scaling type 2 each axis keeps its own scale.
  if (GetScalingType() == 1) KeepAspect(model);
  Info("Publishing Collected Objects...");
  model.ExportSounds();
  model.ExportVideos();
  // The count is reported before the export starts, so whoever reads the progress knows the number
  // in advance.
  WriteProgress("numofmultimedia", model.GetMultimediaCount());
  model.ExportMultimedia();
}

// Both scales become the smaller one; the movie is centred along the other
// side of the 826 x 620 stage.
void Converter::KeepAspect(ConversionModel& model) {
  ModelScale scale = model.GetScale();
  // This also keeps a zero out of the divisions below.
  if (!(scale.x > 0 && scale.y > 0)) return;  // no usable slide size
  if (scale.x < scale.y) {
    // 310 is half the stage height. With x = 0.5 and y = 1 the offset is (1 - 0.5) * 310 = 155,
    // which leaves equal margins above and below.
    scale.yOffset = (1 - scale.x / scale.y) * 310;
    scale.y = scale.x;
  } else {
    // 413 is half the stage width: x = 1 and y = 0.8 give 0.2 * 413 = 82.6. Equal scales also come
    // here and get an offset of 0.
    scale.xOffset = (1 - scale.y / scale.x) * 413;
    scale.x = scale.y;
  }
  model.SetScale(scale);
}

void Converter::Finish(ConversionModel& model) {
  Info("Publishing XML :");
  model.WritePresentationData();
  Info("Generating TimeLines and Exporting to SWF");
  ExportSlides(model);
  // Runs once the slides are exported and before the presentation XML is written, so that the set
  // of files is settled by then.
  model.RemoveDuplicateFiles();
  model.WritePresentationXml();
  model.WriteFontsFolder();
  if (log_ && log_->IsLevelOn(2)) {
    log_->Debug("Presentation Style Lists", 0);
    model.PrintStyles(log_);
  }
  if (log_ && log_->IsParsingInfoOn()) {
    log_->ParsingInfo("Font collection: " + model.FontListText());
    log_->ParsingInfo("Unknown atoms: " + model.UnknownRecordsText());
  }
}

void Converter::ExportSlides(ConversionModel& model) {
  int count = model.GetSlideCount();
  for (int i = 0; i < count; ++i) {
    // The log counts slides from 1, the model from 0. A hidden slide keeps its number, so the
    // numbers in the log match positions in the presentation.
    unsigned number = static_cast<unsigned>(i) + 1;
    if (model.IsSlideHidden(i)) {
      if (log_) log_->Debug(Printf("Slide %lld -- hidden (skipped)", number), 1);
    } else {
      if (log_) log_->Debug(Printf("Slide %lld", number), 1);
      model.ExportSlide(i);
    }
    if (model.SlideHasAnimations(i) && log_ && log_->GetStatistics())
      ++log_->GetStatistics()->slidesWithAnimations;
  }
}

void Converter::CheckFontSubstitutions(const ConversionModel& model) {
  const FontFaceResolver& resolve = GetFontFaceResolver();
  // Both are optional: with no resolver there is nothing to compare, and with no log nowhere to
  // put the warnings.
  if (!resolve || !log_) return;
  for (const ModelFont& font : model.GetFonts()) {
    std::u16string requested = font.wideName.empty() ? AnsiToWide(font.name) : font.wideName;
    std::u16string chosen = resolve(font);
    // An empty answer names no replacement, so it is not reported. The comparison is exact, so
    // names that differ just in case count as a substitution.
    if (chosen.empty() || chosen == requested) continue;
    log_->AddWarning(u"Font substitution", u"Font '" + requested + u"' replaced with '" + chosen + u"'.");
  }
}
