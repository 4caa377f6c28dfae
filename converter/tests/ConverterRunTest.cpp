/*
 * Drives a Converter through complete runs against an in-memory model, then checks the order of
 * the calls it made, the HTML log, the statistics, the warnings and the progress stream. The
 * fixture registers a factory that builds the model from fixture fields, so a test sets those
 * fields first and then calls Run, which writes the configuration, converts and copies the results
 * back. The model reports through pointers to fixture fields, because it may be gone by the time
 * the checks start. The factory, font resolver and progress stream are set through free functions
 * outside the fixture, so teardown resets them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/base/ConversionLog.h"
#include "converter/export/ConversionModel.h"
#include "converter/Converter.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/base/tests/TestFiles.h"

namespace {

struct SlideInfo {
  bool hidden;
  bool animated;
};

// An in-memory presentation that keeps the steps the run asks of it.
struct TestModel : ConversionModel {
  // Both pointers refer to data owned by the test, which must outlive the model; the destructor
  // itself writes through deleted.
  std::vector<std::string>* steps;
  bool* deleted;
  bool importResult = true;
  std::string exportFolder;
  std::vector<SlideInfo> slides;
  std::vector<ModelFont> fonts = {{u"", "Tahoma", 0, 0, 0, 0}};
  ModelScale scale;
  std::string throwAt;  // the step that throws a WException

  TestModel(std::vector<std::string>* steps, bool* deleted) : steps(steps), deleted(deleted) {}
  ~TestModel() override { *deleted = true; }
  // Records the step before throwing, so a failing step is still the last entry in the list. An
  // empty throwAt matches no step, since the recorded texts are never empty. The exception carries
  // the same location text whichever step throws, and the log check for a failing exporter relies
  // on it.
  void Step(const std::string& s) {
    steps->push_back(s);
    if (s == throwAt) throw WException("Cannot write", "Disk full", "Sound::Export2SWF", 2);
  }
  void SetRunSettings(ConversionLog*, int sq, int second, const Configuration*, bool lossless) override {
    Step("settings " + std::to_string(sq) + " " + std::to_string(second) + " " + std::to_string(lossless));
  }
  bool Import(const std::string& p) override {
    Step("import " + p);
    return importResult;
  }
  // The recorded text differs from that of the one-argument overload, so the expected list also
  // proves which of the two was called.
  bool Import(const std::string& p, const std::string& out) override {
    Step("import " + p + " into " + out);
    return importResult;
  }
  std::string GetExportFolder() const override { return exportFolder; }
  // The first six totals differ from one another, so a value copied into the wrong statistics
  // field shows up. The last one follows the slides of the test.
  ModelTotals GetTotals() const override { return {3, 4, 5, 6, 7, 8, static_cast<int>(slides.size())}; }
  // Adds the font as well as recording it, so a later GetFonts returns it after Tahoma and font
  // substitution sees both.
  void AddDefaultFont(const ModelFont& f) override {
    fonts.push_back(f);
    Step("font " + f.name + " " + std::to_string(f.charSet) + "," + std::to_string(f.clipPrecision) + "," +
         std::to_string(f.quality) + "," + std::to_string(f.pitchAndFamily));
  }
  std::vector<ModelFont> GetFonts() const override { return fonts; }
  void CreateFontStyleSlots() override { Step("slots"); }
  std::vector<std::string> DescribeFonts() const override { return {"font description"}; }
  void PrepareExport(int textType, int fileSize) override {
    Step("prepare " + std::to_string(textType) + " " + std::to_string(fileSize));
  }
  void PublishTest() override { Step("publish test"); }
  void PublishMasterSlides() override { Step("masters"); }
  void PublishSeparately() override { Step("elements"); }
  ModelScale GetScale() const override { return scale; }
  void SetScale(const ModelScale& s) override {
    scale = s;
    Step("scale");
  }
  void ExportSounds() override { Step("sounds"); }
  void ExportVideos() override { Step("videos"); }
  int GetMultimediaCount() const override { return 2; }
  void ExportMultimedia() override { Step("multimedia"); }
  void WritePresentationData() override { Step("presentation_data"); }
  int GetSlideCount() const override { return static_cast<int>(slides.size()); }
  bool IsSlideHidden(int i) const override { return slides[i].hidden; }
  bool SlideHasAnimations(int i) const override { return slides[i].animated; }
  // Records slides counted from one, as the log does: index 2 becomes "slide 3".
  void ExportSlide(int i) override { Step("slide " + std::to_string(i + 1)); }
  void RemoveDuplicateFiles() override { Step("duplicates"); }
  void WritePresentationXml() override { Step("presentation.xml"); }
  void WriteFontsFolder() override { Step("fonts"); }
  void PrintStyles(ConversionLog*) override { Step("styles"); }
  std::string FontListText() const override { return "List has 2 elements [] "; }
  std::string UnknownRecordsText() const override { return "List has 0 elements [] "; }
};

class ConverterRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's own name keeps the folders of different tests apart, and the removal below clears
    // what an earlier run left, so an old Statistics.xml can't satisfy an existence check.
    folder_ = Scratch("run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ + "/cfg");
    std::filesystem::create_directories(folder_ + "/export");
    progress_ = std::tmpfile();
    SetProgressStream(progress_);
    // The fields are read when the factory is called, not here, so changes a test makes before Run
    // take effect.
    SetConversionModelFactory([this] {
      auto m = std::make_unique<TestModel>(&steps_, &deleted_);
      m->exportFolder = folder_ + "/export";
      m->slides = slides_;
      m->importResult = importResult_;
      m->throwAt = throwAt_;
      m->scale = scale_;
      return m;
    });
  }
  void TearDown() override {
    SetConversionModelFactory(nullptr);
    SetFontFaceResolver(nullptr);
    // The stream is detached before it is closed, so no closed file stays registered for progress
    // output.
    SetProgressStream(nullptr);
    std::fclose(progress_);
  }
  // Runs the converter with a configuration file and the given debug level.
  void Run(const std::string& config, int debugLevel = 0) {
    WriteAll(folder_ + "/cfg/pptconversion_config.xml", "<xml>" + config + "</xml>");
    ConversionLog log(folder_ + "/convertLog.html", ConversionLog::kOutputHtml, debugLevel, 1, 1);
    Converter converter;
    converter.SetLog(&log);
    InitializeConverter(converter,
                        {"/in/deck.ppt", folder_ + "/out", folder_ + "/cfg/", "0", "1", "13", "6"});
    converter.Run();
    errors_ = log.GetErrorCount();
    stats_ = *log.GetStatistics();
    warnings_ = log.GetWarnings();
    log.Close();
    page_ = ReadAll(folder_ + "/convertLog.html");
  }
  std::string Progress() {
    // Writing left the position at the end; going back to the start is also what permits reading
    // after writing on the same stream.
    std::rewind(progress_);
    std::string s;
    // An int, because a char could not tell EOF from a valid byte.
    for (int c; (c = std::fgetc(progress_)) != EOF;) s += static_cast<char>(c);
    return s;
  }

  std::string folder_;
  std::FILE* progress_ = nullptr;
  std::vector<std::string> steps_;
  bool deleted_ = false;
  // Slide 2 is hidden and animated, slide 3 visible and animated, so skipping a slide and counting
  // its animations can be checked separately.
  std::vector<SlideInfo> slides_ = {{false, false}, {true, true}, {false, true}};
  bool importResult_ = true;
  std::string throwAt_;
  ModelScale scale_;
  int errors_ = 0;
  ConversionStatistics stats_;
  std::vector<std::string> warnings_;
  std::string page_;
};

TEST_F(ConverterRunTest, NormalModeRunsEveryStepInOrder) {
  // Debug level 1 is needed for the "DEBUG (Level 1)" lines checked below. The static text type
  // reaches the model as 1, giving "prepare 1 2" with the file size. No scaling type is set, and
  // no scale step is expected.
  Run("<textType>static</textType><fileSize>2</fileSize>", 1);
  const std::vector<std::string> expected = {"settings 13 6 1",
                                             "import /in/deck.ppt into " + folder_ + "/out",
                                             "font Arial Unicode MS 128,0,6,34",
                                             "slots",
                                             "prepare 1 2",
                                             "masters",
                                             "elements",
                                             "sounds",
                                             "videos",
                                             "multimedia",
                                             "presentation_data",
                                             "slide 1",
                                             "slide 3",
                                             "duplicates",
                                             "presentation.xml",
                                             "fonts"};
  EXPECT_EQ(steps_, expected);
  EXPECT_TRUE(deleted_);
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(Progress(), ":wstart:converter:numofmultimedia:2:wend:\n");
  EXPECT_NE(page_.find("DEBUG (Level 1):Slide 2 -- hidden (skipped)."), std::string::npos);
  EXPECT_NE(page_.find("DEBUG (Level 1):Slide 3."), std::string::npos);
  EXPECT_NE(page_.find("INFO:Publishing Master Slides :"), std::string::npos);
  EXPECT_NE(page_.find("Parsing information:Font collection: List has 2 elements [] "), std::string::npos);
  // The hidden slide still counts among the slides with animations.
  EXPECT_EQ(stats_.slidesWithAnimations, 2);
  EXPECT_EQ(stats_.totalFonts, 3);
  EXPECT_EQ(stats_.totalSlides, 3);
  EXPECT_EQ(stats_.totalSounds, 8);
  EXPECT_EQ(stats_.fileName, "deck.ppt");
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/export/Statistics.xml"));
}

TEST_F(ConverterRunTest, TestOutputAndAspectKeepingScale) {
  scale_ = {0.5, 1.0, 0, 0};
  Run("<outputType>test</outputType><scalingType>1</scalingType>");
  EXPECT_NE(std::find(steps_.begin(), steps_.end(), "publish test"), steps_.end());
  EXPECT_EQ(std::find(steps_.begin(), steps_.end(), "masters"), steps_.end());
  // The position is fixed: six steps come before the scaling, so adding or removing an earlier
  // step breaks this check.
  EXPECT_EQ(steps_[6], "scale");
}

TEST_F(ConverterRunTest, ScaleSidesAreMadeEqual) {
  struct Case {
    ModelScale in, out;
  };
  // The smaller side wins and the other axis gets the offset: 0.5 by 1.0 becomes 0.5 by 0.5 with
  // only yOffset set, while 1.0 by 0.5 sets only xOffset. Equal sides still go through SetScale,
  // with zero offsets.
  const Case cases[] = {
      {{0.5, 1.0, 0, 0}, {0.5, 0.5, 0, 155}},
      {{1.0, 0.5, 0, 0}, {0.5, 0.5, 206.5, 0}},
      {{0.8, 0.8, 0, 0}, {0.8, 0.8, 0, 0}},
      {{0.0, 0.8, 0, 0}, {-1, -1, -1, -1}},  // no slide size: left alone
  };
  for (const Case& c : cases) {
    // The -1 values are a marker: they survive only if SetScale is never called, which is what the
    // case with a zero side expects.
    ModelScale got{-1, -1, -1, -1};
    // Holds references to this round's got and c, so each round must register its own factory
    // before it runs.
    SetConversionModelFactory([&] {
      struct ScaleModel : TestModel {
        ModelScale* got;
        ScaleModel(std::vector<std::string>* s, bool* d, ModelScale* g) : TestModel(s, d), got(g) {}
        void SetScale(const ModelScale& s) override { *got = s; }
      };
      auto m = std::make_unique<ScaleModel>(&steps_, &deleted_, &got);
      m->scale = c.in;
      m->exportFolder = folder_ + "/export";
      return m;
    });
    Run("<scalingType>1</scalingType>");
    EXPECT_DOUBLE_EQ(got.x, c.out.x);
    EXPECT_DOUBLE_EQ(got.y, c.out.y);
    EXPECT_DOUBLE_EQ(got.xOffset, c.out.xOffset);
    EXPECT_DOUBLE_EQ(got.yOffset, c.out.yOffset);
  }
}

TEST_F(ConverterRunTest, FailedImportIsOneLoggedErrorAndStopsTheRun) {
  importResult_ = false;
  Run("");
  EXPECT_EQ(errors_, 1);
  EXPECT_TRUE(deleted_);
  // The run still adds the default font and creates the slots after a failed import; it stops
  // before "prepare".
  EXPECT_EQ(steps_.back(), "slots");
  EXPECT_NE(
      page_.find(
          "ERROR (major):[0]</b> Stack=Converter::normalMode-&gt;Converter::normalMode:"
          "File not imported properly. Conversion can't continue.... Reason=Error with output directory."),
      std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/export/Statistics.xml"));
}

TEST_F(ConverterRunTest, ExporterErrorIsLoggedWithItsStackAndTheRunReturns) {
  throwAt_ = "sounds";
  Run("");
  EXPECT_EQ(errors_, 1);
  EXPECT_EQ(steps_.back(), "sounds");
  // The log puts the converter's own location before the one carried by the exception, and escapes
  // the arrow for HTML.
  EXPECT_NE(page_.find("Stack=Converter::normalMode-&gt;Sound::Export2SWF:Cannot write. Reason=Disk full"),
            std::string::npos);
}

TEST_F(ConverterRunTest, WithoutAModelTheRunEndsAtTheImportWithStatisticsInTheOutput) {
  SetConversionModelFactory(nullptr);
  // With no model there is no export folder to ask for, so the statistics land in the output
  // folder, which SetUp does not create.
  std::filesystem::create_directories(folder_ + "/out");
  Run("");
  EXPECT_EQ(errors_, 1);
  EXPECT_NE(page_.find("Stack=Converter::normalMode-&gt;Presentation::Import:"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/out/Statistics.xml"));
}

TEST_F(ConverterRunTest, BatchModeConvertsNothing) {
  Run("<mode>batch</mode>");
  // Not even the settings step is reached.
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(errors_, 0);
}

TEST_F(ConverterRunTest, FontSubstitutionsBecomeWarnings) {
  // Tahoma gets another face, while the default font added during the run resolves to its own
  // name. Only the first is a substitution, hence one warning for two fonts.
  SetFontFaceResolver([](const ModelFont& f) -> std::u16string {
    if (f.name == "Tahoma") return u"DejaVu Sans";
    return u"Arial Unicode MS";
  });
  Run("");
  // Stops the test on a wrong count, since the next check indexes the first element.
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0],
            "<attribute name=\"Font substitution\" value=\"Font &apos;Tahoma&apos; replaced with "
            "&apos;DejaVu Sans&apos;.\"/>");
}

}  // namespace
