// Courses published from decks made in the stand-in, played as a learner
// plays them: in headless Chromium through the lesson player, all in one
// browser (scripts/checks.d/course_play.py with a plan of steps).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/Classes.h"
#include "platform/ui/Clock.h"
#include "powerpoint/ShapeEdits.h"
#include "publish/tests/PublishFixture.h"
#include "shared/PptDispatch.h"

namespace {

using publishtest::Bytes;
using publishtest::kSample;
using publishtest::PublishDriver;
using publishtest::PublishTest;
using ui::UiStep;

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A movie whose last of the given frames (25 a second) runs the action
// bytes and stops.
std::vector<uint8_t> MovieEndingWith(int frames, const std::string& action) {
  std::vector<uint8_t> body = {0x68, 0x00, 0x1f, 0x40, 0x00, 0x07, 0xd0, 0x00};  // 400 x 200 pixels
  body.insert(body.end(), {0x00, 25, uint8_t(frames), uint8_t(frames >> 8)});
  for (int i = 1; i < frames; ++i) body.insert(body.end(), {0x40, 0x00});  // ShowFrame
  std::string tag = action + std::string("\x07\x00", 2);                   // Stop, End
  body.insert(body.end(), {uint8_t(0x3f | (12 << 6)), uint8_t(12 >> 2)});   // DoAction, long form
  for (int k = 0; k < 4; ++k) body.push_back(uint8_t(tag.size() >> (8 * k)));
  body.insert(body.end(), tag.begin(), tag.end());
  body.insert(body.end(), {0x40, 0x00, 0x00, 0x00});  // ShowFrame, End
  std::vector<uint8_t> out = {'F', 'W', 'S', 6};
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t((body.size() + 8) >> (8 * k)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// loadVariables(url, "_root"): how the interaction movies tell the player.
std::string LoadVariables(const std::string& url) {
  const std::string push = std::string(1, '\0') + url + std::string(2, '\0') + "_root" + std::string(1, '\0');
  return std::string("\x96", 1) + char(push.size() & 0xff) + char(push.size() >> 8) + push +
         std::string("\x9a\x01\x00\xc0", 4);
}

// The recorder's buttons.
constexpr int kRecord = 1013, kNextAction = 1130, kSave = 1127;

// The recorder's steps; the microphone is changed when the second
// recording starts (each recording reads its microphone from its start).
class MicrophoneSwitch : public ui::ScriptedDriver {
public:
  explicit MicrophoneSwitch(std::function<void()> change) : change_(std::move(change)) {}
  ui::UiStep NextStep(ui::Dialog& d) override {
    ui::UiStep step = ui::ScriptedDriver::NextStep(d);
    if (step.kind == ui::UiStep::Kind::kClick && step.id == kRecord && records_++ == 1) change_();
    return step;
  }

private:
  std::function<void()> change_;
  int records_ = 0;
};

class CoursePlayTest : public PublishTest {
protected:
  // A deck of blank slides over the sample's masters, each waiting for the
  // learner.
  std::shared_ptr<pp::Presentation> NewDeck(const std::string& name, int slides) {
    auto deck = OpenAuthorDeck(kSample, name + ".ppt");
    const std::vector<std::shared_ptr<pp::Slide>> old = deck->Slides();
    for (int i = 0; i < slides; ++i) deck->AddSlide(int32_t(deck->Slides().size()) + 1, 12);
    for (const auto& s : old) deck->RemoveSlide(s.get());
    for (auto& slide : deck->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
    return deck;
  }

  // A filled rectangle, in points; colours as Office gives them (0x00BBGGRR).
  static std::shared_ptr<pp::Shape> Box(pp::Slide& slide, double left, double top, double width, double height,
                                        uint32_t colour) {
    auto shape = slide.AddShape(pp::kAutoShape, u"");
    shape->madeHere = true;
    shape->left = left, shape->top = top, shape->width = width, shape->height = height;
    shape->fillVisible = true, shape->fillColor = colour, shape->fillType = 1;
    shape->lineVisible = false;
    return shape;
  }

  static std::shared_ptr<pp::Shape> Text(pp::Slide& slide, double left, double top, double width, double height,
                                         const std::u16string& text) {
    auto shape = slide.AddShape(pp::kTextBox, u"");
    shape->madeHere = true;
    shape->left = left, shape->top = top, shape->width = width, shape->height = height;
    shape->text = text;
    return shape;
  }

  static std::shared_ptr<pp::HyperlinkEntry> Link(pp::Presentation& deck, const std::u16string& address,
                                                  const std::u16string& subAddress = u"") {
    auto link = std::make_shared<pp::HyperlinkEntry>();
    link->address = address, link->subAddress = subAddress;
    deck.hyperlinks.push_back(link);
    return link;
  }

  // The link to a slide of the deck, as PowerPoint writes it.
  static std::shared_ptr<pp::HyperlinkEntry> SlideLink(pp::Presentation& deck, int number) {
    const auto& slide = deck.Slides()[size_t(number - 1)];
    return Link(deck, u"", Utf8ToWide(std::to_string(slide->SlideId()) + "," + std::to_string(number) + ","));
  }

  static void Emphasis(pp::Slide& slide, const std::shared_ptr<pp::Shape>& shape, int preset) {
    auto e = std::make_shared<pp::TimingEffect>();
    e->shape = shape, e->presetClass = 3, e->presetId = preset;
    slide.timing.main.push_back(e);
    slide.timing.changed = true;
  }

  // Saves the deck and publishes it as the course of that title; its folder.
  fs::path PublishDeck(pp::Presentation& deck, const std::u16string& title, bool lms = false) {
    EXPECT_EQ(deck.Save(nullptr), 0);
    WriteAddInSetting(u"DefaultFolder", Utf8ToWide((dir_ / "published").string()));
    PublishDriver& d = Driver();
    d.Then(u"133", UiStep::Type(kIdcTitle, title));
    if (lms) d.Then(u"133", UiStep::Click(kIdcLms));
    d.Then(u"133", UiStep::Click(kIdcPublishOk));
    EXPECT_EQ(Publish(), 1);
    EXPECT_TRUE(d.messages.empty()) << WideToUtf8(d.messages.empty() ? u"" : d.messages[0]);
    const fs::path out = dir_ / "published" / WideToUtf8(title);
    if (const char* keep = getenv("FW_KEEP_COURSE"))
      fs::copy(out, fs::path(keep) / WideToUtf8(title), fs::copy_options::recursive);
    return out;
  }
};

// One slide of builds as an older PowerPoint keeps them (no timing records):
// red and blue boxes that share order 1, the blue one above the red; a text
// built by paragraphs (order 2); a green box (order 3) and a yellow one that
// follows it by itself after two seconds (order 4). The slide's recorded
// click times (2 to 10 s), which pre-conversion turns into the timing tag.
void AddBuilds(pp::Slide& slide, const std::function<std::shared_ptr<pp::Shape>(double, double, uint32_t)>& box,
               const std::shared_ptr<pp::Shape>& text) {
  auto build = [](pp::Shape& s, int order, int advance = 1, int level = 0) {
    s.build.animate = true, s.build.effect = 0, s.build.advanceMode = advance, s.build.order = order;
    s.build.textLevel = level, s.build.advanceTime = advance == 2 ? 2.0 : 0, s.build.changed = true;
  };
  build(*box(40, 40, 0x0000FF), 1);
  build(*box(160, 40, 0xFF0000), 1);
  build(*text, 2, 1, 1);
  build(*box(40, 340, 0x00FF00), 3);
  build(*box(160, 340, 0x00FFFF), 4, 2);
  slide.timing.fromFile = true;
  slide.GetTags().Set(u"_QVSLTMG_", u"|2.00|4.00|6.00|8.00|10.00");
}

// What a learner meets in courses of decks the stand-in made, each course
// played through its steps (slide pixels of a 720 x 540 point slide):
// - the builds clicked through one group at a time, in PowerPoint's order,
//   the after-previous box coming by itself (the deck converted as it is,
//   without pre-conversion), and the same deck after pre-conversion
//   playing each build and paragraph at its recorded time;
// - colour emphasis in the effect's colour on slide 1 and on slide 3, link
//   buttons of a shape, a text range and a shape in a group going to their
//   slides, a web link and a linked file opened by the page (an ftp address
//   not), and a wipe showing its box from the left (from disk);
// - links past a hidden slide going to the slides they name, counted as
//   the course counts them, and a link to the hidden slide going nowhere
//   (from disk);
// - a scored interaction that fails going to its fail slide, the LMS
//   hearing the score and the status;
// - a sound whose icon has a border: the border shows, one row of media
//   buttons, and the sound's Play, Pause and Stop (from disk);
// - a deck narrated through the recorder speaking on each slide, Mute
//   Narration silencing it and holding across slides.
TEST_F(CoursePlayTest, CoursesPlayTheirDecksBuildsLinksInteractionsAndMedia) {
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(fw_test::Installed("chromium") && fw_test::Installed("sox") && fs::exists(player / "ruffle.js"),
               "needs Chromium, sox and the player emulator in " << player);
  std::ostringstream plan;
  plan << "{\"courses\": [\n";
  bool first = true;
  auto course = [&](const fs::path& folder, const char* via, const std::string& steps) {
    plan << (first ? "" : ",\n") << "{\"folder\": " << Json(folder.string()) << ", \"via\": \"" << via
         << "\", \"label\": " << Json(folder.filename().string()) << ", \"size\": [720, 540], \"steps\": ["
         << steps << "]}";
    first = false;
  };
  const std::string a = "[50, 50, 130, 130]", b = "[170, 50, 250, 130]", c = "[50, 350, 130, 430]",
                    d = "[170, 350, 250, 430]", p1 = "[45, 186, 250, 198]", p2 = "[45, 207, 250, 219]";

  // Without pre-conversion the converter reads the deck as the author left it.
  MakeInstall(true, true, true, "", "install-plain");
  {
    auto deck = NewDeck("Clicks", 1);
    auto& slide = *deck->Slides()[0];
    AddBuilds(slide, [&](double l, double t, uint32_t colour) { return Box(slide, l, t, 100, 100, colour); },
              Text(slide, 40, 180, 500, 120, u"First point\rSecond point"));
    ASSERT_EQ(deck->Save(nullptr), 0);
    ASSERT_EQ(deck->SaveCopyAs(Utf8ToWide((dir_ / "work/Clicks.ppt").string()), nullptr), 0);
    course(PublishDeck(*deck, u"Clicks"), "http",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"settle\", \"shot\": true},"
           "{\"do\": \"clear\", \"boxes\": [" + a + "," + b + "," + p1 + "," + p2 + "," + c + "," + d + "]},"
           "{\"do\": \"next\"}, {\"do\": \"point\", \"at\": [90, 90], \"colour\": \"ff0000\"},"
           "{\"do\": \"clear\", \"boxes\": [" + b + "," + p1 + "," + c + "]},"
           "{\"do\": \"next\"}, {\"do\": \"point\", \"at\": [210, 90], \"colour\": \"0000ff\"},"
           "{\"do\": \"clear\", \"boxes\": [" + p1 + "," + p2 + "," + c + "]},"
           "{\"do\": \"next\"}, {\"do\": \"shows\", \"boxes\": [" + p1 + "]},"
           "{\"do\": \"clear\", \"boxes\": [" + p2 + "," + c + "]},"
           "{\"do\": \"next\"}, {\"do\": \"shows\", \"boxes\": [" + p2 + "]},"
           "{\"do\": \"clear\", \"boxes\": [" + c + "," + d + "]},"
           "{\"do\": \"next\"}, {\"do\": \"point\", \"at\": [90, 390], \"colour\": \"00ff00\"},"
           "{\"do\": \"point\", \"at\": [210, 390], \"colour\": \"ffff00\"}");
  }

  // The rest goes through pre-conversion.
  MakeInstall(false, true, true);
  {
    app_->SetVersion(u"9.0");  // the older animation model keeps step times in the slide's tag
    auto deck = NewDeck("Timed", 1);
    auto& slide = *deck->Slides()[0];
    AddBuilds(slide, [&](double l, double t, uint32_t colour) { return Box(slide, l, t, 100, 100, colour); },
              Text(slide, 40, 180, 500, 120, u"First point\rSecond point"));
    const fs::path out = PublishDeck(*deck, u"Timed");
    app_->SetVersion(u"11.0");
    // Each build shows about two seconds after the one before (the box
    // after the previous one two and a half), and never together with the
    // next. Within a second and a half: a slow emulator draws late and a
    // busy machine looks late; the first counts from the slide's start,
    // which a busy machine puts off further.
    auto appears = [](const std::string& box, double after, const std::string& clear, bool first = false) {
      return "{\"do\": \"appears\", \"box\": " + box + ", \"at\": " + std::to_string(after) +
             ", \"within\": " + (first ? "2.5" : "1.5") + ", \"clear\": [" + clear + "]" +
             (first ? "" : ", \"since\": \"previous\"") + "}";
    };
    course(out, "http",
           "{\"do\": \"slide\", \"is\": 1}," + appears(a, 2, b, true) + "," + appears(b, 2, p1) + "," +
               appears(p1, 2, p2) + "," + appears(p2, 2, c) + "," + appears(c, 2, d) + "," + appears(d, 2.5, ""));
  }
  {
    auto deck = NewDeck("Links", 3);
    auto s = deck->Slides();
    // Blue boxes whose colour turns to its contrast, green, on slides 1 and 3.
    for (int k : {0, 2}) Emphasis(*s[size_t(k)], Box(*s[size_t(k)], 40, 40, 120, 120, 0xFF0000), 23);
    Box(*s[0], 200, 40, 120, 80, 0x0000FF)->clickLink = SlideLink(*deck, 3);
    Text(*s[0], 40, 200, 400, 60, u"Go to slide two")->textLinks.push_back({0, 5, SlideLink(*deck, 2), false});
    // Slide 2: a wipe from the left over eight seconds, a web link, and a
    // group whose second box leads back to slide 1.
    auto wiped = Box(*s[1], 40, 40, 640, 60, 0x404040);
    auto wipe = std::make_shared<pp::TimingEffect>();
    wipe->shape = wiped, wipe->presetClass = 1, wipe->presetId = 22, wipe->subType = 8, wipe->duration = 8;
    s[1]->timing.main.push_back(wipe);
    s[1]->timing.changed = true;
    Box(*s[1], 40, 300, 100, 100, 0x0000FF)->clickLink = Link(*deck, u"http://example.com/course?x=1");
    // A file beside the deck, which travels with the course, and an
    // address no learner's browser should be sent to.
    std::ofstream(dir_ / "author/handout.txt") << "handout";
    Box(*s[1], 200, 300, 100, 100, 0xFF00FF)->clickLink = Link(*deck, u"handout.txt");
    Box(*s[1], 200, 420, 100, 60, 0x000080)->clickLink = Link(*deck, u"ftp://example.com/file");
    auto left = Box(*s[1], 400, 300, 100, 100, 0x00FF00), right = Box(*s[1], 520, 300, 100, 100, 0x00FFFF);
    pp::GroupShapes(*s[1], {left, right});
    right->clickLink = SlideLink(*deck, 1);
    course(PublishDeck(*deck, u"Links"), "disk",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"settle\", \"shot\": true},"
           "{\"do\": \"point\", \"at\": [100, 100], \"colour\": \"00ff00\", \"tol\": 40},"
           "{\"do\": \"click\", \"at\": [260, 80]}, {\"do\": \"slide\", \"is\": 3},"
           "{\"do\": \"point\", \"at\": [100, 100], \"colour\": \"00ff00\", \"tol\": 40},"
           "{\"do\": \"key\", \"name\": \"Home\", \"code\": 36}, {\"do\": \"slide\", \"is\": 1},"
           "{\"do\": \"settle\"}, {\"do\": \"sleep\", \"seconds\": 1},"
           "{\"do\": \"click\", \"at\": [60, 215]}, {\"do\": \"slide\", \"is\": 2},"
           "{\"do\": \"appears\", \"box\": [50, 55, 110, 85], \"at\": 1, \"within\": 2.5,"
           " \"clear\": [[560, 55, 670, 85]]},"
           "{\"do\": \"appears\", \"box\": [560, 55, 670, 85], \"at\": 5.5, \"within\": 4,"
           " \"since\": \"previous\"},"
           "{\"do\": \"sleep\", \"seconds\": 1}, {\"do\": \"click\", \"at\": [90, 350]},"
           "{\"do\": \"opened\", \"is\": \"http://example.com/course?x=1\"},"
           "{\"do\": \"click\", \"at\": [250, 450]}, {\"do\": \"opened\", \"not\": \"ftp:\"},"
           "{\"do\": \"click\", \"at\": [250, 350]},"
           "{\"do\": \"opened\", \"ends\": \"/Presentation_Files/handout.txt\"},"
           "{\"do\": \"click\", \"at\": [570, 350]}, {\"do\": \"slide\", \"is\": 1}");
  }
  {
    // Slide 2 is hidden: the course shows slides 1, 3 and 4 (green and blue
    // backgrounds) as its slides 1 to 3. Slide 1's boxes lead past the
    // hidden slide to slides 3 and 4, and to the hidden slide itself, which
    // the course does not hold.
    auto deck = NewDeck("Hidden", 4);
    auto s = deck->Slides();
    s[1]->hidden = true;
    s[2]->followMasterBackground = false, s[2]->backgroundColor = 0x00FF00;
    s[3]->followMasterBackground = false, s[3]->backgroundColor = 0xFF0000;
    Box(*s[0], 40, 40, 120, 80, 0x0000FF)->clickLink = SlideLink(*deck, 3);
    Box(*s[0], 200, 40, 120, 80, 0x00FFFF)->clickLink = SlideLink(*deck, 4);
    Box(*s[0], 360, 40, 120, 80, 0xFF00FF)->clickLink = SlideLink(*deck, 2);
    Box(*s[3], 40, 300, 120, 80, 0x0000FF)->clickLink = SlideLink(*deck, 1);
    course(PublishDeck(*deck, u"Hidden"), "disk",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"settle\"},"
           "{\"do\": \"click\", \"at\": [420, 80]}, {\"do\": \"sleep\", \"seconds\": 1.5},"
           "{\"do\": \"slide\", \"is\": 1},"
           "{\"do\": \"click\", \"at\": [100, 80]}, {\"do\": \"slide\", \"is\": 2},"
           "{\"do\": \"point\", \"at\": [600, 450], \"colour\": \"00ff00\"},"
           "{\"do\": \"key\", \"name\": \"Home\", \"code\": 36}, {\"do\": \"slide\", \"is\": 1},"
           "{\"do\": \"settle\"}, {\"do\": \"click\", \"at\": [260, 80]}, {\"do\": \"slide\", \"is\": 3},"
           "{\"do\": \"point\", \"at\": [600, 450], \"colour\": \"0000ff\"},"
           "{\"do\": \"settle\"}, {\"do\": \"click\", \"at\": [100, 340]}, {\"do\": \"slide\", \"is\": 1}");
  }
  {
    // The interaction's movie reports a failed result with score 40 a
    // second after it starts; its fail slide is slide 3 (blue), its pass
    // slide slide 2 (green).
    ASSERT_TRUE(com::RegisterClass(u"ShockwaveFlash.ShockwaveFlash", u"{D27CDB6E-AE6D-11CF-96B8-444553540000}",
                                   Utf8ToWide(FW_TEST_TREE "/bin/QvFlashPlayer.so"), u"Shockwave Flash Object"));
    void* swfview = dlopen(FW_TEST_TREE "/bin/QvSwfView.so", RTLD_NOW);
    ASSERT_NE(swfview, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<com::HRESULT (*)()>(dlsym(swfview, "DllRegisterServer"));
    ASSERT_TRUE(registerServer && registerServer() == com::S_OK);
    auto deck = NewDeck("Quiz", 3);
    auto s = deck->Slides();
    s[1]->followMasterBackground = false, s[1]->backgroundColor = 0x00FF00;
    s[2]->followMasterBackground = false, s[2]->backgroundColor = 0xFF0000;
    const fs::path movie = dir_ / "quiz.swf";
    const std::vector<uint8_t> bytes = MovieEndingWith(25, LoadVariables("fwcall?c=xoResult&a=failed,40"));
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PPTController controller(app_);
    app_->currentSlide = 1;
    com::DispatchPtr shape = controller.AddOLEObjectToCurrentSlide(100, 100, 300, 150, u"Vandrelite.QvSwfViewCtrl.1");
    ASSERT_NE(shape, nullptr);
    FlashWrapper flash(com::GetId(com::GetId(shape, 2003).ToObject(), 2004).ToObject());
    ASSERT_TRUE(flash.SetMovie(u"file://" + Utf8ToWide(movie.string()) + u"?testdata=%3CXML%3E%3C%2FXML%3E"));
    ASSERT_TRUE(flash.SetEmbedMovie(true));
    controller.SetObjectTagByName(shape, u"_QVSOTYPE_", u"quiz");
    controller.SetObjectTagByName(shape, u"_QVSOSC_", u"true");
    controller.SetObjectTagByName(shape, u"_QVSOPID", Utf8ToWide(std::to_string(s[1]->SlideId())));
    controller.SetObjectTagByName(shape, u"_QVSOFID", Utf8ToWide(std::to_string(s[2]->SlideId())));
    course(PublishDeck(*deck, u"Quiz", true), "lms",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"slide\", \"is\": 3},"
           "{\"do\": \"point\", \"at\": [360, 270], \"colour\": \"0000ff\"},"
           "{\"do\": \"lms\", \"calls\": [[\"LMSSetValue\", \"cmi.core.score.raw\", \"40\"],"
           " [\"LMSSetValue\", \"cmi.core.lesson_status\", \"failed\"]]}");
  }
  {
    // A sound of the slide (a tone of 660 Hz) that waits for Play; its
    // icon has a border.
    auto deck = NewDeck("Media", 2);
    const fs::path wave = dir_ / "tone.wav";
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 '" + wave.string() + "' synth 30 sine 660").c_str()), 0);
    std::ifstream in(wave, std::ios::binary);
    auto sound = deck->Slides()[0]->AddShape(pp::kMedia, u"");
    sound->mediaFile = Utf8ToWide(wave.string());
    sound->mediaType = 2;
    sound->embeddedSound = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                        std::istreambuf_iterator<char>());
    sound->madeHere = true;
    sound->lineVisible = true, sound->fillVisible = false;
    sound->left = 100, sound->top = 100, sound->width = 32, sound->height = 32;
    const std::string press = "{\"do\": \"press\", \"selector\": \"#media .media button:nth-child(";
    const std::string on = "{\"do\": \"sound\", \"hz\": 660, \"on\": true}",
                      off = "{\"do\": \"sound\", \"hz\": 660, \"on\": false, \"within\": 3}";
    course(PublishDeck(*deck, u"Media"), "disk",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"shows\", \"boxes\": [[96, 97, 136, 103]]},"
           "{\"do\": \"count\", \"selector\": \"#media .media\", \"is\": 1}," +
               off + "," + press + "1)\"}," + on + "," + press + "2)\"}," + off + "," + press + "1)\"}," + on + "," +
               press + "3)\"}," + off);
  }
  {
    // Two slides narrated through the recorder (the narration library's
    // export, as the add-in's command runs it), its microphone a wave file:
    // 440 Hz while slide 1 is recorded for 12 s, 660 Hz for slide 2's 10 s.
    // The recorder keeps each slide's file and timing in the deck.
    auto deck = NewDeck("Narrated", 2);
    ASSERT_EQ(deck->Save(nullptr), 0);
    const fs::path low = dir_ / "mic-440.wav", high = dir_ / "mic-660.wav";
    for (const auto& [wave, hz] : {std::pair{low, 440}, std::pair{high, 660}})
      ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + wave.string() + "' synth 15 sine " +
                             std::to_string(hz))
                                .c_str()),
                0);
    WriteAddInSetting(u"AudioInput", Utf8ToWide(low.string()));
    WriteAddInSetting(u"AudioOutput", u"null");
    ResetSettingsCaches();
    void* voice = dlopen(FW_TEST_TREE "/bin/QvVoice.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(voice, nullptr) << dlerror();
    auto record = reinterpret_cast<int (*)()>(dlsym(voice, "RecordNarration"));
    ASSERT_NE(record, nullptr);
    auto recorder = std::make_unique<MicrophoneSwitch>([&] {
      WriteAddInSetting(u"AudioInput", Utf8ToWide(high.string()));
      ResetSettingsCaches();
    });
    MicrophoneSwitch& r = *recorder;
    r.Then({ui::UiStep::Click(kRecord), ui::UiStep::Advance(12000), ui::UiStep::Click(kNextAction),
            ui::UiStep::Click(kRecord), ui::UiStep::Advance(10000), ui::UiStep::Click(kNextAction),
            ui::UiStep::Click(kSave), ui::UiStep::Escape()});
    {
      ui::ScopedDriver scope(std::move(recorder));
      ui::UseManualClock(true);
      record();
      ui::UseManualClock(false);
      EXPECT_EQ(r.Remaining(), 0u);
      for (const auto& e : r.Errors()) ADD_FAILURE() << WideToUtf8(e);
    }
    WriteAddInSetting(u"AudioInput", u"null");
    ResetSettingsCaches();
    for (int k : {0, 1})
      EXPECT_EQ(deck->Slides()[size_t(k)]->GetTags().Get(u"_QVSLNARR_"),
                Utf8ToWide("Narrated_00" + std::to_string(k + 1) + ".wav"));
    // In the course each slide speaks its own tone; Mute Narration silences
    // slide 1's and stays on when the learner moves on to slide 2, until
    // the learner turns it off again. (The slides wait for the learner: the
    // recorder keeps their manual advance.)
    const std::string muteNarration = "{\"do\": \"press\", \"selector\": \"#muteNarrationLabel\"}";
    course(PublishDeck(*deck, u"Narrated"), "http",
           "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"sound\", \"hz\": 440, \"on\": true},"
           "{\"do\": \"press\", \"selector\": \"#audioButton\"}," +
               muteNarration + ", {\"do\": \"sound\", \"hz\": 440, \"on\": false, \"within\": 3},"
               "{\"do\": \"next\"}, {\"do\": \"slide\", \"is\": 2},"
               "{\"do\": \"sound\", \"hz\": 660, \"on\": false, \"within\": 3}," +
               muteNarration + ", {\"do\": \"sound\", \"hz\": 660, \"on\": true}");
    dlclose(voice);
  }
  plan << "\n]}\n";
  std::ofstream(dir_ / "plan.json") << plan.str();
  const std::string command = "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' --plan '" +
                              (dir_ / "plan.json").string() + "' --screenshots '" + (dir_ / "shots").string() +
                              "' > '" + (dir_ / "play.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt");
}

// A deck set in Times New Roman, which Debian lacks, played as a course
// (its slides 13 and 14; places in the slide's points):
// - "GROUP OF THIRTY" in small capitals (runs of 32 and 20 points: G, ROUP,
//   O, F) stands on one baseline, with no blank between the runs wider than
//   a space of the larger size and the glyphs' side bearings;
// - the capital I of THIRTY has serifs: the deck stays serif;
// - the Wingdings bullet of "Forwards" (a diamond, white on a red box)
//   shows its symbol, filled, not the missing-glyph box.
TEST_F(CoursePlayTest, ASerifDeckPlaysInItsFacesWithOneBaselineAndItsWingdingsBullets) {
  FW_NEED_CORPUS();
  const fs::path player = fs::path(FW_TEST_TREE) / "Fenwright/lessonplayer";
  FW_NEED_TOOL(fw_test::Installed("chromium") && fs::exists(player / "ruffle.js"),
               "needs Chromium and the player emulator in " << player);
  const fs::path source = fw_test::CorpusFolder() / "53446.ppt";
  ASSERT_TRUE(fs::exists(source)) << "the corpus lacks " << source;
  MakeInstall(false, true, true);
  // A copy the author may save: the corpus's files are read-only.
  const fs::path writable = dir_ / "Serif source.ppt";
  fs::copy_file(source, writable);
  fs::permissions(writable, fs::perms::owner_write, fs::perm_options::add);
  auto deck = OpenAuthorDeck(writable, "Serif.ppt");
  ASSERT_GE(deck->Slides().size(), 14u);
  const std::vector<std::shared_ptr<pp::Slide>> all = deck->Slides();
  for (size_t k = 0; k < all.size(); ++k)
    if (k != 12 && k != 13) deck->RemoveSlide(all[k].get());
  ASSERT_EQ(deck->Slides().size(), 2u);
  // The slides wait for the learner.
  for (auto& slide : deck->Slides()) slide->GetTags().Set(u"_QVSLAUTO_", u"0");
  const fs::path course = PublishDeck(*deck, u"Serif");
  const std::string plan =
      "{\"courses\": [{\"folder\": " + Json(course.string()) +
      ", \"via\": \"http\", \"label\": \"serif\", \"size\": [720, 540], \"steps\": ["
      "{\"do\": \"slide\", \"is\": 1}, {\"do\": \"settle\", \"shot\": true},"
      "{\"do\": \"filled\", \"box\": [156, 248, 178, 270]},"
      "{\"do\": \"next\"}, {\"do\": \"slide\", \"is\": 2}, {\"do\": \"settle\", \"shot\": true},"
      "{\"do\": \"baseline\", \"gap\": 11, \"runs\": [[254, 56, 280, 86], [281, 56, 338, 86],"
      " [343, 56, 368, 86], [369, 56, 383, 86]]},"
      "{\"do\": \"serif\", \"box\": [427, 62, 434, 86]}]}]}\n";
  std::ofstream(dir_ / "plan.json") << plan;
  const std::string command = "python3 '" FW_SOURCE_DIR "/scripts/checks.d/course_play.py' --plan '" +
                              (dir_ / "plan.json").string() + "' --screenshots '" + (dir_ / "shots").string() +
                              "' > '" + (dir_ / "play.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << Bytes(dir_ / "play.txt");
}

}  // namespace
