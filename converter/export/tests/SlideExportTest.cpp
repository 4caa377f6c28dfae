#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/SlideExport.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/export/tests/ProgressLines.h"
#include "converter/shapes/ShapeExport.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/tests/TestScratch.h"
#include "shared/TextConversion.h"

using platform::base::Put16;

namespace {

namespace fs = std::filesystem;

// A presentation with a log in the test's scratch folder, a main master
// (id 0x80000001) and one slide (id 257) on it.
struct Deck {
  Deck() : log(fw_test::ScratchPath("log.txt"), 1, 0, 9, 9) {
    p.SetLog(&log);
    p.SetExportFolder(Utf8ToWide(fw_test::ScratchFolder().string()));
    master = AddMaster(false);
    SlidePersistRef ref;
    ref.slideId = 257;
    NormalSlide::ResetSlideNumbers();
    auto s = std::make_unique<NormalSlide>(ref, 0, nullptr);
    slide = s.get();
    slide->SetMasterId(kMasterId);
    p.slides.Add(std::move(s));
  }
  MasterSlide* AddMaster(bool title) {
    SlidePersistRef ref;
    ref.slideId = int32_t(kMasterId);
    auto m = std::make_unique<MasterSlide>(ref, title, nullptr);
    return (title ? p.titleMasters : p.mainMasters).Add(std::move(m));
  }
  static constexpr uint32_t kMasterId = 0x80000001;
  ConversionLog log;
  Presentation p;
  MasterSlide* master;
  NormalSlide* slide;
};

std::unique_ptr<Shape> Rect(uint32_t id, uint32_t flags = 0) {
  auto s = std::make_unique<Shape>(id, flags | Shape::kHasAnchorFlag, 1);
  s->SetPropertyTable(std::make_unique<HashTable>());
  s->SetBounds({100, 100, 300, 200});
  return s;
}

void SetName(Shape& s, const std::u16string& name) {
  std::vector<uint8_t> bytes;
  for (char16_t c : name + u'\0') Put16(bytes, c);
  auto entry = std::make_unique<HashTableEntry>(IMSOArray::kShapeNameProperty, uint32_t(bytes.size()));
  entry->SetComplex(true);
  entry->SetComplexData(std::move(bytes));
  s.GetPropertyTable()->AddEntry(std::move(entry));
}

std::unique_ptr<Animation> Effect(uint8_t effect, uint8_t direction, uint32_t soundRef = 0) {
  auto a = std::make_unique<Animation>();
  a->effect = effect, a->direction = direction, a->soundRef = soundRef;
  a->buildType = 1, a->order = 1;
  return a;
}

// A shape whose element movie fails as the test says: the shape export
// asks each shape first whether it is a group.
class FailingShape : public Shape {
public:
  FailingShape(uint32_t id, bool asWException)
      : Shape(id, Shape::kHasAnchorFlag, 1), wexception_(asWException) {}
  bool IsGroup() const override {
    if (wexception_) throw WException("broken shape", "test", "Shape::Export2SWFSeparately");
    throw std::runtime_error("not a WException");
  }

private:
  bool wexception_;
};

// A marker text box "__Logo" with an effect, and a picture frame named
// "XY__Logo" (or another name), in that order.
struct HandOverCase {
  uint8_t effect, direction;
  bool named;
  uint8_t wantEffect, wantDirection;
};

TEST(SlideExportSeparately, MarkerHandsItsEffectToTheShapeItNames) {
  const HandOverCase cases[] = {
      {12, 0, true, 12, 0},    // fly keeps its direction 0..7
      {12, 9, true, 0, 0},     // but not 8..11
      {12, 28, true, 12, 28},  // and again 12..28
      {12, 29, true, 0, 0},    //
      {14, 2, true, 14, 2},    // 14 keeps 0..2
      {14, 3, true, 0, 0},     //
      {3, 0, true, 0, 0},      // anything else becomes no effect
      {0, 5, true, 0, 5},      // effect 0 stays as it is
      {12, 0, false, 0, 0},    // no shape of that name: the marker keeps its effect
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.effect) << "/" << int(c.direction) << " named " << c.named);
    Deck d;
    ProgressLines progress;
    auto marker = Rect(10);
    marker->SetTextBox(std::make_unique<TextBox>(u"__Logo", 4, 0));
    marker->SetAnimation(Effect(c.effect, c.direction));
    Shape* m = d.slide->GetShapes().Add(std::move(marker));
    auto picture = Rect(11);
    SetName(*picture, c.named ? u"XY__Logo" : u"XY__Other");
    Shape* target = d.slide->GetShapes().Add(std::move(picture));

    ExportSlideSeparately(d.p, *d.slide);

    EXPECT_EQ(progress.Count("nextshape"), 2);
    EXPECT_EQ(m->IsHidden(), c.named);
    if (c.named) {
      ASSERT_TRUE(target->GetAnimation());
      EXPECT_EQ(target->GetAnimation()->effect, c.wantEffect);
      EXPECT_EQ(target->GetAnimation()->direction, c.wantDirection);
      EXPECT_NE(target->GetAnimation(), m->GetAnimation());
    } else {
      EXPECT_FALSE(target->GetAnimation());
      EXPECT_EQ(m->GetAnimation()->effect, c.effect);
    }
    // The hidden marker writes no movie; a marker that names nothing does.
    EXPECT_EQ(fs::exists(GenerateFileName(*m, &d.p, d.slide, 1)), !c.named);
    EXPECT_TRUE(fs::exists(GenerateFileName(*target, &d.p, d.slide, 0)));
  }
}

TEST(SlideExportSeparately, EveryEffectSoundGetsOneCompanionAtTheEnd) {
  Deck d;
  ProgressLines progress;
  Shape* a = d.slide->GetShapes().Add(Rect(21));
  a->SetAnimation(Effect(12, 0, 5));
  Shape* plain = d.slide->GetShapes().Add(Rect(22));
  plain->SetAnimation(Effect(12, 0));
  Shape* b = d.slide->GetShapes().Add(Rect(23));
  b->SetAnimation(Effect(12, 0, 6));
  Shape* hidden = d.slide->GetShapes().Add(Rect(24));
  hidden->SetAnimation(Effect(12, 0, 7));
  hidden->SetIsHidden();

  ExportSlideSeparately(d.p, *d.slide);

  std::vector<Shape*> shapes;
  for (Shape* s : d.slide->GetShapes().Items<Shape>()) shapes.push_back(s);
  ASSERT_EQ(shapes.size(), 6u);
  EXPECT_EQ(shapes[4]->GetShapeId(), 21u);
  EXPECT_EQ(shapes[5]->GetShapeId(), 23u);
  EXPECT_EQ(shapes[4]->GetAnimationSoundRef(), 5u);
  EXPECT_EQ(shapes[5]->GetAnimationSoundRef(), 6u);
  // Not exported by this pass, and no progress line of their own.
  EXPECT_EQ(progress.Count("nextshape"), 4);
  EXPECT_EQ(shapes[4]->GetAnimation()->soundRef, 0u);
}

TEST(SlideExportSeparately, FailedShapeIsLoggedAndTheNextFollows) {
  Deck d;
  ProgressLines progress;
  d.slide->GetShapes().Add(std::make_unique<FailingShape>(31, true));
  Shape* after = d.slide->GetShapes().Add(Rect(32));
  ExportSlideSeparately(d.p, *d.slide);
  EXPECT_EQ(progress.Count("nextshape"), 1);  // none for the failed shape
  EXPECT_TRUE(fs::exists(GenerateFileName(*after, &d.p, d.slide, 0)));
  EXPECT_EQ(d.log.GetErrorCount(), 1);
  ASSERT_EQ(d.log.GetWarnings().size(), 1u);
  EXPECT_NE(d.log.GetWarnings()[0].find("Error on slide 1. Slide not converted!"), std::string::npos)
      << d.log.GetWarnings()[0];

  Deck other;
  other.slide->GetShapes().Add(std::make_unique<FailingShape>(33, false));
  try {
    ExportSlideSeparately(other.p, *other.slide);
    FAIL() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetMessage(), kSystemErrorMessage);
    EXPECT_EQ(e.GetReason(), kFirstForLoopReason);
    EXPECT_EQ(e.GetStack(), "Slide::Export2SWFSeparately");
  }
}

// The bytes of the element movie the slide loop wrote for a shape.
std::string ElementMovie(const Deck& d, const Shape& s) {
  for (int kind : {0, 1}) {
    std::FILE* f = std::fopen(GenerateFileName(s, &d.p, d.slide, kind).c_str(), "rb");
    if (!f) continue;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  return {};
}

// Buttons of a slide's shapes call the player's hyperlinks object: a
// shape's own button from the holder of its element movie, the button of a
// shape inside a group and of a text range one timeline further down,
// through _parent.
TEST(SlideExportSeparately, ButtonsCallTheHyperlinksOfTheSlideMovie) {
  Deck d;
  const uint32_t nextSlide = 0x00010003;  // a jump to the next slide
  Shape* own = d.slide->GetShapes().Add(Rect(41));
  own->SetAction(std::make_unique<InteractiveInfo>(0, 0, nextSlide, 0));

  auto group = std::make_unique<GroupShape>(42, Shape::kGroupFlag | Shape::kHasAnchorFlag, 0);
  group->SetPropertyTable(std::make_unique<HashTable>());
  group->SetGroupCoordinates(0, 0, 1000, 1000);
  group->SetBounds({100, 300, 400, 500});
  auto child = Rect(43);
  child->SetBounds({0, 0, 500, 500});
  child->SetAction(std::make_unique<InteractiveInfo>(0, 0, nextSlide, 0));
  Shape* inGroup = group->GetChildren()->Add(std::move(child));
  Shape* grouped = d.slide->GetShapes().Add(std::move(group));

  // A text in 18-point Arial, black.
  d.p.fonts.Add(std::make_unique<Font>(u"Arial", 0, 0, 0, 0));
  for (int i = 0; i < kStyleLevels; ++i) {
    CharLevel& c = d.p.styles.GetCharSheet(4)->Level(i);
    c.size = 18, c.color = 0xFE000000, c.flags = 0, c.font = 0;
  }
  auto text = Rect(44);
  text->SetTextBox(std::make_unique<TextBox>(u"go on", 4, 0));
  auto range = std::make_unique<InteractiveInfo>(0, 0, nextSlide, 0);
  range->firstChar = 0, range->lastChar = 5;
  text->GetTextBox()->AddInteractiveInfo(std::move(range));
  Shape* linked = d.slide->GetShapes().Add(std::move(text));

  ExportSlideSeparately(d.p, *d.slide);

  EXPECT_EQ(own->GetNestingDepth(), 1);
  EXPECT_EQ(grouped->GetNestingDepth(), 1);
  EXPECT_EQ(inGroup->GetNestingDepth(), 2);
  EXPECT_EQ(linked->GetNestingDepth(), 1);
  const std::string ownMovie = ElementMovie(d, *own);
  const std::string groupMovie = ElementMovie(d, *grouped);
  const std::string textMovie = ElementMovie(d, *linked);
  for (const std::string* movie : {&ownMovie, &groupMovie, &textMovie}) {
    ASSERT_FALSE(movie->empty());
    EXPECT_NE(movie->find("goToNextSlide"), std::string::npos);
  }
  const std::string parent("_parent\0", 8);
  EXPECT_EQ(ownMovie.find(parent), std::string::npos);
  EXPECT_NE(ownMovie.find(std::string("hyperlinks\0", 11)), std::string::npos);
  EXPECT_NE(groupMovie.find(parent), std::string::npos);
  EXPECT_NE(textMovie.find(parent), std::string::npos);

  // A master's shapes are left as they are: the master export sets theirs.
  Shape* onMaster = d.master->GetShapes().Add(Rect(45));
  List elements;
  ExportSlide2SWF(d.p, *d.master, elements);
  EXPECT_EQ(onMaster->GetNestingDepth(), 0);
}

// Depths of the whole-slide export, with the master's background first.
TEST(SlideExport2SWF, DepthsFollowTheMastersCeiling) {
  struct Case {
    uint32_t flags;
    int masterShapes, titleShapes;
    uint32_t layout;
    int wantFirst;         // depth of the slide's first own shape, at position 1
    uint32_t wantCeiling;  // of the main master afterwards
    int wantTitleCeiling;
  };
  const Case cases[] = {
      {0, 5, -1, 1, 16, 0, -1},     // master not shown: base 0
      {0x5, 5, -1, 1, 30, 14, -1},  // objects and background: 2 x 5 + 4, then + 14
      {0x1, 5, -1, 1, 16, 0, -1},   // objects without background: nothing exported
      {0x5, 5, 2, 0, 24, 0, 8},     // layout 0 with a title master: the title master's shapes
      {0x5, 5, 2, 3, 30, 14, 0},    // any other layout: the main master
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " layout " << c.layout);
    Deck d;
    for (int i = 0; i < c.masterShapes; ++i) d.master->GetShapes().Add(Rect(100 + uint32_t(i)));
    MasterSlide* title = c.titleShapes >= 0 ? d.AddMaster(true) : nullptr;
    for (int i = 0; i < c.titleShapes; ++i) title->GetShapes().Add(Rect(200 + uint32_t(i)));
    d.slide->SetSlideFlags(c.flags);
    d.slide->SetLayout(c.layout);
    Shape* background = d.slide->GetShapes().Add(Rect(1, Shape::kBackgroundFlag));
    Shape* first = d.slide->GetShapes().Add(Rect(2));
    d.slide->GetShapes().Add(Rect(3));
    Shape* fourth = d.slide->GetShapes().Add(Rect(4));
    List elements;
    ExportSlide2SWF(d.p, *d.slide, elements);
    EXPECT_EQ(background->GetDepth(), 2);
    EXPECT_EQ(first->GetDepth(), c.wantFirst);  // position 1
    EXPECT_EQ(fourth->GetDepth(), c.wantFirst + 4);
    // The slide's own shapes lie in the slide movie; the background is no
    // button's home.
    EXPECT_EQ(first->GetNestingDepth(), 1);
    EXPECT_EQ(background->GetNestingDepth(), 0);
    EXPECT_EQ(d.master->backgroundExport[1], c.wantCeiling);
    if (title) {
      EXPECT_EQ(int(title->backgroundExport[1]), c.wantTitleCeiling);
    }
    EXPECT_GT(elements.Count(), 0);
  }
}

// On the master its own shapes go at 2i + 4 and its background at 1; the
// items the master drew move into the slide's list, owned by it.
TEST(SlideExport2SWF, MasterShapesMoveIntoTheSlidesList) {
  Deck d;
  Shape* background = d.master->GetShapes().Add(Rect(100, Shape::kBackgroundFlag));
  Shape* second = d.master->GetShapes().Add(Rect(101));
  Shape* third = d.master->GetShapes().Add(Rect(102));
  third->SetIsHidden();
  d.slide->SetSlideFlags(0x5);
  List elements;
  ExportSlide2SWF(d.p, *d.slide, elements);
  EXPECT_EQ(background->GetDepth(), 1);
  EXPECT_EQ(second->GetDepth(), 6);
  EXPECT_EQ(third->GetDepth(), 8);  // hidden shapes get their depth but draw nothing
  List onlyMaster;
  ExportSlide2SWF(d.p, *d.master, onlyMaster);
  EXPECT_GT(onlyMaster.Count(), 0);
  EXPECT_EQ(elements.Count(), onlyMaster.Count());  // the slide itself has no shapes
  std::vector<Object*> items;
  for (Object* o : elements.Items()) items.push_back(o);
  for (Object* o : items) EXPECT_TRUE(elements.Take(o) != nullptr) << "borrowed item";
}

}  // namespace
