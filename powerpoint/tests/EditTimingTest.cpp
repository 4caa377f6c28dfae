// The animations of slides and shapes edited through the stand-in: the
// timing records it writes read by the converter's reader as written, the
// build settings of shapes saved beside them, and both models kept in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "converter/reader/Animation.h"
#include "converter/reader/Presentation.h"
#include "formats/ppt/RecordTree.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/tests/StandInTestSupport.h"
#include "platform/process/Process.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"

using namespace pptfix;
namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;
using com::Variant;
using platform::codepage::Utf16ToUtf8;
using platform::codepage::Utf8ToUtf16;
using standin_test::CorpusDecks;

namespace {

// Empties the folder named for the calling test before handing it out, so decks and converter
// output of an earlier run can't leak into this one. Each test passes its own name and so has a
// folder to itself.
std::string Dir(const std::string& name) {
  fs::path d = fs::path(FW_TEST_BINARY_DIR) / "timing" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string();
}

// The last two arguments of Rec are the record's instance and version; version 0xF marks a
// container. The shape's flags are left zero.
Bytes Sp(uint32_t id) { return Rec(0xF00A, U32s({id, 0}), 1, 2); }
// An old-style build: effect, direction, flags (0x4 after the time), delay
// in milliseconds, order.
Bytes Build(uint8_t effect, uint8_t direction, uint32_t flags, uint32_t delay, uint16_t order) {
  // The body is 28 bytes: four 32-bit values, the order with a zero 16-bit value after it, then
  // eight single bytes. The reader goes by position, so effect and direction must stay the second
  // and third of those eight; the 1 before them is the build type.
  Bytes b = U32s({0, flags, 0, delay});
  Put16(b, order), Put16(b, 0);
  b.insert(b.end(), {1, effect, direction, 0, 0, 0, 0, 0});
  return Cont(0x1014, {Rec(0x0FF1, b, 0, 1)});
}
// The group's own shape, id 1024, has to come first in the group container, ahead of the shapes
// passed in. The count of 4 in the 0xF008 record is that shape plus the three that Deck passes, so
// another shape in the deck means another count here.
Bytes Drawing(std::initializer_list<Bytes> shapes) {
  Bytes patriarch = Cont(0xF004, {Rec(0xF009, U32s({0, 0, 0, 0}), 0, 1), Rec(0xF00A, U32s({1024, 5}), 0, 2)});
  Bytes root = Rec(0xF003, Cat({patriarch, Cat(shapes)}), 0, 0xF);
  return Cont(0x040C, {Cont(0xF002, {Rec(0xF008, U32s({4, 1100})), root})});
}

// One slide (256) of three shapes: 2001 flies in on click (an old-style
// build, no timing records), 2002 and 2003 are not animated.
std::string Deck(const std::string& dir) {
  // Effect 12 with direction 0, flags 0 and order 1. With 0x4 absent from the flags the build
  // waits for a click, and the tests see it in the new model as class 1, preset 2, subtype 8.
  Bytes flying = Cont(0xF004, {Sp(2001), Rec(0xF011, Build(12, 0, 0, 0, 1), 0, 0xF)});
  Edit e;
  // The keys of objects are the ids that records use to refer to each other: the slide list names
  // object 2 as slide 256, so the slide must be stored under 2.
  e.objects[1] = Document({Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF)});
  e.objects[2] = Rec(
      0x03EE,
      Cat({SlideAtom(1, 0x80000000), Drawing({flying, Cont(0xF004, {Sp(2002)}), Cont(0xF004, {Sp(2003)})})}),
      0, 0xF);
  BuiltDocument d = BuildDocument({e});
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"PowerPoint Document", d.stream);
  // A reader starts from the Current User stream, which gives the offset of the newest edit in the
  // document stream. Both streams must therefore come from the same BuildDocument result.
  w.AddStream(u"Current User", CurrentUser(d.currentEdit));
  std::string path = dir + "/deck.ppt";
  Bytes bytes = w.Build();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a test opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Looks a shape up by its id in the file. It throws when there is none, so a lost shape ends the
// test at the lookup and callers can dereference the result without a check.
std::shared_ptr<pp::Shape> ShapeById(pp::Slide& s, int32_t fileId) {
  for (const auto& sh : s.Shapes())
    if (sh->fileShapeId == fileId) return sh;
  throw std::runtime_error("no shape " + std::to_string(fileId));
}

// The common form in which effects from the reader and from the model are compared; times are in
// milliseconds. The tests fill it by position: {3, 1, 10, 0, 2002, 1500, 750} is an effect after
// the previous one, class 1, preset 10, no subtype, on shape 2002, delayed 1500 ms and lasting 750
// ms.
struct Read {
  int32_t start, cls, preset, subType, shape, delay, duration;
  bool operator==(const Read&) const = default;
};
// GoogleTest finds this operator by argument lookup and prints both lists with it when a
// comparison fails, so it has to stay in the namespace of Read.
std::ostream& operator<<(std::ostream& o, const Read& r) {
  return o << "{start " << r.start << " class " << r.cls << " preset " << r.preset << " sub " << r.subType
           << " shape " << r.shape << " delay " << r.delay << " dur " << r.duration << "}";
}
// A length the file leaves open (-1) is none to the model.
Read Of(const XPAnimation& x) {
  return {x.GetStartType(),
          x.GetClass(),
          x.GetPresetId(),
          x.GetSubType(),
          x.GetShapeId(),
          x.GetDelay(),
          std::max(0, x.GetDuration())};
}

// The converter's reader over the slide's binary tag data.
std::vector<Read> ReadTiming(const Bytes& records) {
  // The records are parsed straight from memory, so no presentation file is needed. The effects
  // come out in the order Walk appends them, which lets callers check order as well as content.
  formats::ppt::Node root =
      formats::ppt::ParseContainer(0, uint32_t(records.size()), records.data(), records.size());
  XPAnimationReader reader;
  std::vector<std::unique_ptr<XPAnimation>> effects;
  reader.Walk(root, effects);
  std::vector<Read> out;
  for (const auto& e : effects) out.push_back(Of(*e));
  return out;
}

// What the model does not hold of an effect but the file does: its path,
// repeats, colours, text range and after-effect.
using Details =
    std::tuple<size_t, int16_t, bool, bool, int, int, int, std::string, int32_t, int32_t, int32_t>;
// A tuple brings == and < with it, and the corpus test needs both to sort and compare lists. Of a
// motion path only the length is kept, so a changed path of equal length would go unnoticed.
Details DetailsOf(const XPAnimation& x) {
  return {x.motionPath.size(), x.repeatCount,    x.autoReverse, x.rewind,          x.red, x.green, x.blue,
          x.parameter,         x.GetTextIndex(), x.GetLevel(),  x.GetAfterEffect()};
}
// Imports the deck afresh from disk, so it sees the last saved state and not edits pending in an
// open model. Details come only from the slide with the given id.
std::vector<Details> SlideDetails(const std::string& path, const std::string& dir, uint32_t slideId) {
  ::Presentation doc;
  EXPECT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  std::vector<Details> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s && uint32_t(s->GetId()) == slideId)
      for (const auto& e : s->GetEffects()) out.push_back(DetailsOf(*e));
  return out;
}

// The caller supplies the document because it goes on to look up shapes in it with ReaderShape.
// Effects of all slides run together in one list, which is clear only for decks of one slide such
// as the one Deck builds.
std::vector<Read> ReadSlideEffects(const std::string& path, const std::string& dir, ::Presentation& doc) {
  EXPECT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(path)), Utf8ToUtf16(dir)));
  std::vector<Read> out;
  for (::Slide* s : doc.slides.Items<::Slide>())
    for (const auto& e : s->GetEffects()) out.push_back(Of(*e));
  return out;
}

::Shape* ReaderShape(::Presentation& doc, uint32_t id) {
  // Returns the first shape with the id on any slide, or null when there is none, so callers
  // assert on the result before using it.
  for (::Slide* s : doc.slides.Items<::Slide>())
    for (::Shape* sh : s->GetShapes().Items<::Shape>())
      if (sh && sh->GetShapeId() == id) return sh;
  return nullptr;
}

// Measures the document stream and not the file, because a compound file is padded to whole
// sectors and could hide a small addition. Saved edits are appended to this stream, so an equal
// size means that no edit was written.
size_t DocumentSize(const std::string& path) {
  Bytes doc;
  platform::storage::CompoundFile::Open(path)->ReadRootStream(u"PowerPoint Document", doc);
  return doc.size();
}

}  // namespace

// Calls TimingRecords directly on a model built by hand, with no save in between, so a failure
// here points at the records themselves and not at the file around them.
TEST(TimingRecords, TheReaderReadsEveryKindOfEffectAsWritten) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(false);
  auto slide = p->AddSlide(1, 12);
  std::vector<std::shared_ptr<pp::Shape>> shapes;
  for (int i = 0; i < 4; ++i) {
    shapes.push_back(slide->AddShape(pp::kAutoShape, u""));
    // Nothing is saved in this test, so the shapes get their file ids by hand, 3000 to 3003. A
    // shape without one counts as absent from the file.
    shapes.back()->fileShapeId = 3000 + i;
  }
  auto unsaved = slide->AddShape(pp::kAutoShape, u"");  // not in the file: left out
  struct Case {
    int32_t cls, preset, sub, trigger;
    double delay, duration;
    std::shared_ptr<pp::Shape> shape;
  };
  // The times are in seconds and all multiples of an eighth, which binary floating point holds
  // exactly. The plain casts below thus give exact milliseconds: 0.125 becomes 125 and 1.25
  // becomes 1250.
  const Case cases[] = {
      {1, 2, 8, 1, 0, 0.75, shapes[0]},    // entrance on click
      {3, 6, 0, 2, 0.25, 2, shapes[1]},    // emphasis with the previous
      {1, 1, 0, 1, 0, 1, unsaved},         // no shape in the file
      {2, 10, 0, 3, 1, 0.5, shapes[2]},    // exit after the previous
      {5, 1, 0, 2, 0, 1.25, shapes[3]},    // media play
      {1, 11, 0, 3, 0.125, 3, shapes[0]},  // entrance preset 11 (its first node)
      {4, 0, 0, 1, 0, 2, shapes[1]},       // motion path
      {6, 1, 0, 3, 0, 1, shapes[2]},       // a class of its own (a media call of later versions)
  };
  // Seven of the eight cases are expected back, in the order they were added; the effect on the
  // unsaved shape must vanish without disturbing its neighbours.
  std::vector<Read> want;
  for (const Case& c : cases) {
    auto e = std::make_shared<pp::TimingEffect>();
    // The effect refers to its shape weakly, so it doesn't keep the shape alive.
    e->shape = c.shape;
    e->presetClass = c.cls, e->presetId = c.preset, e->subType = c.sub, e->trigger = c.trigger;
    e->delay = c.delay, e->duration = c.duration;
    slide->timing.main.push_back(e);
    if (c.shape != unsaved)
      want.push_back({c.trigger, c.cls, c.preset, c.sub, c.shape->fileShapeId, int32_t(c.delay * 1000),
                      int32_t(c.duration * 1000)});
  }
  // An interactive sequence started by a click on the fourth shape.
  auto e = std::make_shared<pp::TimingEffect>();
  // Trigger, subtype and delay keep their defaults, which must read back as start 1, subtype 0 and
  // delay 0. The effect plays on 3002 though the click is on 3003; Read holds only the shape that
  // is animated.
  e->shape = shapes[2];
  e->presetClass = 3, e->presetId = 8, e->duration = 0.5;
  slide->timing.interactive.push_back({shapes[3], {e}});
  want.push_back({1, 3, 8, 0, 3002, 0, 500});
  // The same effect is used again, so if this sequence were written the reader would return a
  // ninth entry, a copy of the eighth.
  slide->timing.interactive.push_back({unsaved, {e}});  // no trigger in the file: left out
  EXPECT_EQ(ReadTiming(pp::TimingRecords(slide->timing)), want);
}

// Works through the automation names, as a script would, and follows one effect from the timeline
// into the old-style settings, the saved file, the reader, a second session and its deletion.
TEST(EditTiming, EffectsAddedThroughTheTimeLineAreSavedAndReadBack) {
  std::string dir = Dir("timeline");
  std::string path = Deck(dir);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(path), false, false);
  auto slide = p->FindSlide(256);
  auto timeLine = com::Get(slide, u"TimeLine").ToObject();
  auto main = com::Get(timeLine, u"MainSequence").ToObject();
  // The old-style build shows in the new model.
  ASSERT_EQ(com::Get(main, u"Count").LongValue(), 1);
  // Item counts from 1, as Office collections do.
  auto first = com::Call(main, u"Item", {Variant::I4(1)}).ToObject();
  EXPECT_EQ(com::Get(first, u"Shape").ToObject(), ShapeById(*slide, 2001));
  EXPECT_EQ(com::Get(first, u"EffectType").LongValue(), 2);  // fly
  EXPECT_EQ(com::Get(com::Get(first, u"Timing").ToObject(), u"TriggerType").LongValue(), 1);

  auto second = ShapeById(*slide, 2002), third = ShapeById(*slide, 2003);
  // The arguments are shape, effect, level and trigger: effect 10 is read back as preset 10, and
  // trigger 3 starts it after the previous effect.
  auto added = com::Call(main, u"AddEffect",
                         {Variant::Object(second), Variant::I4(10), Variant::I4(0), Variant::I4(3)})
                   .ToObject();
  auto timing = com::Get(added, u"Timing").ToObject();
  // Both times are in seconds here and come back from the file as 1500 and 750 ms.
  com::Put(timing, u"TriggerDelayTime", Variant::R4(1.5f));
  com::Put(timing, u"Duration", Variant::R4(0.75f));
  // The old model follows: the shape is built after the time.
  auto settings = com::Get(second, u"AnimationSettings").ToObject();
  // -1 is true in Office's three-state values, and AdvanceMode 2 means advancing on time. The
  // order is 2 because the build of shape 2001 already holds 1.
  EXPECT_EQ(com::Get(settings, u"Animate").LongValue(), -1);
  EXPECT_EQ(com::Get(settings, u"AdvanceMode").LongValue(), 2);
  EXPECT_FLOAT_EQ(float(com::Get(settings, u"AdvanceTime").ToDouble().value_or(0)), 1.5f);
  EXPECT_EQ(com::Get(settings, u"AnimationOrder").LongValue(), 2);

  auto sequences = com::Get(timeLine, u"InteractiveSequences").ToObject();
  // The sequence starts on a click on shape 2003, while its effect acts on 2002. Effect 83 is
  // given without level or trigger and must be read back as class 5, preset 1, started by a click.
  auto interactive = com::Call(sequences, u"Add", {Variant::Object(third)}).ToObject();
  com::Call(interactive, u"AddEffect", {Variant::Object(second), Variant::I4(83)});
  EXPECT_EQ(com::Get(sequences, u"Count").LongValue(), 1);

  com::ErrorInfo error;
  ASSERT_EQ(p->Save(&error), com::S_OK) << Utf16ToUtf8(error.description);

  // A second save with nothing changed adds nothing to the document.
  size_t written = DocumentSize(path);
  // The first save must leave the model marked as unchanged; otherwise this save would append the
  // same timing again and the stream would grow.
  ASSERT_EQ(p->Save(&error), com::S_OK) << Utf16ToUtf8(error.description);
  EXPECT_EQ(DocumentSize(path), written);

  ::Presentation doc;
  // The main sequence comes first and the interactive one after it. The fly effect, which the deck
  // held only as an old-style build, now has a timing record of its own.
  EXPECT_EQ(ReadSlideEffects(path, dir, doc),
            (std::vector<Read>{
                {1, 1, 2, 8, 2001, 0, 500}, {3, 1, 10, 0, 2002, 1500, 750}, {1, 5, 1, 0, 2002, 0, 500}}));
  ::Shape* built = ReaderShape(doc, 2002);
  ASSERT_TRUE(built && built->GetAnimation());
  // The same timing as seen by a reader of old-style builds: 0x4 for starting after a time, the
  // delay in milliseconds and the place in the order.
  EXPECT_EQ(built->GetAnimation()->flags & 0x4, 0x4u);
  EXPECT_EQ(built->GetAnimation()->delay, 1500u);
  EXPECT_EQ(built->GetAnimation()->order, 2);
  ASSERT_TRUE(ReaderShape(doc, 2001) && ReaderShape(doc, 2001)->GetAnimation()) << "the old build stays";
  EXPECT_EQ(ReaderShape(doc, 2001)->GetAnimation()->effect, 12);

  // Deleting the added effect takes the shape's build away as well.
  auto app2 = std::make_shared<pp::Application>();
  // A new application opens the saved file, so the effect found below has come from disk and not
  // from the first session's objects.
  auto again = app2->Open(Utf8ToUtf16(path), false, false);
  auto s2 = again->FindSlide(256);
  auto main2 = com::Get(com::Get(s2, u"TimeLine").ToObject(), u"MainSequence").ToObject();
  // Searches only the main sequence, so this is the effect with preset 10 and not the interactive
  // one on the same shape.
  auto found = com::Call(main2, u"FindFirstAnimationFor", {Variant::Object(ShapeById(*s2, 2002))}).ToObject();
  ASSERT_TRUE(found);
  EXPECT_EQ(com::Get(com::Get(found, u"Timing").ToObject(), u"TriggerType").LongValue(), 3);
  com::Call(found, u"Delete");
  // The settings must follow the deletion at once, before any save, even though only the main
  // sequence's effect was deleted and the interactive one on this shape was not.
  EXPECT_EQ(com::Get(com::Get(ShapeById(*s2, 2002), u"AnimationSettings").ToObject(), u"Animate").LongValue(),
            0);
  ASSERT_EQ(again->Save(&error), com::S_OK) << Utf16ToUtf8(error.description);
  ::Presentation doc2;
  std::vector<Read> after = ReadSlideEffects(path, dir, doc2);
  ASSERT_FALSE(after.empty());
  // Only the first effect is pinned down, to show that deleting its neighbour left it unchanged.
  EXPECT_EQ(after[0], (Read{1, 1, 2, 8, 2001, 0, 500}));
  ASSERT_TRUE(ReaderShape(doc2, 2002));
  EXPECT_EQ(ReaderShape(doc2, 2002)->GetAnimation(), nullptr);
}

// The opposite direction to the test above: only the old-style settings of shape 2003 are edited,
// and the timeline has to be derived from them for both shapes.
TEST(EditTiming, OldStyleBuildsMakeTheTimingOfASlideWithoutOne) {
  std::string dir = Dir("old");
  std::string path = Deck(dir);
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(path), false, false);
  auto slide = p->FindSlide(256);
  auto settings = com::Get(ShapeById(*slide, 2003), u"AnimationSettings").ToObject();
  com::Put(settings, u"Animate", Variant::I4(-1));
  // This value is written to the build as effect byte 12, the same effect that Deck gives shape
  // 2001, so both shapes are expected to read as preset 2, subtype 8.
  com::Put(settings, u"EntryEffect", Variant::I4(0x0D01));  // fly, first direction
  com::Put(settings, u"AdvanceMode", Variant::I4(2));
  com::Put(settings, u"AdvanceTime", Variant::R4(2.0f));
  com::Put(settings, u"AnimationOrder", Variant::I4(2));
  com::Put(settings, u"TextLevelEffect", Variant::I4(2));
  auto play = com::Get(settings, u"PlaySettings").ToObject();
  com::Put(play, u"PlayOnEntry", Variant::I4(-1));
  com::Put(play, u"HideWhileNotPlaying", Variant::I4(-1));
  com::ErrorInfo error;
  ASSERT_EQ(p->Save(&error), com::S_OK) << Utf16ToUtf8(error.description);

  ::Presentation doc;
  // AdvanceMode 2 with a time of 2 seconds becomes start 3 with a delay of 2000 ms. No duration
  // was set, and both effects come out at 500 ms.
  EXPECT_EQ(ReadSlideEffects(path, dir, doc),
            (std::vector<Read>{{1, 1, 2, 8, 2001, 0, 500}, {3, 1, 2, 8, 2003, 2000, 500}}));
  ::Shape* shape = ReaderShape(doc, 2003);
  ASSERT_TRUE(shape && shape->GetAnimation());
  const ::Animation& a = *shape->GetAnimation();
  // 0x4 comes from advancing on time, 0x100 from PlayOnEntry and 0x1000 from HideWhileNotPlaying.
  // Comparing the whole value also shows that no other flag was set.
  EXPECT_EQ(a.flags, 0x4u | 0x100u | 0x1000u);
  EXPECT_EQ(a.delay, 2000u);
  EXPECT_EQ(a.effect, 12);
  EXPECT_EQ(a.buildType, 3);  // by second-level paragraphs
  EXPECT_EQ(a.order, 2);

  // The stand-in reads the same back through both models.
  auto app2 = std::make_shared<pp::Application>();
  auto again = app2->Open(Utf8ToUtf16(path), false, false);
  auto back = com::Get(ShapeById(*again->FindSlide(256), 2003), u"AnimationSettings").ToObject();
  EXPECT_EQ(com::Get(back, u"EntryEffect").LongValue(), 0x0D01);
  EXPECT_EQ(com::Get(back, u"TextLevelEffect").LongValue(), 2);
  EXPECT_EQ(com::Get(com::Get(back, u"PlaySettings").ToObject(), u"PlayOnEntry").LongValue(), -1);
  // Both effects must be in the main sequence after reopening, one per animated shape, and not
  // doubled by being taken from the timing records and the old builds together.
  EXPECT_EQ(
      com::Get(com::Get(com::Get(again->FindSlide(256), u"TimeLine").ToObject(), u"MainSequence").ToObject(),
               u"Count")
          .LongValue(),
      2);
}

// Members are called by number through InvokeId, which hands back the result code, so each refusal
// can be checked for its exact code.
TEST(EditTiming, BadArgumentsAreRefused) {
  std::string dir = Dir("errors");
  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(Deck(dir)), false, false);
  auto slide = p->FindSlide(256);
  auto other = p->AddSlide(2, 12);
  // A valid shape, but on another slide: a sequence accepts only shapes of its own slide.
  auto foreign = other->AddShape(pp::kAutoShape, u"");
  auto main = com::Get(com::Get(slide, u"TimeLine").ToObject(), u"MainSequence").ToObject();
  auto shape = ShapeById(*slide, 2002);
  auto add = [&](Variant s, int32_t trigger) {
    return com::InvokeId(main, 2003, com::CallKind::Method,
                         {s, Variant::I4(1), Variant::I4(0), Variant::I4(trigger)});
  };
  EXPECT_EQ(add(Variant::Object(foreign), 1), com::E_INVALIDARG);
  EXPECT_EQ(add(Variant::Object(shape), 7), com::E_INVALIDARG);
  // Member 0 is the default one, here Item. The sequence holds one effect, so index 2 is the first
  // past the end.
  EXPECT_EQ(com::InvokeId(main, 0, com::CallKind::Method, {Variant::I4(2)}), com::DISP_E_BADINDEX);
  auto timing = com::Get(com::Call(main, u"Item", {Variant::I4(1)}).ToObject(), u"Timing").ToObject();
  EXPECT_EQ(com::InvokeId(timing, 2005, com::CallKind::PropertyPut, {Variant::R4(-1)}), com::E_INVALIDARG);
  EXPECT_EQ(com::InvokeId(timing, 2003, com::CallKind::PropertyPut, {Variant::R4(0)}), com::E_INVALIDARG);
  auto settings = com::Get(shape, u"AnimationSettings").ToObject();
  EXPECT_EQ(com::InvokeId(settings, 2008, com::CallKind::PropertyPut, {Variant::I4(3)}), com::E_INVALIDARG);
  EXPECT_EQ(com::InvokeId(settings, 2011, com::CallKind::PropertyPut, {Variant::I4(6)}), com::E_INVALIDARG);
  // The single effect is the deck's own build, so a refused AddEffect must not leave a half-made
  // effect behind.
  EXPECT_EQ(com::Get(main, u"Count").LongValue(), 1) << "nothing was added";
}

namespace {

// The model keeps seconds as floating point, so the products are rounded and not cut off: a value
// a hair under 350 must give 350 and not 349. An effect whose shape is gone gets shape id 0.
Read OfModel(const pp::TimingEffect& e) {
  return {e.trigger,
          e.presetClass,
          e.presetId,
          e.subType,
          e.shape.lock() ? e.shape.lock()->fileShapeId : 0,
          int32_t(std::lround(e.delay * 1000)),
          int32_t(std::lround(e.duration * 1000))};
}

}  // namespace

// Real decks, with and without timing records of their own: an effect
// added on the first slide that has a shape is saved, and the reader finds
// the slide's effects as the stand-in holds them, the old ones kept.
TEST(EditTimingCorpus, AnAddedEffectIsReadBackWithTheEffectsTheSlideHad) {
  FW_NEED_CORPUS();
  std::vector<std::string> decks = CorpusDecks();
  ASSERT_FALSE(decks.empty()) << "no decks in " << fw_test::CorpusFolder();
  std::string dir = Dir("corpus");
  // Decks can be skipped below for several reasons, so these counters are checked at the end to
  // show that each kind of case really occurred.
  int edited = 0, hadTiming = 0, retimed = 0, detailed = 0;
  for (const std::string& deck : decks) {
    SCOPED_TRACE(deck);
    std::string copy = dir + "/deck.ppt";
    fs::copy_file(deck, copy, fs::copy_options::overwrite_existing);
    // The copy takes over the permissions of the original, which may be read-only, and saving
    // needs to write it. The next deck overwrites the same copy.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    auto app = std::make_shared<pp::Application>();
    std::shared_ptr<pp::Presentation> p;
    try {
      p = app->Open(Utf8ToUtf16(copy), false, false);
    } catch (const com::ComError&) {
      continue;  // the reader refuses it
    }
    std::shared_ptr<pp::Slide> slide;
    std::shared_ptr<pp::Shape> target;
    for (const auto& s : p->Slides()) {
      for (const auto& sh : s->Shapes())
        if (sh->fileShapeId > 0) {
          // Only a shape that already has an id in the file will do, since effects on other shapes
          // are left out of the timing records.
          target = sh;
          break;
        }
      if (target) {
        slide = s;
        break;
      }
    }
    if (!slide) continue;
    if (slide->timing.fromFile) ++hadTiming;
    // Must run before the save, while the copy on disk still holds the deck's own effects.
    std::vector<Details> before = SlideDetails(copy, dir, uint32_t(slide->SlideId()));
    // An effect the file held, moved later and started after the previous.
    auto kept = std::find_if(slide->timing.main.begin(), slide->timing.main.end(),
                             [](const auto& e) { return e->fileRecord != nullptr; });
    if (kept != slide->timing.main.end()) {
      (*kept)->delay = (*kept)->fileDelay + 0.25;
      (*kept)->trigger = (*kept)->fileTrigger == 3 ? 1 : 3;
      // The fields were set directly and not through the automation properties, so the change has
      // to be marked by hand for the save. As an example, a file delay of 1 second with trigger 3
      // has become 1.25 seconds with trigger 1.
      slide->timing.changed = true;
      ++retimed;
    }
    auto main = com::Get(com::Get(slide, u"TimeLine").ToObject(), u"MainSequence").ToObject();
    auto added = com::Call(main, u"AddEffect",
                           {Variant::Object(target), Variant::I4(10), Variant::I4(0), Variant::I4(3)})
                     .ToObject();
    com::Put(com::Get(added, u"Timing").ToObject(), u"TriggerDelayTime", Variant::R4(0.5f));
    std::vector<Read> want;
    // Taken from the model after all edits, in the order the reader returns effects: main sequence
    // first, then interactive ones. Sequences whose trigger shape isn't in the file are not
    // written and so not expected.
    for (const auto& e : slide->timing.main) want.push_back(OfModel(*e));
    for (const auto& seq : slide->timing.interactive)
      if (auto t = seq.trigger.lock(); t && t->fileShapeId > 0)
        for (const auto& e : seq.effects) want.push_back(OfModel(*e));
    com::ErrorInfo error;
    if (p->Save(&error) != com::S_OK) {
      // A failed save is accepted only for a deck reported as damaged; any other error fails the
      // test.
      EXPECT_NE(error.description.find(u"damaged"), std::u16string::npos) << Utf16ToUtf8(error.description);
      continue;
    }
    ++edited;
    ::Presentation doc;
    ASSERT_TRUE(doc.Import(std::make_unique<Storage>(Utf8ToUtf16(copy)), Utf8ToUtf16(dir)));
    std::vector<Read> got;
    // Filled in step with got, so an effect has the same index in both lists. With three effects
    // in the main sequence the added one is at index 2, and interactive effects follow it.
    std::vector<Details> after;
    for (::Slide* s : doc.slides.Items<::Slide>())
      if (s && s->GetId() == slide->SlideId())
        for (const auto& e : s->GetEffects()) {
          got.push_back(Of(*e));
          after.push_back(DetailsOf(*e));
        }
    EXPECT_EQ(got, want);
    // Every effect the slide had keeps what the model does not hold.
    if (after.size() == before.size() + 1) {
      // The added effect is the main sequence's last.
      after.erase(after.begin() + ptrdiff_t(slide->timing.main.size() - 1));
      // Sorting both lists makes the comparison independent of order: each effect's details must
      // survive, wherever the effect now stands.
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before);
      // A default Details is all zero, false and empty. Only slides with something beyond that
      // count, because comparing empty details would prove little.
      if (std::any_of(before.begin(), before.end(), [](const Details& d) { return d != Details{}; }))
        ++detailed;
    }
  }
  EXPECT_GT(edited, 60);
  EXPECT_GT(hadTiming, 0);
  EXPECT_GT(retimed, 0);
  EXPECT_GT(detailed, 0);
}

// ---- through the converter

namespace {

// A file that can't be opened gives an empty string and no error, so a missing result shows up
// later as a count of zero.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The first slide's frames as the converter writes them for the deck.
size_t ConvertedFrames(const fs::path& deck, const fs::path& out) {
  // The converter runs as a separate program from the build tree, so the saved deck passes through
  // the whole conversion and not just the reader linked into this test.
  const fs::path converter = fs::path(FW_TEST_TREE) / "pptconversion/qvconvert";
  EXPECT_TRUE(fs::exists(converter)) << converter;
  platform::process::RunResult run =
      platform::process::Run({converter.string(), deck.string(), out.string()}, {}, 180000);
  EXPECT_TRUE(run.Succeeded()) << run.output << run.errors << run.error;
  // The space after the name keeps longer element names that begin the same way out of the count.
  return Count(FileText(out / "slide_1.xml"), "<frame ");
}

}  // namespace

TEST(EditTimingConversion, EffectsWrittenHereAreAnimatedByTheConverter) {
  const fs::path dir = Dir("convert");
  const fs::path deck = dir / "sample.ppt";
  fs::copy_file(fs::path(FW_SOURCE_DIR) / "samples/sample.ppt", deck);
  fs::permissions(deck, fs::perms::owner_read | fs::perms::owner_write);
  // The unedited deck gives the baseline. Requiring at least one frame keeps a failed conversion,
  // which counts as 0, from making the later comparison pass too easily.
  const size_t before = ConvertedFrames(deck, dir / "before");
  ASSERT_GE(before, 1u);

  auto app = std::make_shared<pp::Application>();
  auto p = app->Open(Utf8ToUtf16(deck.string()), false, false);
  auto slide = p->Slides()[0];
  auto main = com::Get(com::Get(slide, u"TimeLine").ToObject(), u"MainSequence").ToObject();
  const long had = com::Get(main, u"Count").LongValue();
  // Two shapes with text appear on clicks, one after the other.
  long added = 0;
  for (const auto& shape : slide->Shapes()) {
    // Shapes without text are passed over, and so is everything after the second effect, which
    // keeps the number of added clicks at exactly two.
    if (shape->text.empty() || added == 2) continue;
    com::Call(main, u"AddEffect", {Variant::Object(shape), Variant::I4(10), Variant::I4(0), Variant::I4(1)});
    ++added;
  }
  ASSERT_EQ(added, 2) << "the sample's first slide has two texts";
  com::ErrorInfo error;
  ASSERT_EQ(p->Save(&error), com::S_OK) << Utf16ToUtf8(error.description);
  // The document is closed before the converter, a separate process, opens the same file.
  app->Close(p.get());

  const size_t after = ConvertedFrames(deck, dir / "after");
  EXPECT_GT(after, before) << "the clicks of the effects become steps of the slide movie";
  // Both reports are searched as one text for the line that would say no slide is animated.
  const std::string stats = FileText(dir / "after/Statistics.xml") + FileText(dir / "after/convertLog.html");
  EXPECT_EQ(Count(stats, "slides with Animations = 0"), 0u) << "the slide counts as animated";
  EXPECT_EQ(had, 0) << "the sample's first slide had no effects of its own";

  // LibreOffice reads the effects with their preset and trigger.
  FW_NEED_TOOL(fw_test::Installed("soffice"), "needs LibreOffice");
  // LibreOffice is needed only from here on, so the converter's checks above have already run
  // where it isn't installed. The flat format is plain XML and can be searched as text.
  const fs::path fodp = fw_test::OfficeConvert({deck}, "fodp", dir / "office").front();
  ASSERT_FALSE(fodp.empty()) << "LibreOffice opens the saved deck";
  const std::string xml = FileText(fodp);
  // The slide had no effects of its own, so two of each are exactly the two added: preset 10 of
  // class 1 is LibreOffice's fade-in entrance, and trigger 1 its on-click node.
  EXPECT_EQ(Count(xml, "presentation:preset-id=\"ooo-entrance-fade-in\""), 2u);
  EXPECT_EQ(Count(xml, "presentation:node-type=\"on-click\""), 2u);
}
