// SeminarTitles.xml: the course with its topics, their slides in order, the
// slides' smart objects, the LMS rules and the background-audio playlist,
// as the converter reads it. The file is Windows text: carriage return and
// line feed, the active code page, numbers in decimal.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/PresentationTagTable.h"
#include "shared/SmartObjects.h"
#include "staging/DPreconverter.h"
#include "staging/StagingApp.h"
#include "staging/StagingResources.h"
#include "staging/StagingText.h"

using platform::com::ComError;
using staging::AttributeEscape;
using staging::EqualsNoCase;
using staging::LeadingInt;
using staging::Num;
namespace ui = platform::ui;

namespace {

// Tag table entries read here.
constexpr int kTopicCountTag = 1, kScoredTag = 3, kRequiredScoreTag = 4, kBackgroundAudioTag = 7;
constexpr int kVolumeTag = 9, kRepeatTag = 11;
constexpr int kSlideTopicTag = 14, kSlideTocNameTag = 15, kSlideRequiredTag = 16;
// Ids that Ask returns. The warnings below go on for Yes alone; any other answer stops the
// publish.
constexpr int kIdYes = 6, kIdNo = 7, kIdCancel = 2;

// Null means std::rand. One pointer serves all converters, so a source that is set stays in force
// until it is replaced.
int (*randomSource)() = nullptr;

// A slide's topic tag: topic, order and the slide id it was written for.
// A part without its "-" reads as empty (0) before it and whole after it.
struct TopicTag {
  // A slideId of 0 means the tag names no slide, and TagIsForeign then accepts it on any slide.
  int32_t topic = 0, order = 0, slideId = 0;
};

// "2-5-260" gives topic 2, order 5, slide 260. With dashes missing, the value moves to the last
// part: "2-5" is topic 2, order 0, slide 5, and a bare "7" is slide 7 with topic and order 0.
TopicTag ParseTopicTag(const std::u16string& tag) {
  auto split = [](const std::u16string& text, std::u16string& before, std::u16string& after) {
    size_t dash = text.find(u'-');
    before = dash == std::u16string::npos ? std::u16string() : text.substr(0, dash);
    after = dash == std::u16string::npos ? text : text.substr(dash + 1);
  };
  TopicTag t;
  std::u16string topic, rest, order, id;
  split(tag, topic, rest);
  split(rest, order, id);
  t.topic = LeadingInt(topic), t.order = LeadingInt(order), t.slideId = LeadingInt(id);
  return t;
}

// The tag names another slide than the one it is on: a copied slide.
bool TagIsForeign(const TopicTag& t, long realId) { return t.slideId != 0 && t.slideId != realId; }

std::u16string Numbered(long number, const std::u16string& name) { return Num(number) + u". " + name; }

}  // namespace

// The non-empty topic definitions 1..count by number, from one reading of
// the document properties: a count the file gives costs nothing beyond the
// properties that are there.
std::map<long, std::u16string> DPreconverter::TopicDefinitions(long count) {
  // The tag name for 0 ends in its single digit; without it, what is left is the text that all
  // topic names start with.
  const std::u16string prefix = MakeTopicNameTag(0).substr(0, MakeTopicNameTag(0).size() - 1);
  std::map<long, std::u16string> definitions;
  for (const auto& [name, value] : controller_.GetDocumentProperties(u"CustomDocumentProperties")) {
    // At most nine characters may follow the prefix, so the number stays below 1,000,000,000 and
    // fits in 32 bits. Topics with an empty definition are left out, so they get no Topic element
    // later.
    if (value.empty() || name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
        name.compare(0, prefix.size(), prefix) != 0)
      continue;
    long n = LeadingInt(name.substr(prefix.size()));
    // Only the name "%d" makes of the number is that topic's.
    if (n < 1 || n > count || MakeTopicNameTag(n) != name) continue;
    // The map sorts by number, so topic 10 comes after topic 2 whatever the order of the
    // properties. Should a number turn up twice, emplace keeps the first.
    definitions.emplace(n, value);
  }
  return definitions;
}

void DPreconverter::SetRandomSource(int (*source)()) { randomSource = source; }

std::u16string DPreconverter::MakeRandomId(int length) {
  std::u16string id;
  for (int i = 0; i < length; ++i) {
    // A source may return negative numbers, and the remainder then is negative too. Adding 25 and
    // reducing again brings it back into range: -3 becomes 22, the letter W.
    int r = randomSource ? randomSource() : std::rand();
    // 25 letters: "Z" never comes.
    id += char16_t(u'A' + ((r % 25) + 25) % 25);
  }
  return id;
}

// Line breaks go first, or the encoder would turn them into escapes inside the name. Callers put
// the result straight into an attribute, without AttributeEscape.
std::u16string DPreconverter::EncodeName(const std::u16string& text) {
  return UrlEncodeUtf8(StripLineBreaks(text));
}

// Every question of the publish passes through here, so the application decides in one place how
// it is shown.
int DPreconverter::Ask(const std::u16string& text, uint32_t style) {
  return StagingApp().DoMessageBox(text, style, 0);
}

std::u16string DPreconverter::GetSeminarName() {
  std::u16string name = controller_.GetPresentationBaseName();
  // The character before the last comma goes with it; the converter's
  // course names rely on this.
  size_t comma = name.rfind(u',');
  // "Intro , v2" becomes "Intro", but "Intro, v2" becomes "Intr". A comma in first place needs its
  // own case: 0 - 1 wraps round to npos, and substr would return the whole name.
  if (comma != std::u16string::npos) name = comma == 0 ? std::u16string() : name.substr(0, comma - 1);
  return name;
}

std::u16string DPreconverter::GetSeminarTitle() { return controller_.GetCourseTitle(); }

std::u16string DPreconverter::GetSlideTopicTag(long slide) {
  return controller_.GetSlideTag(slide, kSlideTopicTag);
}

// The contents name counts only while topics are in use; without one the slide title is taken.
std::u16string DPreconverter::GetSlideTocName(long slide) {
  if (useTopics_) {
    std::u16string name = controller_.GetSlideTag(slide, kSlideTocNameTag);
    if (!name.empty()) return name;
  }
  return controller_.GetSlideTitle(slide);
}

std::u16string DPreconverter::GetQuizWeighting(long slide) {
  // The second smart object's weight, as the converter expects it.
  return controller_.GetSmartObjectField(slide, 1, kSoWeight);
}

bool DPreconverter::WarnHiddenSlides() {
  if (hiddenSlidesWarned_) return true;
  // Set before the question is asked, so the slide scan can call this for every hidden slide and
  // the author answers once. Unlike the other warnings, a Yes here leaves courseStatus_ alone.
  hiddenSlidesWarned_ = true;
  std::u16string text =
      u"This presentation contains 1 or more hidden slides.  \n"
      u"You may continue to publish, however these slides marked as hidden will not show up \n"
      u"in the published presentation. \n"
      u"You can unhide these slides by selecting the slide and and toggling the \n"
      u"\"Slide Show\" => \"Hide Slide\" option in the PowerPoint menu.\n \n"
      u"Continue anyway?";
  if (Ask(text, ui::kMbYesNo | ui::kMbIconExclamation) == kIdYes) return true;
  // -2 marks a publish that the author stopped; the false returned with it ends ProcessTopics
  // before anything is written.
  resultCode_ = -2;
  return false;
}

bool DPreconverter::WarnSlideOrder() {
  if (slideOrderWarned_) return true;
  slideOrderWarned_ = true;
  std::u16string text =
      u"Unable to correctly determine slide order.  \n"
      u"This can lead to undesirable behaviour when viewing the converted presentation.\n"
      u"You may continue to publish, however there may be missing slides or slides out of order \n"
      u"in the published presentation. \n"
      u"You can correct this by using the \"Organize Table Of Contents\" feature.\n \n"
      u"Continue anyway?";
  if (Ask(text, ui::kMbYesNo | ui::kMbIconExclamation) == kIdYes) {
    // Status 2 records that the author went on despite a warning. ProcessTopics sets 1 only while
    // the status is still 0, so this value survives to the end.
    courseStatus_ = 2;
    return true;
  }
  resultCode_ = -2;
  return false;
}

// Called once the topics have been put together, when the full count is known, but before the file
// is written.
bool DPreconverter::WarnUnassignedSlides(long count) {
  if (unassignedSlidesWarned_) return true;
  unassignedSlidesWarned_ = true;
  std::u16string text =
      u"This presentation contains " + Num(count) + u" unassigned slide" + (count > 1 ? u"s" : u"") + u".\n" +
      u"You may continue to publish, however these slides will not show up\n"
      u"in the published presentation. \n"
      u"You can assign these slides by using the \"Organize Table Of Contents\" feature.\n \n"
      u"Continue anyway?";
  if (Ask(text, ui::kMbYesNo | ui::kMbIconExclamation) == kIdYes) {
    courseStatus_ = 2;
    return true;
  }
  resultCode_ = -2;
  return false;
}

// There is no asked-already flag here, as the text names one slide: three visible slides with lost
// topics bring three questions.
bool DPreconverter::ConfirmVanishedTopic(long slide) {
  std::u16string correct;
  StagingApp().Instance()->LoadString(kCorrectTopicStringId, correct);
  std::u16string text =
      u"Slide " + Num(slide) + u" is VISIBLE but it is assigned to a topic that no longer exists. " + correct;
  if (Ask(text, ui::kMbYesNo | ui::kMbIconQuestion) == kIdYes) {
    courseStatus_ = 2;
    return true;
  }
  resultCode_ = -2;
  return false;
}

// Clears topic tags whose topic has no definition any more. False means the author stopped the
// publish; a COM error ends the pass early but still returns true.
bool DPreconverter::ValidateTopics() {
  try {
    if (!useTopics_ || LeadingInt(controller_.GetPresentationTag(kTopicCountTag)) == 0) return true;
    long count = controller_.GetSlideCount();
    for (long s = 1; s <= count; ++s) {
      std::u16string tag = GetSlideTopicTag(s);
      if (tag.empty()) continue;
      TopicTag t = ParseTopicTag(tag);
      // A copied slide keeps the tag of its original. It is passed over without a question, and
      // the slide scan in ProcessTopics counts it as unassigned.
      if (TagIsForeign(t, controller_.GetSlideID(s))) continue;
      if (!controller_.GetCustomProperty(MakeTopicNameTag(t.topic)).empty()) continue;
      // Hidden slides share one question for the whole run, so after a Yes the tags of further
      // hidden slides are removed without asking. Visible slides are asked about one by one.
      bool go = controller_.IsSlideHidden(s) ? WarnSlideOrder() : ConfirmVanishedTopic(s);
      if (!go) return false;
      // The slide counts as unassigned from now on.
      controller_.DeleteSlideTag(s, kSlideTopicTag);
    }
  } catch (const ComError&) {
    // The remaining slides are left as they are.
  }
  return true;
}

std::u16string DPreconverter::WriteSlideElement(long slide, long page, const std::u16string& text) {
  std::u16string quiz;
  if (controller_.CountQuizzes(slide) > 0)
    quiz = u" quizWeighting='" + AttributeEscape(GetQuizWeighting(slide)) + u"'";
  std::u16string required = controller_.GetSlideTag(slide, kSlideRequiredTag);
  // Anything but "false", in any case, makes the slide required, and that includes a missing tag.
  if (!EqualsNoCase(required, u"false")) required = u"true";
  return u"<Slide id='" + Num(controller_.GetSlideID(slide)) + u"' name='" + EncodeName(text) +
         u"' pageno='" + Num(page) + u"'" + quiz + u" required='" + required + u"'>\n" +
         WriteSmartObjects(slide) + u"</Slide>\n";
}

std::u16string DPreconverter::WriteSmartObjects(long slide) {
  long count = controller_.CountSmartObjects(slide);
  // Slides without smart objects get no element at all, not an empty one.
  if (count <= 0) return u"";
  std::u16string out = u"<smartObjects>\n";
  for (long i = 0; i < count; ++i) {
    auto field = [&](int kind) { return controller_.GetSmartObjectField(slide, i, kind); };
    std::u16string id = field(kSoId), type = field(kSoType), required = field(kSoRequired);
    std::u16string scored = field(kSoScored), visit = field(kSoVisitReporting);
    std::u16string interactions = field(kSoInteractionCount), pass = field(kSoPassSlide);
    std::u16string fail = field(kSoFailSlide), mastery = field(kSoMasteryScore), weight = field(kSoWeight);
    // An object stays scored only if it is required, is a quiz and belongs to a scored course.
    // When all three hold, the field's own value is written as it stands.
    if (!EqualsNoCase(required, u"true")) scored = u"false";
    if (!courseScored_ || !EqualsNoCase(type, u"quiz")) scored = u"false";
    if (!EqualsNoCase(visit, u"false")) visit = u"true";
    if (id.empty() || LeadingInt(id) == 0) {
      // An object without a usable number gets one from a counter that runs on over all slides, so
      // generated ids do not repeat within the course. 7 gives "so0007"; 12345 is already long
      // enough and gives "so12345".
      std::u16string n = Num(smartObjectCounter_++);
      id = u"so" + std::u16string(n.size() < 4 ? 4 - n.size() : 0, u'0') + n;
    }
    out += u"<smartObject id='" + AttributeEscape(id) + u"' type='" + AttributeEscape(type) +
           u"' required='" + AttributeEscape(required) + u"' scored='" + AttributeEscape(scored) +
           u"' visitreporting='" + AttributeEscape(visit) + u"' interactions='" +
           AttributeEscape(interactions) + u"' passSlideIndex='" + AttributeEscape(pass) +
           u"' failSlideIndex='" + AttributeEscape(fail) + u"'>\n";
    out += u"<masteryScore>" + AttributeEscape(mastery) + u"</masteryScore>\n";
    out += u"<weight>" + AttributeEscape(weight) + u"</weight>\n";
    out += u"</smartObject>\n";
  }
  return out + u"</smartObjects>\n";
}

// Relies on courseScored_, which ProcessTopics sets first. A scored course completes on "passed"
// with the average score active, any other on "completed".
std::u16string DPreconverter::WriteLmsRules() {
  std::u16string score = controller_.GetPresentationTag(kRequiredScoreTag);
  if (score.empty()) score = u"75";
  std::u16string out = u"<Rules>\n";
  out += u"<LMS type=\"" + AttributeEscape(lmsMode_) + u"\" />\n";
  out += u"<reportedScore>average</reportedScore>\n";
  out += courseScored_ ? u"<onComplete>passed</onComplete>\n" : u"<onComplete>completed</onComplete>\n";
  out += u"<timeLimit active=\"false\">01:00:00</timeLimit>\n";
  // One side of the + must be a string object, since two literals cannot be added.
  out += u"<averageQuizMasteryScore active=\"" + std::u16string(courseScored_ ? u"true" : u"false") +
         u"\" >\n" + AttributeEscape(score) + u"</averageQuizMasteryScore>\n";
  out += u"<superQuizMasteryScore active=\"false\">75</superQuizMasteryScore>\n";
  out += u"<individualQuizMasteryScore active=\"false\" />\n";
  return out + u"</Rules>\n";
}

std::u16string DPreconverter::WritePlaylists(const std::u16string& assetsFolder) {
  std::u16string on = controller_.GetPresentationTag(kBackgroundAudioTag);
  if (on != u"1" && !EqualsNoCase(on, u"true")) return u"";
  std::u16string path = controller_.GetBackgroundAudioPath(assetsFolder);
  if (path.empty() || !::FileExists(path)) return u"";
  // Used when the tags are empty: repeat without end, and half volume, which is written as 50 / 4
  // = 12.
  int32_t repeat = -1, volume = 50;
  std::u16string text = controller_.GetPresentationTag(kRepeatTag);
  if (!text.empty()) {
    int32_t v = LeadingInt(text);
    repeat = v >= 0 && v <= 254 ? v : -1;  // 255 (continuous) is written as -1
  }
  text = controller_.GetPresentationTag(kVolumeTag);
  // Clamped to 0..100 before the division, so 130 counts as 100 and is written as 25.
  if (!text.empty()) volume = std::min(100, std::max(0, LeadingInt(text)));
  // The player's volume scale is a quarter of the percentage.
  return u"<playlist id=\"pl1\" name=\"bgaudio\" repeat=\"" + Num(repeat) + u"\" volume=\"" +
         Num(volume / 4) + u"\">\n<track id=\"tr1\" filename=\"" + AttributeEscape(path) +
         u"\" />\n</playlist>\n";
}

// Builds the whole document in memory and writes it in one go at the end, so a publish stopped by
// a question leaves SeminarTitles.xml untouched.
bool DPreconverter::ProcessTopics(const std::u16string& sourceAssets) {
  const long count = controller_.GetSlideCount();
  // Both counters and courseScored_ below have to be set before the first slide element is made,
  // which uses them for its number, its object ids and its scoring.
  slideCounter_ = 1;
  smartObjectCounter_ = 0;
  std::u16string scored = controller_.GetPresentationTag(kScoredTag);
  // A course without the tag counts as scored.
  courseScored_ = scored.empty() || LeadingInt(scored) > 0;
  long topics = useTopics_ ? LeadingInt(controller_.GetPresentationTag(kTopicCountTag)) : 0;
  std::u16string seminarName = EncodeName(GetSeminarName());
  std::u16string xml = u"<Seminar name='" + seminarName + u"' title='" + EncodeName(GetSeminarTitle()) +
                       u"' id='" + MakeRandomId(10) + u"'><Topics>\n";

  if (topics <= 0) {
    // Without topics, all visible slides go into one hidden topic named after the course. Hidden
    // slides are dropped here without a warning.
    xml += u"<Topic name='" + seminarName + u"' hidden='true'>\n";
    long page = 1;
    for (long s = 1; s <= count; ++s) {
      if (controller_.IsSlideHidden(s)) continue;
      xml += WriteSlideElement(s, page++, Numbered(slideCounter_, GetSlideTocName(s)));
      ++slideCounter_;
    }
    xml += u"</Topic>\n";
  } else {
    if (config_.flashFormat == 5) {
      std::u16string question;
      StagingApp().Instance()->LoadString(kFlash6QuestionStringId, question);
      int answer = Ask(question, ui::kMbYesNoCancel | ui::kMbIconQuestion);
      // Closing the question or choosing Cancel counts as a stop, not as a No.
      if (answer != kIdYes && answer != kIdNo) {
        // The author stops the publish.
        resultCode_ = -2;
        return false;
      }
      flash6Answer_ = answer == kIdYes ? 1 : 0;
    }
    // Has to run before the scan below, which reads the tags again and must find the orphaned ones
    // already gone.
    if (!ValidateTopics()) return false;

    // Slide scan: topic, order and page of each slide.
    std::vector<int32_t> topic(size_t(count) + 1, 0), order(size_t(count) + 1, 0), page(size_t(count) + 1, 0);
    long unassigned = 0, p = 1;
    for (long s = 1; s <= count; ++s) {
      long id = controller_.GetSlideID(s);
      if (!controller_.IsSlideHidden(s)) {
        // Hidden slides use up no page number: with slide 2 of 4 hidden, the pages are 1, 0, 2, 3.
        page[size_t(s)] = int32_t(p++);
      } else if (!WarnHiddenSlides()) {
        return false;
      }
      std::u16string tag = GetSlideTopicTag(s);
      TopicTag t = ParseTopicTag(tag);
      if (tag.empty() || TagIsForeign(t, id)) {
        // Counted whether the slide is visible or hidden, since the page number was dealt with
        // above.
        ++unassigned;
        continue;
      }
      topic[size_t(s)] = t.topic, order[size_t(s)] = t.order;
    }

    for (const auto& [t, definition] : TopicDefinitions(topics)) {
      std::u16string name = definition, hidden = u"false";
      size_t dash = definition.find(u'-');
      // A number before the first dash is the hidden flag: "1-Appendix" is the hidden topic
      // "Appendix", "0-Intro" the visible topic "Intro". Without a dash, or with one in first
      // place, the whole text is the name.
      if (dash != std::u16string::npos && dash > 0) {
        name = definition.substr(dash + 1);
        if (LeadingInt(definition.substr(0, dash)) >= 1) hidden = u"true";
      }
      // Ordered by order number; equal numbers keep presentation order.
      std::vector<long> slides;
      for (long s = 1; s <= count; ++s) {
        if (topic[size_t(s)] != t || page[size_t(s)] == 0) continue;
        // Insertion behind all entries with a lower or equal order. Orders 2, 1, 2 on slides 1, 2,
        // 3 give the sequence 2, 1, 3.
        auto at = slides.begin();
        while (at != slides.end() && order[size_t(*at)] <= order[size_t(s)]) ++at;
        slides.insert(at, s);
      }
      xml += u"<Topic name='" + EncodeName(name) + u"'  hidden='" + hidden + u"'>\n";
      for (long s : slides) {
        // The page number is the place in the presentation, while the number before the name is
        // the place in the contents and runs on from topic to topic. In the sequence 2, 1, 3 the
        // first entry is "1. " with page 2.
        xml += WriteSlideElement(s, page[size_t(s)], Numbered(slideCounter_, GetSlideTocName(s)));
        ++slideCounter_;
      }
      xml += u"</Topic>\n";
    }
    if (unassigned > 0 && !WarnUnassignedSlides(unassigned)) return false;
  }

  xml += u"</Topics>\n" + WriteLmsRules() + WritePlaylists(sourceAssets) + u"</Seminar>\n";
  // A failed write returns false without setting resultCode_, unlike a stop by the author.
  if (!DPreconvertConfig::WriteTextFile(CombinePath(targetFolder_, u"SeminarTitles.xml"), xml)) return false;
  // 1 stands for a course with topics that went through without a status-changing warning; a 2 set
  // earlier is kept.
  if (topics > 0 && courseStatus_ == 0) courseStatus_ = 1;
  return true;
}
