// Smart objects, the author's selection, slide timing and the late-bound
// helpers, over presentations built in the stand-in and over small objects
// of the tests' own where the stand-in has no such member.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/imaging/Codecs.h"
#include "powerpoint/PowerPoint.h"
#include "platform/ui/Window.h"
#include "shared/Settings.h"
#include "shared/PPTController.h"
#include "shared/CmdBarDispatch.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"
#include "shared/SmartObjects.h"
#include "shared/TOCItem.h"
#include "shared/TextConversion.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;
namespace fs = std::filesystem;
using com::Variant;

namespace {

// An object whose members a test gives.
class Fake : public com::DispatchObject {
public:
  explicit Fake(std::u16string cls = u"Fake") : DispatchObject(std::move(cls)) {}
  // Registers one handler under both an identifier and a name, so a helper that goes by number and
  // one that looks the name up reach the same member. Returning the object itself lets a test
  // chain several members in one statement.
  Fake& On(com::DISPID id, const std::u16string& name, Handler h) {
    AddMember(id, name, std::move(h));
    return *this;
  }
  // A member that gives a fixed value.
  Fake& Value(com::DISPID id, Variant v) {
    // The lambda keeps its own copy of the value and looks at neither call kind nor arguments, so
    // a get and a method call are answered alike. The name is made from the identifier, 2010
    // giving "m2010", which keeps the members of one object distinct.
    return On(id, u"m" + Utf8ToWide(std::to_string(id)), [v](com::CallKind, com::Args&) { return v; });
  }
};

// Sets class and movie but no tags, so a shape fresh from here reads back the default of a field
// kept in tags. The shape is returned for the tests that tag it or compare it later.
std::shared_ptr<pp::Shape> AddFlash(const std::shared_ptr<pp::Slide>& slide, const char16_t* cls,
                                    const char16_t* movie) {
  auto shape = slide->AddShape(pp::kOleControl, u"");
  shape->oleClass = cls;
  shape->movie = movie;
  return shape;
}

TEST(SmartObjectNames, UrlParametersAndControlClasses) {
  struct Row {
    // start is the offset of the "?" or "&" before the name, and end lies just past the "=". In
    // the first row "movie.swf" fills offsets 0 to 8, so "?testdata=" begins at 9 and, being ten
    // characters long, ends at 19. The name must directly follow the separator, be followed by "="
    // and match in case. In the fifth row the "&" match at 9 loses to the "?" match at 23.
    const char16_t* url;
    bool has;
    long start, end;
  } rows[] = {
      {u"movie.swf?testdata=1", true, 9, 19},
      {u"movie.swf?xtestdata=1", false, -1, -1},
      {u"movie.swf?testdata", false, -1, -1},
      {u"movie.swf?a=1&testdata=x", true, 13, 23},
      {u"m.swf?a=1&testdata=2&z=?testdata=3", true, 23, 33},  // "?" is looked for first
      {u"movie.swf?TESTDATA=1", false, -1, -1},
      {u"", false, -1, -1},
  };
  for (const Row& r : rows) {
    // Starting from 7 shows that a miss writes -1 into both outputs instead of leaving them as
    // they were.
    long start = 7, end = 7;
    EXPECT_EQ(HasUrlParam(r.url, u"testdata", &start, &end), r.has) << WideToUtf8(r.url);
    EXPECT_EQ(start, r.start) << WideToUtf8(r.url);
    EXPECT_EQ(end, r.end) << WideToUtf8(r.url);
  }
  EXPECT_TRUE(HasUrlParam(u"a?testdata=1", u"testdata"));  // outputs may be left out
  EXPECT_EQ(MakeUrlParamPrefix(u"x", true), u"?x=");
  EXPECT_EQ(MakeUrlParamPrefix(u"x", false), u"&x=");

  // Class names are compared as a whole and without regard to case: "qvswfview" passes, while
  // "QvSwfView2" in the next list fails for its extra character.
  for (const char16_t* name : {u"FlashControl", u"qvswfview", u"QVFLASHCONTROL", u"ZRFlashControl",
                               u"zrflashwrapper", u"TessarineFlashWrapper"})
    EXPECT_TRUE(IsFlashControlClass(name)) << WideToUtf8(name);
  for (const char16_t* name : {u"", u"QvSwfView2", u"ShockwaveFlash", u"Unknown"})
    EXPECT_FALSE(IsFlashControlClass(name)) << WideToUtf8(name);
  // A null shape is answered with "Unknown", which the list above shows is not a Flash class, so a
  // caller can pass the answer on without testing for null first.
  EXPECT_EQ(GetOleObjectClassName(nullptr), u"Unknown");
  EXPECT_EQ(GetSmartObjectParamName(9), u"_QVSOPID");
  // The number is the field kind that GetSmartObjectField and WriteShapeField also take. A kind
  // that has no tag gives an empty name, which a later test relies on when it writes kind 13.
  EXPECT_EQ(GetSmartObjectParamName(2), u"_QVSLREQ_");
  EXPECT_EQ(GetSmartObjectParamName(13), u"");
}

class SmartTest : public ::testing::Test {
protected:
  void SetUp() override {
    p_ = app_->Add(true);
    for (int i = 1; i <= 3; ++i) p_->AddSlide(i, 1);  // ids 256..258
    // The cached order is cleared through a free function that takes no controller, so it outlives
    // a test's presentation. Without this call a test could be handed the slide order of the one
    // before it.
    ClearSlideOrderCache();
  }
  // Takes the slide number as the controller counts it, from 1, and turns it into an offset from
  // 0, so S(3) reads element 2. There is no range check, so the slide must exist.
  std::shared_ptr<pp::Slide> S(int i) { return p_->Slides()[size_t(i - 1)]; }
  std::shared_ptr<pp::Application> app_ = std::make_shared<pp::Application>();
  std::shared_ptr<pp::Presentation> p_;
  // Must stay declared after app_, since members are initialized in order of declaration and this
  // one is built from app_.
  PPTController c_{app_};
};

TEST_F(SmartTest, SmartObjectsAreNumberedInShapeOrderAndReadWithDefaults) {
  auto s3 = S(3);
  // The leading picture makes shape positions differ from smart object positions: the first smart
  // object is shape 2 on the slide, yet has index 0 among the smart objects.
  s3->AddShape(pp::kPicture, u"");
  auto first = AddFlash(s3, u"QvSwfView", u"q.swf?testdata=a");
  AddFlash(s3, u"QvSwfView", u"plain.swf?x=1");  // a Flash movie, no smart object
  AddFlash(s3, u"Other.Control", u"q.swf?testdata=b");
  s3->AddShape(pp::kAutoShape, u"");
  auto second = AddFlash(s3, u"qvswfview", u"q.swf?a=1&testdata=c");

  // A smart object needs both an accepted control class and the "testdata" parameter in its movie.
  // Of the six shapes, three have the class, and one of those has a movie without the parameter,
  // which leaves two.
  EXPECT_EQ(c_.CountSmartObjects(3), 2);
  EXPECT_EQ(c_.CountFlashShapes(3), 3);
  EXPECT_EQ(c_.CountSmartObjects(1), 0);
  EXPECT_EQ(c_.CountSmartObjects(9), 0) << "no such slide";
  EXPECT_TRUE(SlideHasSmartObjects(c_, 3));
  // The slide number counts from 1 but the smart object index from 0. An index past the last smart
  // object gives null.
  EXPECT_EQ(c_.GetSmartObjectShape(3, 0), first);
  EXPECT_EQ(c_.GetSmartObjectShape(3, 1), second);
  EXPECT_EQ(c_.GetSmartObjectShape(3, 2), nullptr);
  // Here the second number is a position among all the slide's shapes, counted from 1. Position 2
  // is the first smart object, position 3 the plain Flash movie, and 99 is past the end and gives
  // false.
  EXPECT_TRUE(c_.IsSmartObjectShapeAt(3, 2));
  EXPECT_FALSE(c_.IsSmartObjectShapeAt(3, 3));
  EXPECT_FALSE(c_.IsSmartObjectShapeAt(3, 99));
  EXPECT_EQ(c_.GetShapeMovieUrl(second), u"q.swf?a=1&testdata=c");
  EXPECT_EQ(GetFlashMovieUrl(S(3)->Shapes()[0]), u"") << "a picture has no movie";

  // Defaults for shapes without tags. Kind 0 builds an identifier from the slide number and the
  // zero-based index, three digits each, so the second smart object on slide 3 reads "so003_001".
  // Kinds 13 and -1 show that a kind outside the known ones reads as empty text.
  struct Row {
    int kind;
    const char16_t* first;
    const char16_t* second;
  } rows[] = {{0, u"so003_000", u"so003_001"},
              {1, u"unknown", u"unknown"},
              {2, u"true", u"true"},
              {3, u"true", u"true"},
              {4, u"", u""},
              {9, u"-1", u"-1"},
              {10, u"-1", u"-1"},
              {11, u"", u""},
              {12, u"0", u"0"},
              {13, u"", u""},
              {-1, u"", u""}};
  for (const Row& r : rows) {
    EXPECT_EQ(c_.GetSmartObjectField(3, 0, r.kind), r.first) << r.kind;
    EXPECT_EQ(c_.GetSmartObjectField(3, 1, r.kind), r.second) << r.kind;
  }
  // Kind 1 defaults to "unknown" for a smart object that exists, so empty text here tells a
  // missing object from an untagged one.
  EXPECT_EQ(c_.GetSmartObjectField(3, 2, 1), u"") << "no third smart object";
  EXPECT_EQ(c_.GetSmartObjectField(1, 0, 0), u"");

  // A tag takes precedence over the default, including the identifier that is otherwise built from
  // the position. Such an identifier therefore no longer changes with the slide or shape order.
  second->GetTags().Set(u"_QVSOUID_", u"quiz7");
  second->GetTags().Set(u"_QVSOTYPE_", u"survey");
  EXPECT_EQ(c_.GetSmartObjectField(3, 1, 0), u"quiz7");
  EXPECT_EQ(c_.GetSmartObjectField(3, 1, 1), u"survey");
  EXPECT_EQ(c_.GetShapeSmartObjectField(second, 1), u"survey");

  // A required flag lives on the slide: every smart object there sees it.
  c_.WriteShapeField(first, 2, u"false");
  EXPECT_EQ(c_.GetSmartObjectField(3, 1, 2), u"false");
  EXPECT_EQ(s3->GetTags().Get(u"_QVSLREQ_"), u"false");
  c_.SetSmartObjectField(3, 1, 5, u"80");
  EXPECT_EQ(second->GetTags().Get(u"_QVSOM_"), u"80");
  c_.SetSmartObjectField(3, 1, 13, u"x");  // no tag for this kind
  // The three are the identifier, the type and the value just written with kind 5. The required
  // flag is not among them because it went to the slide, and kind 13 added nothing.
  EXPECT_EQ(second->GetTags().Count(), 3u);
  // The number is stored as text and comes back as the text "4", like the other fields.
  c_.WriteShapeFieldNumber(first, 12, 4);
  EXPECT_EQ(c_.GetSmartObjectField(3, 0, 12), u"4");
}

TEST_F(SmartTest, PassAndFailSlidesAreCoursePositionsStoredAsSlideIds) {
  // Course order 3, 1, 2: one topic whose positions name the slides.
  c_.SetPresentationTag(1, u"1");
  c_.SetCustomProperty(MakeTopicNameTag(1), u"0-Only");
  // The middle number is the position and the last one the slide id, so slide 3 with id 258 comes
  // first, slide 1 with id 256 second and slide 2 with id 257 third.
  S(3)->GetTags().Set(u"_QVSLTOPIC_", u"1-1-258");
  S(1)->GetTags().Set(u"_QVSLTOPIC_", u"1-2-256");
  S(2)->GetTags().Set(u"_QVSLTOPIC_", u"1-3-257");
  // The conversions below depend on this order, so the test stops here if it is not met. The order
  // differs from the slide numbers on purpose: were they equal, mixing up a position and a slide
  // number would go unnoticed.
  ASSERT_EQ(GetSlideOrder(c_, true), (std::vector<long>{3, 1, 2}));
  auto shape = AddFlash(S(2), u"QvSwfView", u"q.swf?testdata=1");

  // Writing turns a course position into a slide id, and reading turns it back: position 2 is
  // slide 1, stored as 256, and read again as "2". A stored id keeps pointing at the same slide
  // when the order changes, which a stored position would not.
  c_.WriteShapeField(shape, 9, u"2");
  EXPECT_EQ(shape->GetTags().Get(u"_QVSOPID"), u"256") << "position 2 is slide 1";
  EXPECT_EQ(c_.GetSmartObjectField(2, 0, 9), u"2");
  c_.WriteShapeField(shape, 10, u"4");
  EXPECT_EQ(shape->GetTags().Get(u"_QVSOFID"), u"-1") << "beyond the course order";
  // Empty text is not a position and is stored as -1, the same value that a position past the
  // third and last slide gets.
  c_.WriteShapeField(shape, 10, u"");
  EXPECT_EQ(shape->GetTags().Get(u"_QVSOFID"), u"-1");
  shape->GetTags().Set(u"_QVSOFID", u"999");  // a slide that was deleted
  // No slide here has id 999, so reading finds no position for it and answers -1 without failing.
  EXPECT_EQ(c_.GetSmartObjectField(2, 0, 10), u"-1");
}

TEST_F(SmartTest, OnDemandFoldersAreCopiedOncePerIdAndOnlyInsideTheAssetsFolders) {
  const fs::path root = fs::path(FW_TEST_BINARY_DIR) / "ondemand";
  // What an earlier run left behind has to go first, because the test ends by counting the files
  // under the target.
  fs::remove_all(root);
  const fs::path source = root / "src", target = root / "out";
  for (const char* id : {"abc", "x", "y"}) {
    fs::create_directories(source / "odassets" / id / "sub");
    std::ofstream(source / "odassets" / id / "sub" / "page.html") << id;
  }
  fs::create_directories(root / "secret");
  std::ofstream(root / "secret" / "key.txt") << "no";
  // The id "link" has no separator in it, but the folder it names resolves to one outside
  // "odassets". It is there to show that the resolved location matters as well as the spelling of
  // the id.
  fs::create_directory_symlink(root / "secret", source / "odassets" / "link");

  // Slides 1 and 2 share "abc" (a second smart object's id counts not).
  const char16_t* ids[] = {u"abc", u"abc", u"../../secret"};
  for (int i = 0; i < 3; ++i)
    AddFlash(S(i + 1), u"QvSwfView", u"v.swf?testdata=1")->GetTags().Set(u"_QVSOODID_", ids[i]);
  AddFlash(S(1), u"QvSwfView", u"v.swf?testdata=2")->GetTags().Set(u"_QVSOODID_", u"x");
  for (const char16_t* id : {u"link", u"/tmp", u"..", u"a\\..\\..", u"c:evil"}) {
    // Each id gets a slide of its own, because just the first smart object of a slide is counted.
    // Put together on one slide, the later ids would not be tried at all.
    auto s = p_->AddSlide(99, 1);
    AddFlash(s, u"QvSwfView", u"v.swf?testdata=1")->GetTags().Set(u"_QVSOODID_", id);
  }
  auto counts = CountOnDemandIds(c_);
  EXPECT_EQ(counts[u"abc"], 2);
  // Id "x" sits on slide 1 behind "abc" and so has no entry. Asking with count avoids operator[],
  // which would itself insert one.
  EXPECT_EQ(counts.count(u"x"), 0u);

  // The target folder comes first and the source second. The result is the number of folders
  // copied: "abc" counts once although two slides use it, and the other ids on first smart objects
  // are passed over without ending the copy.
  EXPECT_EQ(c_.CopyOnDemandAssets(Utf8ToWide(target.string()), Utf8ToWide(source.string())), 1);
  EXPECT_TRUE(fs::is_regular_file(target / "odassets" / "abc" / "sub" / "page.html"));
  EXPECT_FALSE(fs::exists(target / "odassets" / "x"));
  EXPECT_FALSE(fs::exists(target / "odassets" / "link"));
  EXPECT_FALSE(fs::exists(target / "secret"));
  EXPECT_FALSE(fs::exists(root / "secret" / "odassets"));
  // Counting the files in the whole target also finds a stray copy at a place that the checks
  // above do not name.
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(target)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);

  // Blanks, hyphens and letters outside ASCII are allowed. Refused are empty text, the two dot
  // names, both kinds of slash, a colon and a line break, each of which could make the id
  // something other than one plain folder name.
  for (const char16_t* id : {u"abc", u"so-1 copy", u"ümlaut"}) EXPECT_TRUE(IsBareOnDemandId(id));
  for (const char16_t* id : {u"", u".", u"..", u"a/b", u"a\\b", u"c:", u"a\nb"})
    EXPECT_FALSE(IsBareOnDemandId(id));
}

TEST_F(SmartTest, TheCurrentSlideFollowsTheSelectionAndAControlPlacedThereBecomesASmartObject) {
  EXPECT_EQ(c_.GetCurrentSlideIndex(), -1) << "nothing shown yet";
  app_->currentSlide = 2;
  EXPECT_EQ(c_.GetCurrentSlideIndex(), 2) << "the slide the view shows";
  // With 0 the view shows no slide, so the 3 expected below can come from nothing but the selected
  // shape.
  app_->currentSlide = 0;
  auto shape = S(3)->AddShape(pp::kAutoShape, u"");
  c_.SelectShape(shape);
  EXPECT_EQ(c_.GetFirstSelectedShape(), shape);
  EXPECT_EQ(c_.GetCurrentSlideIndex(), 3) << "the selected shape's slide";
  // The selection must be emptied before the control is placed, since the selected shape on slide
  // 3 would otherwise still take part in deciding which slide is current.
  app_->selectedShapes.clear();
  app_->currentSlide = 2;

  auto placed = c_.AddOLEObjectToCurrentSlide(0, 0, 720, 540, u"QvSwfView");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(S(2)->Shapes().size(), 1u);
  EXPECT_TRUE(c_.IsFlashControlShape(placed));
  EXPECT_FALSE(c_.IsSmartObjectShape(placed)) << "no movie yet";
  // Two steps lead from the shape to its control: member 2003 of the shape gives an object, and
  // member 2004 of that object gives the control the wrapper drives.
  FlashWrapper flash(com::GetId(com::GetId(placed, 2003).ToObject(), 2004).ToObject());
  EXPECT_TRUE(flash.SetMovie(u"quiz.swf?testdata=q.xml"));
  EXPECT_EQ(flash.GetMovie(), u"quiz.swf?testdata=q.xml");
  // Nothing was registered in between: whether a shape is a smart object is worked out from its
  // present movie URL, so setting the movie through the wrapper is enough.
  EXPECT_TRUE(c_.IsSmartObjectShape(placed));
  EXPECT_EQ(c_.GetSmartObjectField(2, 0, 0), u"so002_000");
  EXPECT_FALSE(flash.SetScaleMode(2)) << "the stand-in's control has no such member";

  // An application without a presentation gives null from both calls and no exception, so callers
  // have to test the result.
  PPTController none(std::make_shared<pp::Application>());
  EXPECT_EQ(none.GetCurrentSlide(), nullptr);
  EXPECT_EQ(none.AddOLEObjectToCurrentSlide(0, 0, 1, 1, u"QvSwfView"), nullptr);
}

TEST_F(SmartTest, SlideTimingTags) {
  // The tag counts as on when the number at its start is above zero: "12s" reads as 12 and is on,
  // "x" has no number and is off, and "-3" is off. Without a tag the caller's default decides.
  struct Row {
    const char16_t* tag;  // null: no tag
    bool autoAdvance;
  } rows[] = {{nullptr, true}, {u"0", false}, {u"1", true}, {u"x", false}, {u"12s", true}, {u"-3", false}};
  for (const Row& r : rows) {
    if (r.tag)
      S(1)->GetTags().Set(u"_QVSLAUTO_", r.tag);
    else
      S(1)->GetTags().Remove(u"_QVSLAUTO_");
    EXPECT_EQ(c_.GetSlideAutoAdvance(1, true), r.autoAdvance) << (r.tag ? WideToUtf8(r.tag) : "none");
  }
  EXPECT_FALSE(c_.GetSlideAutoAdvance(2, false)) << "the default";

  S(2)->advanceTime = 0.5;
  // The two getters differ for short times. The transition time is given as the slide has it, 0.5,
  // while the advance time replaces a value below one second with the caller's default, here 10.
  EXPECT_FLOAT_EQ(c_.GetSlideTransitionTime(2), 0.5f);
  EXPECT_FLOAT_EQ(c_.GetSlideAdvanceTime(2, 10), 10) << "below a second: the default";
  S(2)->advanceTime = 3;
  EXPECT_FLOAT_EQ(c_.GetSlideAdvanceTime(2, 10), 3);
  EXPECT_TRUE(c_.SetSlideAutoAdvance(2, false));
  EXPECT_EQ(S(2)->GetTags().Get(u"_QVSLAUTO_"), u"0");
  // The slide had an advance time of 3 just before, so the 0 comes from switching automatic
  // advance off.
  EXPECT_FLOAT_EQ(c_.GetSlideTransitionTime(2), 0) << "not advancing by itself";
  EXPECT_TRUE(c_.SetSlideAdvanceTime(2, 7.25f));
  // The time is stored as text with six decimals. 7.25 has an exact binary form, so it survives
  // the way through text unchanged.
  EXPECT_EQ(S(2)->GetTags().Get(u"_QVSLAUTOTR_"), u"7.250000");
  EXPECT_FLOAT_EQ(c_.GetSlideAdvanceTime(2, 10), 7.25f);

  EXPECT_FALSE(c_.SlideHasNarration(3));
  c_.SetSlideTagByName(3, u"_QVSLNARR_", u"n.wav");
  EXPECT_TRUE(c_.SlideHasNarration(3));
  // Writing a tag to a slide that does not exist, or to a null object, throws, whereas the
  // counting calls in the tests above answer 0 for a missing slide.
  EXPECT_THROW(c_.SetSlideTagByName(9, u"a", u"b"), com::ComError);
  EXPECT_THROW(c_.SetObjectTagByName(nullptr, u"a", u"b"), com::ComError);
}

TEST(ControllerMedia, AutoPlayMediaByEffectOrByOldAnimationSettings) {
  auto app = std::make_shared<pp::Application>();
  PPTController c(app);  // version 11
  // Builds the chain the controller has to walk: the shape gives its slide through member 1, then
  // come timeline 2031, sequence 2003, the effect found for the shape, and the effect's type 2010.
  // The sound name hangs off the shape itself, through 2015 and then 2004.
  auto make = [](const char16_t* soundName, int32_t effectType) {
    auto effect = std::make_shared<Fake>();
    effect->Value(2010, Variant::I4(effectType));
    auto sequence = std::make_shared<Fake>();
    sequence->On(2005, u"FindFirstAnimationFor", [effect](com::CallKind, com::Args& a) {
      // The effect is handed out only for a call with exactly one argument, so a lookup made with
      // another number of arguments finds nothing.
      return Variant::Object(a.size() == 1 ? effect : nullptr);
    });
    auto timeline = std::make_shared<Fake>();
    timeline->Value(2003, Variant::Object(sequence));
    auto slide = std::make_shared<Fake>();
    slide->Value(2031, Variant::Object(timeline));
    auto sound = std::make_shared<Fake>();
    sound->Value(2004, Variant::Text(soundName));
    auto shape = std::make_shared<Fake>();
    shape->Value(2015, Variant::Object(sound)).Value(1, Variant::Object(slide));
    return shape;
  };
  EXPECT_TRUE(c.IsAutoPlayMedia(make(u"clip.wav", 83)));
  EXPECT_FALSE(c.IsAutoPlayMedia(make(u"clip.wav", 1)));
  EXPECT_FALSE(c.IsAutoPlayMedia(make(u"", 83))) << "no sound";
  // An object that lacks the members altogether gives false, not an exception, so shapes of any
  // sort can be asked.
  EXPECT_FALSE(c.IsAutoPlayMedia(std::make_shared<Fake>())) << "members missing";

  // Version 9.0 selects the older route, which reads animation settings on the shape instead of a
  // timeline. The shapes built below have no timeline members, so a true answer cannot come from
  // the newer route.
  app->SetVersion(u"9.0");
  PPTController old(app);
  auto oldShape = [](int32_t type, double advanceTime, int32_t pauseFlag) {
    auto play = std::make_shared<Fake>();
    play->Value(2005, Variant::I4(0)).Value(2008, Variant::I4(pauseFlag)).Value(2004, Variant::I4(-1));
    auto anim = std::make_shared<Fake>();
    anim->Value(2013, Variant::I4(-1))
        .Value(2008, Variant::I4(2))
        .Value(2009, Variant::R4(float(advanceTime)));
    anim->Value(2010, Variant::Object(play));
    auto shape = std::make_shared<Fake>();
    shape->Value(124, Variant::I4(type)).Value(2006, Variant::Object(anim));
    return shape;
  };
  // This is the one accepted combination, and each line after it changes a single value: the shape
  // type, an advance time above zero, or the pause flag.
  EXPECT_TRUE(old.IsAutoPlayMedia(oldShape(16, 0, 0)));
  EXPECT_FALSE(old.IsAutoPlayMedia(oldShape(13, 0, 0)));
  EXPECT_FALSE(old.IsAutoPlayMedia(oldShape(16, 1.5, 0)));
  EXPECT_FALSE(old.IsAutoPlayMedia(oldShape(16, 0, -1)));

  // A scan's table answers first; without it the slide's shapes are asked.
  auto p = app->Add(true);
  p->AddSlide(1, 1)->AddShape(pp::kMedia, u"");
  EXPECT_FALSE(old.SlideHasAutoPlayMedia(1));
  // The table is indexed by slide number, so entry 1 answers for slide 1 and entry 0 belongs to no
  // slide. Slide 7 lies past its end and gives false.
  old.SetAutoPlayTable({0, 1});
  EXPECT_TRUE(old.SlideHasAutoPlayMedia(1));
  EXPECT_FALSE(old.SlideHasAutoPlayMedia(7));
}

TEST(ControllerPictures, ThumbnailSizeKeepsTheSlideShapeAndNamesTheFilter) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "thumbs";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The larger size that fits both limits wins, with the proportions kept: 720 by 540 in 200 by
  // 200 is scaled by 200/720, giving 200 by 150, and 720 by 720 in 100 by 80 is held by the
  // height, giving 80 by 80. A slide height of 0 gives no proportion, and the result is then 4 to
  // 3.
  struct Row {
    double w, h;
    long maxW, maxH, wantW, wantH;
  } rows[] = {{720, 540, 200, 200, 200, 150},
              {540, 720, 200, 200, 150, 200},
              {720, 720, 100, 80, 80, 80},
              {960, 540, 320, 320, 320, 180},
              {720, 0, 200, 200, 200, 150}};
  for (const Row& r : rows) {
    com::Args seen;
    auto slide = std::make_shared<Fake>();
    // The handler keeps the arguments for the checks below and writes a real file at the path it
    // is given, because the export reports success by the file being there.
    slide->On(2025, u"Export", [&seen](com::CallKind, com::Args& a) {
      seen = a;
      std::ofstream(WideToUtf8(a.at(0).TextValue())) << "picture";
      return Variant();
    });
    auto slides = std::make_shared<Fake>();
    slides->On(0, u"Item", [slide](com::CallKind, com::Args&) { return Variant::Object(slide); });
    auto setup = std::make_shared<Fake>();
    setup->Value(2005, Variant::R4(float(r.w))).Value(2004, Variant::R4(float(r.h)));
    auto presentation = std::make_shared<Fake>();
    presentation->Value(2011, Variant::Object(slides)).Value(2012, Variant::Object(setup));
    PPTController c(std::make_shared<pp::Application>());
    c.SetPresentation(presentation);
    const std::string file = (dir / "thumb.jpg").string();
    // All rows use one file name, so the picture of the previous row must go before it can pass
    // for this row's.
    fs::remove(file);
    EXPECT_TRUE(c.ExportSlideThumbnail(Utf8ToWide(file), 1, r.maxW, r.maxH));
    // The arguments are path, filter name, width and height. The filter name is the file's
    // extension without its dot.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].TextValue(), u"jpg");
    EXPECT_EQ(seen[2].ToLong(), r.wantW) << r.w << "x" << r.h;
    EXPECT_EQ(seen[3].ToLong(), r.wantH) << r.w << "x" << r.h;
  }
  // The stand-in makes no slide pictures: no file, false.
  auto app = std::make_shared<pp::Application>();
  app->Add(true)->AddSlide(1, 1);
  EXPECT_FALSE(PPTController(app).ExportSlideThumbnail(Utf8ToWide((dir / "none.png").string()), 1, 10, 10));
}

TEST(PptDispatch, InvokeWithFormatPassesTheArgumentsItsFormatNames) {
  com::Args seen;
  auto object = std::make_shared<Fake>();
  object->On(7, u"Take", [&seen](com::CallKind, com::Args& a) {
    seen = a;
    // Plays a callee that writes to its last argument. This matters in the second call below,
    // where that argument was passed by reference.
    if (!a.empty() && a.back().Type() == com::VarType::I4) a.back() = Variant::I4(99);  // by reference
    return Variant::Text(u"done");
  });
  Variant r;
  // The 5 has no letter before the "x", so it is never read and the member sees one argument.
  EXPECT_EQ(InvokeWithFormat(object, com::CallKind::Method, &r, nullptr, nullptr, u"Take", "sx", u"one", 5),
            0);
  ASSERT_EQ(seen.size(), 1u) << "the x ends the format";
  EXPECT_EQ(seen[0].TextValue(), u"one");
  EXPECT_EQ(r.TextValue(), u"done");

  Variant ref = Variant::I4(1);
  // Seven format characters make six arguments, since "&" joins the letter after it and takes a
  // pointer to a Variant. The letters give, in order, a boolean, a 16-bit and a 32-bit integer, a
  // float and a double. The name "take" finds "Take", so case does not matter, and a null result
  // pointer just drops the returned text.
  EXPECT_EQ(InvokeWithFormat(object, com::CallKind::Method, nullptr, nullptr, nullptr, u"take", "biIrR&I", 7,
                             0x12345, -4, 1.5, 2.25, &ref),
            0);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], Variant::Bool(true));
  EXPECT_EQ(seen[1], Variant::I2(0x2345)) << "the low 16 bits";
  EXPECT_EQ(seen[2], Variant::I4(-4));
  EXPECT_EQ(seen[3], Variant::R4(1.5f));
  EXPECT_EQ(seen[4], Variant::R8(2.25));
  EXPECT_EQ(ref, Variant::I4(99)) << "the by-reference value comes back";

  // A property put needs a value to set, and the empty format supplies none. The member itself
  // exists, so the error is about the arguments and not the name.
  EXPECT_EQ(InvokeWithFormat(object, com::CallKind::PropertyPut, nullptr, nullptr, nullptr, u"Take", ""),
            com::E_INVALIDARG);
  EXPECT_EQ(InvokeWithFormat(object, com::CallKind::Method, nullptr, nullptr, nullptr, u"Nothing", ""),
            com::DISP_E_UNKNOWNNAME);
  EXPECT_EQ(InvokeWithFormat(nullptr, com::CallKind::Method, nullptr, nullptr, nullptr, u"Take", ""),
            com::E_INVALIDARG);
  EXPECT_EQ(FlashWrapper(object).GetMovie(), u"") << "no Movie member";
}

}  // namespace

namespace {

TEST(SmartObjectPictures, CaptureWritesABmpOfTheClientSizeAndHandOverNamesIt) {
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "capture";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The setting written at the end of the test goes into this scratch home. The variable holds for
  // the whole process, so it is unset again before the test ends.
  setenv("FENWRIGHT_HOME", (dir / "home").c_str(), 1);
  platform::ui::Window window;
  window.SetWindowRect({10, 10, 10 + 40, 10 + 30});
  const platform::ui::Rect client = window.ClientRect();
  ASSERT_FALSE(client.IsEmpty());
  const std::u16string path = Utf8ToWide((dir / "shot.bmp").string());
  // A null window, an empty path and a folder that does not exist each give false. The last case
  // also shows that missing folders are not created for the caller.
  EXPECT_FALSE(CaptureWindowToBmp(nullptr, path));
  EXPECT_FALSE(CaptureWindowToBmp(&window, u""));
  EXPECT_FALSE(CaptureWindowToBmp(&window, Utf8ToWide((dir / "no" / "such" / "x.bmp").string())));
  // The callback receives the image before it is written, so whatever it paints ends up in the
  // file.
  ASSERT_TRUE(CaptureWindowToBmp(&window, path, [](platform::imaging::Image& img) {
    img.SetPixel(0, 0, 0xFF102030u);
  }));
  auto shot = platform::imaging::LoadImageFile((dir / "shot.bmp").string());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Width(), client.Width());
  EXPECT_EQ(shot->Height(), client.Height());
  uint32_t px = 0;
  shot->GetPixel(0, 0, px);
  // BMP files usually store their rows from the bottom up, so a mistake in row order would move
  // this pixel to another corner. The mask drops the alpha byte, which is not part of the
  // comparison.
  EXPECT_EQ(px & 0xFFFFFF, 0x102030u) << "the painted top-left pixel, not mirrored";
  shot->GetPixel(1, 1, px);
  // A pixel that the callback did not touch is white, so the image starts out filled and not
  // black.
  EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu);
  platform::ui::Window empty;
  // A window that was given no size has nothing to capture and gives false, even though the path
  // is one that has just worked.
  EXPECT_FALSE(CaptureWindowToBmp(&empty, path));

  SetFlashControlImage(path, true);
  EXPECT_EQ(ReadSmartObjectsSetting(u"FlashControlImage"), path);
  EXPECT_EQ(ReadSmartObjectsSetting(u"FlashControlImageDelete"), u"true");
  SetFlashControlImage(u"", false);
  EXPECT_EQ(ReadSmartObjectsSetting(u"FlashControlImageDelete"), u"false");
  unsetenv("FENWRIGHT_HOME");
}

}  // namespace

namespace {

// Each wrapper makes one call with its identifier, kind and arguments.
TEST(PptDispatchRows, EachWrapperCallsItsMember) {
  // Replaces Invoke as a whole, so identifiers need not be registered and whatever a wrapper sends
  // is recorded as it arrives. The call is noted before the failure branch, so failing calls are
  // recorded too.
  struct Recorder : com::DispatchObject {
    Recorder() : DispatchObject(u"Recorder") {}
    com::HRESULT Invoke(com::DISPID id, com::CallKind kind, com::Args& args, Variant* result,
                        com::ErrorInfo* error) override {
      calls.push_back({id, kind, args.size()});
      if (fail) {
        if (error) error->description = u"no";
        return com::E_FAIL;
      }
      if (result) *result = answer;
      return com::S_OK;
    }
    struct Call {
      com::DISPID id;
      com::CallKind kind;
      size_t args;
      bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // One numeric answer serves all getters: it is converted to the long 7, the float 7.0 or the
    // text "7", depending on the wrapper.
    Variant answer = Variant::I4(7);
    bool fail = false;
  };
  auto r = std::make_shared<Recorder>();
  using K = com::CallKind;
  // Several identifiers occur twice, 2004, 2005 and 2008 among them, once as a method and once as
  // a property get. The call kind is therefore part of the comparison, and the argument count
  // tells the two apart as well.
  struct Row {
    std::function<void()> call;
    Recorder::Call expected;
  } rows[] = {
      {[&] { PptDispatch::Call2003(r, u"a", u"b"); }, {2003, K::Method, 2}},
      {[&] { PptDispatch::Call2004(r, u"a"); }, {2004, K::Method, 1}},
      {[&] { EXPECT_EQ(PptDispatch::GetString2004(r), u"7"); }, {2004, K::PropertyGet, 0}},
      {[&] { PptDispatch::CallObject2005(r, r); }, {2005, K::Method, 1}},
      {[&] { EXPECT_EQ(PptDispatch::GetLong2005(r), 7); }, {2005, K::PropertyGet, 0}},
      {[&] { PptDispatch::Call2007(r, 3); }, {2007, K::Method, 1}},
      {[&] { PptDispatch::Call2008(r, 0, 0, 1, 1, u"c", u"", 0, u"", 0, u"", 0); }, {2008, K::Method, 11}},
      {[&] { EXPECT_EQ(PptDispatch::GetLong2008(r), 7); }, {2008, K::PropertyGet, 0}},
      {[&] { EXPECT_EQ(PptDispatch::GetFloat2009(r), 7.0f); }, {2009, K::PropertyGet, 0}},
      {[&] { EXPECT_EQ(PptDispatch::GetLong2010(r), 7); }, {2010, K::PropertyGet, 0}},
      {[&] { EXPECT_TRUE(PptDispatch::TryCall11(r)); }, {11, K::Method, 0}},
      {[&] { EXPECT_EQ(PptDispatch::GetLong2013(r), 7); }, {2013, K::PropertyGet, 0}},
      {[&] { PptDispatch::GetObject2015(r); }, {2015, K::PropertyGet, 0}},
      {[&] { PptDispatch::GetObject2031(r); }, {2031, K::PropertyGet, 0}},
      {[&] { EXPECT_EQ(PptDispatch::GetFloat109(r), 7.0f); }, {109, K::PropertyGet, 0}},
      {[&] { PptDispatch::GetFloat111(r); }, {111, K::PropertyGet, 0}},
      {[&] { PptDispatch::GetFloat123(r); }, {123, K::PropertyGet, 0}},
      {[&] { PptDispatch::GetFloat128(r); }, {128, K::PropertyGet, 0}},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Emptied for each row, so that the size check shows the wrapper made exactly one call.
    r->calls.clear();
    rows[i].call();
    ASSERT_EQ(r->calls.size(), 1u) << i;
    EXPECT_EQ(r->calls[0], rows[i].expected) << i;
  }
  // With the object failing, TryCall11 turns the error into false, while the other wrappers throw
  // ComError. A null object throws in the same way.
  r->fail = true;
  EXPECT_FALSE(PptDispatch::TryCall11(r));
  EXPECT_THROW(PptDispatch::GetLong2013(r), com::ComError);
  EXPECT_THROW(PptDispatch::Call2003(nullptr, u"a", u"b"), com::ComError);
}

}  // namespace
