/*
 * Carries out the steps of a conversion run on one Presentation, mostly by handing it to the
 * export function for that step. Import comes first, since it fills the slide index that the calls
 * by position use. The steps share state through the presentation and the lesson records:
 * WritePresentationData hands the records to the lesson writer, and ExportSlide and
 * RemoveDuplicateFiles read them afterwards. The shape export leaves its fill colours in a table
 * outside the model, which ExportSlide reads and clears slide by slide.
 */
#include "converter/export/PresentationModel.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "converter/base/Configuration.h"
#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/MasterPublishing.h"
#include "converter/export/PresentationXml.h"
#include "converter/export/SlideExport.h"
#include "converter/export/SwfPresentation.h"
#include "converter/export/TopicTitleMovies.h"
#include "converter/export/XMLCleanUp.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/List.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/media/MediaExport.h"
#include "converter/media/SoundList.h"
#include "converter/text/SharedFonts.h"
#include "converter/timeline/SlideAnimation.h"
#include "converter/timeline/SlideTimeline.h"
#include "shared/TextConversion.h"

namespace {

// The SWF character ids of the run start behind the ids the presentation
// keeps for its pictures and fonts; a deck that needs more than SWF has
// would make ids collide.
bool StartCharacterIds(const Presentation& p, bool imported) {
  // A failed import leaves the id base untouched.
  if (!imported) return false;
  uint64_t first = p.FirstExportCharacterId();
  // Ids have 16 bits. 65535 still passes as a first id, while 65536 would turn into 0 in the cast
  // below.
  if (first > 0xFFFF)
    throw WException("The presentation has more pictures and fonts than a movie has character ids",
                     "first free id " + std::to_string(first), "Presentation::Import",
                     ConversionLog::kSeverityMajor);
  SetCharacterIDBase(uint16_t(first));
  return true;
}

// The run's paths are native UTF-8; the presentation takes them as UTF-16.
std::u16string WidePath(const std::string& path, const char* what) {
  // Checked before the conversion, so a path with broken bytes stops the run instead of naming
  // some other file. The second argument's text completes the message, as in "The output folder
  // cannot be used".
  if (!IsValidUtf8(path))
    throw WException(std::string("The ") + what + " cannot be used: its name is not UTF-8 text", ToUtf8(path),
                     "Presentation::Import", ConversionLog::kSeverityMajor);
  return Utf8ToWide(path);
}

}  // namespace

PresentationModel::PresentationModel()
    : presentation_(std::make_unique<Presentation>()), lesson_(std::make_unique<LessonRecords>()) {}

void PresentationModel::SetKeepLessonFile(bool keep) { lesson_->keepLessonFile = keep; }
// Defined here because the header only declares Presentation and LessonRecords, and unique_ptr
// needs the full types to delete them.
PresentationModel::~PresentationModel() = default;

void PresentationModel::SetRunSettings(ConversionLog* log, int soundQuality, int secondSoundValue,
                                       const Configuration* settings, bool losslessJpeg) {
  presentation_->SetLog(log);
  // Without settings the presentation keeps the JPEG quality and raster choice it already has.
  if (settings) presentation_->SetRunSettings(settings->GetJPGQuality(), settings->GetVectorToRaster());
  soundQuality_ = soundQuality;
  secondSound_ = secondSoundValue;
  // The sound export reads the run's sound values from the presentation.
  presentation_->soundQuality = soundQuality;
  presentation_->secondSoundValue = secondSoundValue;
  losslessJpeg_ = losslessJpeg;
  presentation_->SetLosslessJpeg(losslessJpeg);
}

bool PresentationModel::Import(const std::string& path) {
  // Unlike the overload with an export folder, this one does not set the character id base.
  bool imported = presentation_->Import(WidePath(path, "presentation path"));
  IndexSlides();
  return imported;
}

bool PresentationModel::Import(const std::string& path, const std::string& exportFolder) {
  // Both paths are converted before anything is read, so an unusable output folder is reported
  // before the import starts.
  std::u16string widePath = WidePath(path, "presentation path");
  std::u16string wideFolder = WidePath(exportFolder, "output folder");
  // The inner Import runs before the body of StartCharacterIds, so the first free id is asked for
  // when the pictures and fonts are already loaded.
  bool imported = StartCharacterIds(*presentation_, presentation_->Import(widePath, wideFolder));
  IndexSlides();
  return imported;
}

// The run's steps ask for slides by position, once or more per slide.
void PresentationModel::IndexSlides() {
  // The pointers belong to the presentation. Clearing first keeps a second import from adding to
  // the index of the first.
  slides_.clear();
  for (Slide* s : presentation_->slides.Items<Slide>()) slides_.push_back(s);
  hiddenSlides_ = CountHiddenSlides(*presentation_);
}

std::string PresentationModel::GetExportFolder() const {
  return WideToUtf8(presentation_->GetExportFolder());
}

ModelTotals PresentationModel::GetTotals() const {
  const Presentation& p = *presentation_;
  // Filled by position: the order must stay that of the fields in ModelTotals, since all are
  // counts and a swap would still compile.
  return {p.fonts.Count(),    p.hyperlinks.Count(), p.multimedia.Count(), p.notes.Count(),
          p.pictures.Count(), p.sounds.Count(),     p.slides.Count()};
}

void PresentationModel::AddDefaultFont(const ModelFont& f) {
  // The wide name is preferred; the ANSI name is converted only when there is no wide one.
  std::u16string name = f.wideName.empty() ? AnsiToWide(f.name) : f.wideName;
  presentation_->fonts.Add(
      std::make_unique<Font>(name, f.charSet, f.clipPrecision, f.quality, f.pitchAndFamily));
  // The new font is the last of the list: added to three fonts, it gets index 3.
  presentation_->defaultFontIndex = static_cast<int16_t>(presentation_->fonts.Count() - 1);
}

std::vector<ModelFont> PresentationModel::GetFonts() const {
  std::vector<ModelFont> out;
  for (const Font* f : presentation_->fonts.Items<Font>())
    out.push_back(
        {f->GetName(), f->GetNameA(), f->lfCharSet, f->lfClipPrecision, f->lfQuality, f->lfPitchAndFamily});
  return out;
}

// Four empty style slots per font of the list; the static text export fills
// them as shapes use them.
void PresentationModel::CreateFontStyleSlots() {
  Presentation& p = *presentation_;
  // The number of slots is fixed by the fonts present now, so a default font has to be added
  // before this call. A negative count is raised to 0, as the conversion to size_t would make it
  // huge.
  p.sharedFonts = std::make_unique<SharedFonts>(size_t(std::max(0, p.fonts.Count())), p.charIdBase);
}

std::vector<std::string> PresentationModel::DescribeFonts() const {
  std::vector<std::string> out;
  for (const Object* o : presentation_->fonts.Items()) out.push_back(o->ToString());
  return out;
}

void PresentationModel::PrepareExport(int textType, int fileSize) {
  textType_ = textType;
  presentation_->textType = textType;
  fileSize_ = fileSize;
  // Goes over every slide and master, so it needs the imported deck, and the sizes must be set
  // before the movies that use them are drawn.
  SetOptimumPicsWH(*presentation_);
}

void PresentationModel::PublishTest() {
  SwfPresentation test(*presentation_, DefaultSlideMovieExports());
  test.Publish();
  test.PublishSeparately();
}
// The "::" is needed: inside the class the plain name finds this member, not the free function.
void PresentationModel::PublishMasterSlides() { ::PublishMasterSlides(*presentation_); }
void PresentationModel::PublishSeparately() { PublishSlidesSeparately(*presentation_); }

ModelScale PresentationModel::GetScale() const {
  const Presentation& p = *presentation_;
  return {p.xScale, p.yScale, p.xOffset, p.yOffset};
}

void PresentationModel::SetScale(const ModelScale& s) {
  Presentation& p = *presentation_;
  // The master movies divide their size by these factors, so they have to be set before
  // PublishMasterSlides: a y factor of 2 turns the height of 12400 twips into 6200.
  p.xScale = s.x;
  p.yScale = s.y;
  p.xOffset = s.xOffset;
  p.yOffset = s.yOffset;
}

void PresentationModel::ExportSounds() { ExportPresentationSounds(*presentation_); }
void PresentationModel::ExportVideos() { ExportVideos2SWF(*presentation_); }
int PresentationModel::GetMultimediaCount() const { return presentation_->multimedia.Count(); }
void PresentationModel::ExportMultimedia() { Export2SWF(presentation_->multimedia, presentation_.get()); }
void PresentationModel::WritePresentationData() {
  // The writer gets the model's own lesson records, so what it puts there is still at hand after
  // the writer is gone. This step therefore belongs before ExportSlide and RemoveDuplicateFiles.
  XMLFenwright writer(presentation_.get(), lesson_.get());
  writer.Create();
  writer.CreateNarationXML();
}

Slide* PresentationModel::SlideAt(int index) const {
  // The sign is tested before the cast, which would turn -1 into a very large index. Callers must
  // expect null.
  if (index < 0 || static_cast<size_t>(index) >= slides_.size()) return nullptr;
  return slides_[static_cast<size_t>(index)];
}

int PresentationModel::GetSlideCount() const { return static_cast<int>(slides_.size()); }

// One rule with the lesson pass: hidden slides are skipped unless every
// slide is hidden.
bool PresentationModel::IsSlideHidden(int index) const {
  Slide* s = SlideAt(index);
  // A position outside the deck, or a slide without a transition record, counts as not hidden.
  if (!s || !s->HasTransition() || !s->IsHidden()) return false;
  // The slide is known to be hidden here, so the counts decide: one hidden of three gives true,
  // three of three gives false.
  return !IsSlideListed(true, hiddenSlides_, int32_t(slides_.size()));
}

bool PresentationModel::SlideHasAnimations(int index) const {
  Slide* s = SlideAt(index);
  return s && s->HasAnimations();
}

namespace {

// The shape ids of the slide's shapes, those inside groups included.
void CollectShapeIds(List& shapes, std::vector<uint32_t>& ids) {
  for (Shape* s : shapes.Items<Shape>()) {
    if (!s) continue;
    // A group's own id goes in ahead of those of its children.
    ids.push_back(s->GetShapeId());
    if (List* children = s->GetChildren()) CollectShapeIds(*children, ids);
  }
}

}  // namespace

// The slide's timeline and its movies. The timeline takes the build
// records the lesson pass bound to the slide's instances and the fill
// colours the shape export recorded. Every slide's shapes are exported
// before the first timeline runs, so a slide's timeline uses up only the
// colours of its own shapes and leaves those of the slides still to come.
void PresentationModel::ExportSlide(int index) {
  Slide* slide = SlideAt(index);
  if (!slide || IsSlideHidden(index)) return;
  Presentation& p = *presentation_;
  // Runs before the timeline is generated, which works with the effects bound here.
  BindEffectsToInstances(*slide, p);
  TimelineInputs inputs;
  // The inputs only borrow the effect copies; the lesson records own them and outlive this call. A
  // slide without records leaves the list empty.
  if (const SlideLessonRecords* records = lesson_->Find(*slide))
    for (const auto& build : records->Animations()) inputs.exportedBuilds.push_back(build.get());
  inputs.fillColour = [](uint32_t shapeId) -> std::optional<uint32_t> {
    const auto& colours = ShapeFillColors();
    // Looked up with find, because operator[] would add an entry for a shape that has no colour.
    auto it = colours.find(shapeId);
    if (it == colours.end()) return std::nullopt;
    return it->second;
  };
  // The ids are collected when the function is called, not here, so it covers the shapes the slide
  // has at that moment. Only their entries are erased, as the table is shared by all slides.
  inputs.clearFillColours = [slide] {
    std::vector<uint32_t> ids;
    CollectShapeIds(slide->GetShapes(), ids);
    for (uint32_t id : ids) ShapeFillColors().erase(id);
  };
  GenerateTimeline(*slide, p, inputs);
  // Publishing follows generation, since it writes out the timeline made from the inputs above.
  PublishTimeline(*slide, p);
}
void PresentationModel::RemoveDuplicateFiles() {
  XMLCleanUp& cleanUp = lesson_->CleanUp();
  // The file list is processed first, and the removal then works with the same clean-up object.
  cleanUp.ProcessFileList(*presentation_);
  cleanUp.RemoveDuplicateFiles(*presentation_, *lesson_);
}
void PresentationModel::WritePresentationXml() {
  PresentationXmlWriter writer(*presentation_, PresentationXmlSettings::FromAddIn());
  // The maker is handed over before Write, so that it is in place when the writer runs.
  writer.SetTitleMovieMaker(MakeTopicTitleMovies(*presentation_));
  writer.Write();
}
void PresentationModel::WriteFontsFolder() {
  Presentation& p = *presentation_;
  SharedFontsOf(p).WriteFontMovie(p.GetExportFolderA(), p.fontMovieName);
}
void PresentationModel::PrintStyles(ConversionLog* log) { presentation_->styles.Print(log); }
std::string PresentationModel::FontListText() const { return presentation_->fonts.ToString(false); }

std::string PresentationModel::UnknownRecordsText() const {
  return presentation_->unknownRecords.ToString(false);
}

void UsePresentationModel() {
  // Each call of the factory makes a new model, so presentation and lesson records are not carried
  // from one model to the next. Has to be called before a run asks for its model.
  SetConversionModelFactory([] { return std::make_unique<PresentationModel>(); });
}
