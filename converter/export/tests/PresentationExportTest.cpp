#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/export/PresentationModel.h"
#include "converter/export/SlideExport.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

namespace {

constexpr uint32_t kMasterId = 0x80000000;
constexpr uint32_t kHiddenSlide = 0x40000;

// The text of the standard output's progress lines while it lives.
class ProgressText {
public:
  ProgressText() : file_(std::tmpfile()) { SetProgressStream(file_); }
  ~ProgressText() {
    SetProgressStream(stdout);
    std::fclose(file_);
  }
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(char(c));
    return text;
  }
  int Count(const std::string& line) {
    const std::string text = Text();
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

private:
  std::FILE* file_;
};

template <class T>
T* First(List* list) {
  for (T* item : list->Items<T>()) return item;
  return nullptr;
}

// The first field of the shape's text.
const DateTimeInfo* Field(const Shape& s) {
  List* fields = s.GetTextBox() ? s.GetTextBox()->GetDateTimeInfos() : nullptr;
  return fields ? First<DateTimeInfo>(fields) : nullptr;
}

std::unique_ptr<Shape> Rect(uint32_t id) {
  auto s = std::make_unique<Shape>(id, Shape::kHasAnchorFlag, 1);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds({100, 100, 300, 200});
  return s;
}

// A deck in memory: one main master without header/footer placeholders and
// the slides the test adds.
struct Deck {
  Deck() : log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    SlidePersistRef ref;
    ref.slideId = int32_t(kMasterId);
    master = p.mainMasters.Add(std::make_unique<MasterSlide>(ref, false, nullptr));
  }
  Slide& AddSlide(int shapes, bool hidden, uint32_t flags = 0) {
    SlidePersistRef ref;
    ref.slideId = 256 + p.slides.Count();
    auto s = std::make_unique<NormalSlide>(ref, p.slides.Count(), nullptr);
    s->SetMasterId(kMasterId);
    s->SetSlideFlags(flags);
    auto t = std::make_unique<SlideTransition>(std::span<const uint8_t>());
    t->transitionType = hidden ? kHiddenSlide : 0;
    s->SetTransition(std::move(t));
    for (int i = 0; i < shapes; ++i) s->GetShapes().Add(Rect(uint32_t(1000 * (p.slides.Count() + 1) + i)));
    return *p.slides.Add(std::move(s));
  }
  ConversionLog log;
  Presentation p;
  MasterSlide* master;
};

// Slides of 1, 2 and 4 shapes: the "nextshape" lines tell which were
// exported; "numofshapes" counts every slide.
TEST(PublishSeparately, HiddenSlidesAreSkippedUnlessAllAre) {
  struct Case {
    bool hidden[3];
    int wantShapes, wantSlides;
  };
  const Case cases[] = {
      {{false, false, false}, 7, 3},
      {{false, true, false}, 5, 2},
      {{true, true, false}, 4, 1},
      {{true, true, true}, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hidden[0] << c.hidden[1] << c.hidden[2]);
    Deck d;
    d.AddSlide(1, c.hidden[0]);
    d.AddSlide(2, c.hidden[1]);
    d.AddSlide(4, c.hidden[2]);
    ProgressText progress;
    PublishSlidesSeparately(d.p);
    EXPECT_EQ(progress.Count(":wstart:converter:numofshapes:7:wend:\n"), 1);
    EXPECT_EQ(progress.Count(":wstart:converter:nextshape:wend:\n"), c.wantShapes);
    EXPECT_EQ(d.log.GetStatistics()->processedSlides, c.wantSlides);
  }
}

// The slide shows the master's objects and its settings ask for every field,
// but the master has no date, footer or slide-number placeholder: only the
// copies of the master's objects come to the head of the list, the last
// first.
TEST(ProcessHeaderFooter, MasterWithoutPlaceholdersGivesOnlyItsObjects) {
  Deck d;
  Shape* first = d.master->GetShapes().Add(Rect(7));
  Shape* second = d.master->GetShapes().Add(Rect(8));
  d.master->AddObject(first);
  d.master->AddObject(second);
  d.p.slideHeaderFooterAtom = std::make_unique<HeaderFooter>();
  d.p.slideHeaderFooterAtom->SetAtom(0, 0x2F);
  Slide& slide = d.AddSlide(1, false, Slide::kFollowMasterObjects);
  ProcessHeaderFooter(d.p, slide);
  std::vector<uint32_t> ids;
  for (Shape* s : slide.GetShapes().Items<Shape>()) ids.push_back(s->GetShapeId());
  EXPECT_EQ(ids, (std::vector<uint32_t>{8, 7, 1000}));
  EXPECT_NE(First<Shape>(&slide.GetShapes()), second);  // copies, not the master's
}

// A real deck with a date, footer and slide-number placeholder on its
// master: the first slide follows the document's settings (today's date,
// "Global Slide Footer", number), the second has its own (a user date and
// "per-slide footer"). The copies come first: date, footer, number.
TEST(ProcessHeaderFooter, CorpusDeckGetsItsHeaderFooterCopies) {
  FW_NEED_CORPUS();
  PresentationModel model;
  ASSERT_TRUE(
      model.Import((fw_test::CorpusFolder() / "headers_footers.ppt").string(), fw_test::ScratchPath("out")));
  Presentation& p = model.GetPresentation();
  ASSERT_EQ(p.slides.Count(), 2);
  struct Want {
    std::u16string date, footer;
    uint8_t dateFormat;
    uint16_t dateValue;
  };
  const Want wants[] = {{u"", u"Global Slide Footer", 0, 0xFFFE},
                        {u"custom date format", u"per-slide footer", 0xFE, 0xFFFF}};
  int i = 0;
  for (Slide* slide : p.slides.Items<Slide>()) {
    const Want& want = wants[i++];
    const int before = slide->GetShapes().Count();
    ProcessHeaderFooter(p, *slide);
    ASSERT_EQ(slide->GetShapes().Count(), before + 3);
    std::vector<Shape*> head;
    for (Shape* s : slide->GetShapes().Items<Shape>())
      if (head.size() < 3) head.push_back(s);
    const MasterSlide* m = p.FindMasterSlide(int32_t(slide->GetMasterId()));
    ASSERT_TRUE(m);
    EXPECT_EQ(head[0]->GetShapeId(), m->GetDatePlaceholder()->GetShapeId());
    EXPECT_EQ(head[1]->GetShapeId(), m->GetFooterPlaceholder()->GetShapeId());
    EXPECT_EQ(head[2]->GetShapeId(), m->GetSlideNumberPlaceholder()->GetShapeId());
    const DateTimeInfo* date = Field(*head[0]);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->GetText(), want.date);
    EXPECT_EQ(date->format, want.dateFormat);
    EXPECT_EQ(date->value, want.dateValue);
    const DateTimeInfo* footer = Field(*head[1]);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->GetText(), want.footer);
    // The master's placeholders keep their markers.
    const DateTimeInfo* original = Field(*m->GetFooterPlaceholder());
    ASSERT_TRUE(original);
    EXPECT_TRUE(original->GetText().empty());
  }
  // Omitted on title slides: a title-layout slide gets no copies then.
  p.omitTitlePlace = 1;
  Slide* first = First<Slide>(&p.slides);
  first->SetLayout(0);
  const int before = first->GetShapes().Count();
  ProcessHeaderFooter(p, *first);
  EXPECT_EQ(first->GetShapes().Count(), before);
}

// The document's settings ask for a user date only, without the date bit:
// the deck's one slide, a title slide, gets no copies, and its own footer
// placeholders stay as they are.
TEST(ProcessHeaderFooter, UserDateWithoutTheDateBitGivesNoCopy) {
  FW_NEED_CORPUS();
  PresentationModel model;
  ASSERT_TRUE(
      model.Import((fw_test::CorpusFolder() / "45537_Footer.ppt").string(), fw_test::ScratchPath("out")));
  Presentation& p = model.GetPresentation();
  ASSERT_TRUE(p.slideHeaderFooterAtom);
  EXPECT_EQ(p.slideHeaderFooterAtom->GetFlags(), 0x4);
  Slide* slide = First<Slide>(&p.slides);
  const int before = slide->GetShapes().Count();
  ProcessHeaderFooter(p, *slide);
  EXPECT_EQ(slide->GetShapes().Count(), before);
}

}  // namespace

namespace {

// Every real deck the reader takes goes through the slide pass: a shape
// that fails is logged and the pass ends without an error of its own.
TEST(PublishSeparately, EveryCorpusDeckPassesThroughTheSlideLoops) {
  FW_NEED_CORPUS();
  int passed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fw_test::CorpusFolder())) {
    if (entry.path().extension() != ".ppt") continue;
    const std::filesystem::path out = fw_test::ScratchFolder() / entry.path().stem();
    PresentationModel model;
    try {
      if (!model.Import(entry.path().string(), out.string())) continue;
    } catch (const WException&) {
      continue;
    }
    ProgressText progress;
    try {
      model.PublishSeparately();
    } catch (const WException& e) {
      ADD_FAILURE() << entry.path() << ": " << e.GetStack() << ": " << e.GetMessage() << " " << e.GetReason();
    }
    EXPECT_EQ(progress.Count(":wstart:converter:numofshapes:"), 1) << entry.path();
    std::filesystem::remove_all(out);
    ++passed;
  }
  EXPECT_GT(passed, 0);
}

}  // namespace
