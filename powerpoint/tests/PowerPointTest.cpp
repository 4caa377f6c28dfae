/*
 * Drives the PowerPoint object model the way an automation client would, through late-bound calls
 * by name and by numeric id, and checks the results against the C++ objects behind them. A typical
 * test adds or opens a presentation on the fixture's application, walks from it to slides, shapes,
 * tags or properties, then compares values and error codes. Because both routes reach the same
 * state, a value put through one is often read back through the other. The saving tests work on
 * real files, with an event sink that counts or cancels saves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/codepage/CodePage.h"
#include "platform/com/Classes.h"
#include "powerpoint/PowerPoint.h"

using namespace platform::powerpoint;
namespace com = platform::com;
using com::Get;
using com::Variant;

namespace {

// Turns each byte into one UTF-16 unit with no decoding, so the argument must be ASCII.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A file that cannot be opened gives an empty vector, not an error, so callers compare files they
// know exist.
std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class PowerPointTest : public ::testing::Test {
protected:
  // The framework builds a new fixture for each test, so presentations, sinks and settings in this
  // application do not carry over to the next test.
  std::shared_ptr<Application> app_ = std::make_shared<Application>();
};

TEST_F(PowerPointTest, ApplicationVersionAlertsAndActivePresentation) {
  EXPECT_EQ(Get(app_, u"Version").TextValue(), u"11.0");
  app_->SetVersion(u"12.0");
  EXPECT_EQ(com::GetId(app_, 2014).TextValue(), u"12.0");
  com::Put(app_, u"DisplayAlerts", Variant::I4(1));
  EXPECT_FALSE(app_->displayAlerts);

  com::ErrorInfo e;
  // With no presentation at all, the active one is an error to a late-bound caller, while the C++
  // accessor checked at the end of this test returns null.
  EXPECT_EQ(com::InvokeId(app_, 2005, com::CallKind::PropertyGet, {}, nullptr, &e), com::E_FAIL);
  auto hidden = app_->Add(false);
  EXPECT_EQ(com::InvokeId(app_, 2005, com::CallKind::PropertyGet, {}), com::E_FAIL)
      << "a presentation without a window is never the active one";
  auto shown = app_->Add(true);
  EXPECT_EQ(com::GetId(app_, 2005).ToObject(), shown);
  auto presentations = Get(app_, u"Presentations").ToObject();
  EXPECT_EQ(Get(presentations, u"Count").LongValue(), 2);
  // Item counts from 1 in the order of adding and includes presentations without a window.
  EXPECT_EQ(Get(presentations, u"Item", {Variant::I4(1)}).ToObject(), hidden);
  // Closing the only presentation with a window leaves the hidden one in the collection, so the
  // count drops from 2 to 1 and nothing is active.
  com::Call(shown, u"Close");
  EXPECT_EQ(app_->ActivePresentation(), nullptr);
  EXPECT_EQ(Get(presentations, u"Count").LongValue(), 1);
}

TEST_F(PowerPointTest, SlidesKeepIdsAndIndexesThroughInsertions) {
  auto p = app_->Add(true);
  auto slides = Get(p, u"Slides").ToObject();
  auto a = com::Call(slides, u"Add", {Variant::I4(1), Variant::I4(1)}).ToObject();
  auto b = com::Call(slides, u"Add", {Variant::I4(1), Variant::I4(2)}).ToObject();  // before a
  EXPECT_EQ(Get(slides, u"Count").LongValue(), 2);
  EXPECT_EQ(Get(a, u"SlideIndex").LongValue(), 2);
  EXPECT_EQ(Get(b, u"SlideIndex").LongValue(), 1);
  // Ids follow the order of creation and stay put when slides move: a keeps 256 although inserting
  // b pushed its index from 1 to 2.
  EXPECT_EQ(Get(a, u"SlideID").LongValue(), 256);
  EXPECT_EQ(Get(b, u"SlideID").LongValue(), 257);
  EXPECT_EQ(com::CallId(slides, 2003, {Variant::I4(256)}).ToObject(), a);
  // The two lookups fail differently: an unknown id is an invalid argument, while index 3 with two
  // slides is a bad index.
  EXPECT_EQ(com::InvokeId(slides, 2003, com::CallKind::Method, {Variant::I4(999)}), com::E_INVALIDARG);
  EXPECT_EQ(com::InvokeId(slides, 0, com::CallKind::Method, {Variant::I4(3)}), com::DISP_E_BADINDEX);
  EXPECT_FALSE(p->saved);

  // Hidden through the slide-show transition, -1 for true.
  auto t = Get(a, u"SlideShowTransition").ToObject();
  EXPECT_EQ(com::GetId(t, 2007).LongValue(), 0);
  com::Put(t, u"Hidden", Variant::Bool(true));
  EXPECT_EQ(com::GetId(t, 2007).LongValue(), -1);
  // The transition object keeps no flag of its own that clients could see diverge; the put lands
  // on the slide.
  EXPECT_TRUE(std::static_pointer_cast<Slide>(a)->hidden);
}

TEST_F(PowerPointTest, TagsAreOneCollectionPerObjectMatchedWithoutCase) {
  auto p = app_->Add(true);
  auto slide = p->AddSlide(1, 1);
  auto tags = Get(slide, u"Tags").ToObject();
  com::Call(tags, u"Add", {Variant::Text(u"_QVSLTOPIC_"), Variant::Text(u"1-1-256")});
  com::Call(tags, u"Add", {Variant::Text(u"_qvsltopic_"), Variant::Text(u"2-1-256")});  // replaces
  // Fetching the collection again, this time by id, must show the tags added through the first
  // reference, with the second Add having overwritten the first.
  auto again = com::GetId(slide, 2017).ToObject();
  EXPECT_EQ(com::GetId(again, 11).LongValue(), 1);
  EXPECT_EQ(com::CallId(again, 0, {Variant::Text(u"_QvSlTopic_")}).TextValue(), u"2-1-256");
  // A missing tag reads as empty text, whereas a missing document property is an error.
  EXPECT_EQ(com::CallId(again, 0, {Variant::Text(u"missing")}).TextValue(), u"");
  com::Call(tags, u"Delete", {Variant::Text(u"_QVSLTOPIC_")});
  EXPECT_EQ(com::GetId(tags, 11).LongValue(), 0);
}

TEST_F(PowerPointTest, DocumentPropertiesAddReadAndChange) {
  auto p = app_->Add(true);
  auto custom = Get(p, u"CustomDocumentProperties").ToObject();
  com::ErrorInfo e;
  EXPECT_EQ(com::InvokeName(custom, u"Item", com::CallKind::PropertyGet, {Variant::Text(u"_QVCNAME_")},
                            nullptr, &e),
            com::E_INVALIDARG);
  com::Call(custom, u"Add",
            {Variant::Text(u"_QVCNAME_"), Variant::Bool(false), Variant::I4(4), Variant::Text(u"Course")});
  // Lookup ignores case, but the property keeps the spelling it was added with, as the Name check
  // below shows.
  auto item = Get(custom, u"Item", {Variant::Text(u"_qvcname_")}).ToObject();
  EXPECT_EQ(Get(item, u"Value").TextValue(), u"Course");
  // The item writes through to the collection, so fetching it again by index sees the new value.
  com::Put(item, u"Value", Variant::Text(u"Renamed"));
  auto byIndex = Get(custom, u"Item", {Variant::I4(1)}).ToObject();
  EXPECT_EQ(Get(byIndex, u"Name").TextValue(), u"_QVCNAME_");
  EXPECT_EQ(Get(byIndex, u"Value").TextValue(), u"Renamed");
  EXPECT_EQ(com::InvokeName(
                custom, u"Add", com::CallKind::Method,
                {Variant::Text(u"_QVCNAME_"), Variant::Bool(false), Variant::I4(4), Variant::Text(u"x")}),
            com::E_INVALIDARG)
      << "a second property of the same name";
  auto builtIn = Get(p, u"BuiltInDocumentProperties").ToObject();
  // A new presentation already has the built-in title, with an empty value, so reading it is not
  // an error.
  EXPECT_EQ(Get(Get(builtIn, u"Item", {Variant::Text(u"title")}).ToObject(), u"Value").TextValue(), u"");
}

TEST_F(PowerPointTest, OleControlShapesAnswerTheirClassAndMovie) {
  auto p = app_->Add(true);
  auto slide = p->AddSlide(1, 12);
  auto shapes = Get(slide, u"Shapes").ToObject();
  auto shape = com::Call(shapes, u"AddOLEObject",
                         {Variant::R4(10), Variant::R4(20), Variant::R4(300), Variant::R4(200),
                          Variant::Text(u"Vandrelite.QvSwfViewCtrl.1")})
                   .ToObject();
  EXPECT_EQ(com::GetId(shape, 124).LongValue(), kOleControl);
  EXPECT_EQ(Get(shape, u"Width").ToDouble(), 300);
  // The control sits two steps below the shape, and its class name is the text given to
  // AddOLEObject.
  auto control = com::GetId(com::GetId(shape, 2003).ToObject(), 2004).ToObject();
  EXPECT_EQ(control->ClassName(), u"Vandrelite.QvSwfViewCtrl.1");
  com::Put(control, u"Movie", Variant::Text(u"movie.swf?testdata=1"));
  EXPECT_EQ(Get(control, u"Movie").TextValue(), u"movie.swf?testdata=1");
  EXPECT_EQ(com::GetId(shape, 1).ToObject(), slide);
  EXPECT_EQ(com::GetId(shapes, 2).LongValue(), 1);
  EXPECT_EQ(com::GetId(shapes, 2004).LongValue(), 0);
  EXPECT_EQ(com::InvokeId(shapes, 2006, com::CallKind::PropertyGet, {}), com::E_FAIL);
  EXPECT_EQ(com::InvokeId(shape, 121, com::CallKind::PropertyGet, {}), com::E_FAIL) << "no text frame";
}

TEST_F(PowerPointTest, AnObjectOfAClosedPresentationFailsInsteadOfReadingFreedState) {
  auto p = app_->Add(true);
  auto slide = p->AddSlide(1, 1);
  auto slides = Get(p, u"Slides").ToObject();
  std::weak_ptr<Presentation> weak = p;
  com::Call(p, u"Close");
  // Close must drop the application's reference first; this then releases the last owner. The
  // slide and the collection are still held here, so the expiry check proves that they do not keep
  // their presentation alive.
  p.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(com::InvokeName(slides, u"Count", com::CallKind::PropertyGet, {}), com::E_FAIL);
  EXPECT_EQ(com::InvokeName(slide, u"SlideIndex", com::CallKind::PropertyGet, {}), com::E_FAIL);
}

// Counts the two save events and, if asked to, cancels from the first. The handlers capture this,
// which is valid because the sink itself holds them.
class SaveSink : public com::DispatchObject {
public:
  explicit SaveSink(bool cancel) : DispatchObject(u"Sink") {
    AddMember(kEventPresentationBeforeSave, u"PresentationBeforeSave",
              [this, cancel](com::CallKind, com::Args& a) {
                ++beforeSave;
                // The arguments arrive by reference, so overwriting the second one is how the
                // cancel gets back to the code raising the event.
                if (cancel) a[1] = Variant::Bool(true);
                return Variant();
              });
    AddMember(kEventPresentationSave, u"PresentationSave", [this](com::CallKind, com::Args&) {
      ++save;
      return Variant();
    });
  }
  int beforeSave = 0, save = 0;
};

// The shared source deck is only read; a test that saves works on a copy.
const std::string kDeck = std::string(FW_SOURCE_DIR) + "/converter/tests/data/one-sound.ppt";

TEST_F(PowerPointTest, SaveRaisesItsEventsAndACancelOrReadOnlyStateLeavesTheFile) {
  std::string copy = std::string(FW_TEST_BINARY_DIR) + "/save.ppt";
  // Overwriting gives a rerun the original deck instead of the one saved last time.
  std::filesystem::copy_file(kDeck, copy, std::filesystem::copy_options::overwrite_existing);
  auto p = app_->Open(Widen(copy), false, true);
  auto sink = std::make_shared<SaveSink>(false);
  app_->Events().Advise(sink);
  p->GetTags().Set(u"X", u"1");
  // Cleared so that the true value checked after the save must come from the save itself.
  p->saved = false;
  com::ErrorInfo e;
  EXPECT_EQ(com::InvokeId(p, 2035, com::CallKind::Method, {}, nullptr, &e), com::S_OK)
      << platform::codepage::Utf16ToUtf8(e.description);
  EXPECT_EQ(sink->beforeSave, 1);
  EXPECT_EQ(sink->save, 1);
  EXPECT_TRUE(p->saved);
  EXPECT_NE(Bytes(copy), Bytes(kDeck));
  // A separate application has to read the tag from disk, so this proves it was written and not
  // merely kept in memory.
  EXPECT_EQ(std::make_shared<Application>()->Open(Widen(copy), true, false)->GetTags().Get(u"x"), u"1");
  EXPECT_TRUE(com::Failed(
      com::InvokeId(p, 2036, com::CallKind::Method, {Variant::Text(Widen(copy)), Variant::I4(32)})))
      << "only the presentation format is written";

  std::vector<char> saved = Bytes(copy);
  // Makes the presentation differ from the file, so a write that slipped through below would
  // change the bytes.
  p->GetTags().Set(u"X", u"2");
  auto cancelling = std::make_shared<SaveSink>(true);
  app_->Events().Advise(cancelling);
  // Both sinks are now attached. One cancelling is enough to abort, and the save event is not
  // raised, so the first sink's count stays at 1.
  EXPECT_EQ(com::InvokeId(p, 2035, com::CallKind::Method, {}), com::E_ABORT);
  EXPECT_EQ(sink->save, 1);
  p->readOnly = true;
  // The cancelling sink is still attached, so getting access denied instead of an abort shows that
  // the read-only state takes precedence.
  EXPECT_EQ(com::InvokeId(p, 2035, com::CallKind::Method, {}), com::E_ACCESSDENIED);
  EXPECT_EQ(Bytes(copy), saved);
  EXPECT_EQ(app_->Add(false)->Save(&e), com::E_NOTIMPL) << "a presentation made here has no file yet";
}

TEST_F(PowerPointTest, OpensADeckThroughTheReader) {
  auto presentations = Get(app_, u"Presentations").ToObject();
  auto p = com::Call(
               presentations, u"Open",
               {Variant::Text(Widen(kDeck)), Variant::Bool(true), Variant::Bool(false), Variant::Bool(false)})
               .ToObject();
  EXPECT_EQ(com::GetId(p, 2025).TextValue(), u"one-sound.ppt");
  EXPECT_EQ(com::GetId(p, 2026).TextValue(), Widen(std::string(FW_SOURCE_DIR) + "/converter/tests/data"));
  // These flags use -1 for true, like the Hidden flag of a transition.
  EXPECT_EQ(com::GetId(p, 2023).LongValue(), -1);
  EXPECT_EQ(com::GetId(p, 2027).LongValue(), -1);
  EXPECT_EQ(app_->ActivePresentation(), nullptr) << "opened without a window";
  auto setup = com::GetId(p, 2012).ToObject();
  EXPECT_GT(com::GetId(setup, 2005).ToDouble().value(), 0);
  auto slides = com::GetId(p, 2011).ToObject();
  EXPECT_GE(com::GetId(slides, 11).LongValue(), 1);
}

TEST_F(PowerPointTest, DamagedOrMissingFilesGiveTheReadersReasonAndWriteNothing) {
  std::string dir = std::string(FW_TEST_BINARY_DIR) + "/damaged";
  // Starts from an empty directory, since the entry count at the end would otherwise include
  // leftovers.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string bad = dir + "/bad.ppt";
  // The temporary stream closes at the end of this statement, so the text is on disk before Open
  // reads it.
  std::ofstream(bad) << "not a compound file";
  for (const std::string& path : {bad, dir + "/missing.ppt"}) {
    try {
      app_->Open(Widen(path), false, true);
      ADD_FAILURE() << path;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Code(), com::E_FAIL);
      EXPECT_NE(e.Description().find(Widen(path)), std::u16string::npos);
      // The path is ASCII, so its length is the same in both encodings; a 50-character path needs
      // a description of more than 80.
      EXPECT_GT(e.Description().size(), path.size() + 30) << "the reason follows the name";
    }
  }
  // Only bad.ppt may remain: opening the missing path must not create it, and neither failure may
  // leave another file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_TRUE(app_->Presentations().empty());
}

TEST_F(PowerPointTest, PowerPointApplicationIsTheProcesssApplication) {
  RegisterApplicationClass();
  com::DispatchPtr a, b;
  // The two spellings differ in the case of one letter, and both must give the one shared
  // instance. The assertions stop the test before two null pointers could compare equal.
  ASSERT_EQ(com::CreateObject(u"Powerpoint.Application", a), com::S_OK);
  ASSERT_EQ(com::CreateObject(u"PowerPoint.Application", b), com::S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, TheApplication());
}

TEST_F(PowerPointTest, NotesAreTheBodyPlaceholderOfTheNotesPage) {
  auto p = app_->Add(true);
  auto slide = p->AddSlide(1, 1);
  slide->notes = u"Say hello";
  auto body =
      Get(Get(Get(slide, u"NotesPage").ToObject(), u"Shapes").ToObject(), u"Placeholders", {Variant::I4(2)})
          .ToObject();
  auto range = Get(Get(body, u"TextFrame").ToObject(), u"TextRange").ToObject();
  EXPECT_EQ(Get(range, u"Text").TextValue(), u"Say hello");
  // Set to true so that the false checked below can only come from changing the text.
  p->saved = true;
  // The range is a view of the slide's notes: putting text here changes the slide and marks the
  // presentation as unsaved.
  com::Put(range, u"Text", Variant::Text(u"Changed"));
  EXPECT_EQ(slide->notes, u"Changed");
  EXPECT_FALSE(p->saved);
  auto shapes = Get(Get(slide, u"NotesPage").ToObject(), u"Shapes").ToObject();
  // The body answers to index 2 although there is no placeholder 1, so the index is not a plain
  // position in a list.
  EXPECT_EQ(com::InvokeName(shapes, u"Placeholders", com::CallKind::PropertyGet, {Variant::I4(1)}),
            com::DISP_E_BADINDEX);
}

TEST_F(PowerPointTest, TestsMakeAMemberFail) {
  auto p = app_->Add(true);
  // The failure is armed by name but also hits a call by id. It is used up by one call, so the
  // second get succeeds.
  p->FailMember(u"Slides", com::E_ACCESSDENIED, u"denied");
  com::ErrorInfo e;
  EXPECT_EQ(com::InvokeId(p, 2011, com::CallKind::PropertyGet, {}, nullptr, &e), com::E_ACCESSDENIED);
  EXPECT_EQ(e.description, u"denied");
  EXPECT_EQ(com::InvokeId(p, 2011, com::CallKind::PropertyGet, {}), com::S_OK);
}

}  // namespace
