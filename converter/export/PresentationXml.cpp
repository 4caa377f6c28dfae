/*
 * Builds presentation.xml as a tree in memory and saves it in one step at the end, after the
 * description file of each listed slide has been written. Write loads SeminarTitles.xml first and
 * takes the course title, rules, playlist and topics from it, while links and slides come from the
 * presentation itself. The topics pass also fills the pass and fail map, which Write clears at its
 * start, so it has to run before slide descriptions if a lookup is to find more than -1. Names in
 * the seminar file are copied on in their percent-encoded form and decoded just to test them or to
 * make title movies.
 */
#include "converter/export/PresentationXml.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/export/LessonRecords.h"
#include "converter/export/XMLFenwright.h"
#include "converter/reader/Presentation.h"
#include "converter/media/MediaExport.h"
#include "converter/reader/Sound.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Escape.h"
#include "shared/DLabelThemes.h"
#include "shared/Encoding.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

constexpr char kPlayerVersion[] = "4.7.1.326";
// Added to the running track number to form the id of a playlist sound: the first file gets 90001.
constexpr int kPlaylistSoundIdBase = 90000;

void Log(const Presentation& p, const std::string& text, int level) {
  if (ConversionLog* log = p.GetLog()) log->Debug(text, level);
}

// Percent-encoded UTF-8, which is plain ASCII.
std::string Encoded(const std::u16string& text) { return WideToUtf8(UrlEncodeUtf8(text)); }

// The new element is linked to its parent at once, so the order of calls is the order in the file.
// The document owns the memory, and this also works under a root that is not yet inserted.
XMLElement* Child(XMLElement& parent, const char* name) {
  return parent.InsertEndChild(parent.GetDocument()->NewElement(name))->ToElement();
}

// An absent attribute stays absent in the output, while an empty one is copied as empty.
void CopyAttribute(XMLElement& to, const XMLElement& from, const char* name) {
  if (const char* value = from.Attribute(name)) to.SetAttribute(name, value);
}

// The pointer belongs to the element's document and is good only while that attribute stays
// unchanged.
const char* AttributeOrEmpty(const XMLElement& e, const char* name) {
  const char* value = e.Attribute(name);
  return value ? value : "";
}

// An attribute's decimal text; absent, empty or no number gives -1.
int64_t SlideIndex(const XMLElement& e, const char* name) {
  const char* text = e.Attribute(name);
  if (!text || !*text) return -1;
  char* end = nullptr;
  // strtoll sets errno on overflow but never resets it, so a stale ERANGE would turn a good number
  // into -1.
  errno = 0;
  long long value = std::strtoll(text, &end, 10);
  // Digits followed by other text still count: "7b" gives 7, while "abc" leaves end at the start
  // and gives -1.
  return end == text || errno == ERANGE ? -1 : int64_t(value);
}

// Names of SeminarTitles.xml: percent-encoded UTF-8.
std::u16string DecodedName(const char* name) { return UrlDecodeUtf8(AnsiToWide(name)); }

bool NameNeedsTitleMovie(const char* name) { return name && HasCharsAboveLatin1(DecodedName(name), true); }

}  // namespace

void SetCDataText(XMLElement& element, const std::string& given) {
  // XML carries no control characters but tab, line feed and carriage
  // return: a vertical tab (a line break inside a paragraph) becomes a line
  // feed, the others are left out.
  const std::string text = platform::base::XmlHoldableText<std::string>(given);
  // SetText makes the text node even for an empty string, so FirstChild below is never null.
  element.SetText(text.c_str());
  // The cleaned text is tested, not the given one: leaving out a control character can join "]]"
  // and ">" into the sequence a CDATA section cannot hold.
  if (text.find("]]>") == std::string::npos) element.FirstChild()->ToText()->SetCData(true);
}

PresentationXmlSettings PresentationXmlSettings::FromAddIn() {
  PresentationXmlSettings s;
  s.pptVersion = ReadAddInSetting(std::u16string(u"PPTVersion"));
  s.logo = ReadAddInSetting(std::u16string(u"PlayerLogo"));
  s.bgColor = ReadAddInSetting(std::u16string(u"PlayerBGColor"));
  s.headshot = ReadAddInSetting(std::u16string(u"PlayerHeadshot"));
  s.headshotText = ReadAddInSetting(std::u16string(u"PlayerHeadshotText"));
  DLabelThemes themes;
  s.headshotShown =
      themes.IsControlVisible(0, kHeadshotControl) || themes.IsControlVisible(1, kHeadshotControl);
  s.generateTocShapes = GetGenerateTOCShapesSetting();
  // With an error code the call does not throw when the folder cannot be read; the working folder
  // is then empty.
  std::error_code ec;
  s.workingFolder = std::filesystem::current_path(ec).string();
  return s;
}

void PassFailMaps::Clear() {
  pass_.clear();
  fail_.clear();
}

// Both maps take the key together, so an interaction with only a pass slide stores -1 as its fail
// slide.
void PassFailMaps::Store(const XMLElement& smartObject, int64_t key) {
  pass_[key] = SlideIndex(smartObject, "passSlideIndex");
  fail_[key] = SlideIndex(smartObject, "failSlideIndex");
}

// A stored -1 and a missing key look the same to the caller. After an entry with a pass slide of 4
// and no fail slide, the result is "4" and "-1".
std::pair<std::string, std::string> PassFailMaps::Lookup(int64_t key) const {
  auto pass = pass_.find(key);
  auto fail = fail_.find(key);
  return {std::to_string(pass == pass_.end() ? -1 : pass->second),
          std::to_string(fail == fail_.end() ? -1 : fail->second)};
}

// Only a reference to the presentation is kept, so it must outlive the writer.
PresentationXmlWriter::PresentationXmlWriter(Presentation& presentation, PresentationXmlSettings settings)
    : presentation_(presentation), settings_(std::move(settings)) {}

bool PresentationXmlWriter::Write() {
  return Guarded("Presentation::CreatePresentationXML", [&] {
    Presentation& p = presentation_;
    const std::string path = CombinePath(NativePath(p.GetExportFolder()), "presentation.xml");
    passFail_.Clear();

    XMLDocument seminar;
    const std::u16string seminarPath = GetPathFolder(p.GetFileName()) + u"SeminarTitles.xml";
    // A missing and a malformed file are treated alike: loaded stays false, links and topics stay
    // empty, and the slides are listed one by one further down.
    const bool loaded = seminar.LoadFile(NativePath(seminarPath).c_str()) == tinyxml2::XML_SUCCESS;
    // A file without Seminar, Rules, Topics or playlist reads those parts
    // as empty.
    XMLElement* seminarRoot = loaded ? seminar.FirstChildElement("Seminar") : nullptr;

    XMLDocument doc;
    doc.InsertEndChild(doc.NewComment("DOCTYPE presentation SYSTEM \"presentation.dtd\""));
    // The root is inserted only once it is complete. Until then the document still tracks it as an
    // unlinked node and frees it if an exception leaves this function.
    XMLElement* root = doc.NewElement("presentation");

    XMLElement* version = Child(*root, "version");
    version->SetAttribute("ppt", WideToUtf8(settings_.pptVersion).c_str());
    version->SetText(kPlayerVersion);
    const std::string title = Encoded(StripLineBreaks(p.GetPresentationName()));
    SetCDataText(*Child(*root, "title"), title);
    const char* courseTitle = seminarRoot ? seminarRoot->Attribute("title") : nullptr;
    // The seminar's title goes out as it stands; if it is absent or empty, the presentation's
    // encoded name serves for both titles.
    SetCDataText(*Child(*root, "courseTitle"), courseTitle && *courseTitle ? courseTitle : title);
    Child(*root, "fonts")->SetAttribute("fileName", ("fonts/" + p.fontMovieName + ".swf").c_str());
    Child(*root, "logo")->SetAttribute("fileName", Encoded(settings_.logo).c_str());
    Child(*root, "colors")->SetAttribute("bgcolor", WideToUtf8(settings_.bgColor).c_str());

    XMLElement* headshot = Child(*root, "headshot");
    if (settings_.headshotShown) {
      headshot->SetAttribute("id", "hs0");
      // Either an image or a text is enough for the info element, and both children are then
      // written, the missing one empty. A hidden headshot leaves a bare element without an id.
      if (!settings_.headshot.empty() || !settings_.headshotText.empty()) {
        XMLElement* info = Child(*headshot, "headshotinfo");
        Child(*info, "img")->SetAttribute("url", Encoded(settings_.headshot).c_str());
        SetCDataText(*Child(*info, "text"), Encoded(settings_.headshotText));
      }
    }
    Child(*root, "windowMode")->SetAttribute("type", "%windowMode%");

    XMLElement* rules = Child(*root, "rules");
    // The nodes are cloned because a tinyxml2 node belongs to the document that made it and cannot
    // be inserted into another.
    if (XMLElement* in = seminarRoot ? seminarRoot->FirstChildElement("Rules") : nullptr)
      for (const XMLNode* n = in->FirstChild(); n; n = n->NextSibling())
        rules->InsertEndChild(n->DeepClone(&doc));

    Log(p, "Generating PlayLists", ConversionLog::kInfo);
    XMLElement* playlist = Child(*root, "playlist");
    XMLElement* in = seminarRoot ? seminarRoot->FirstChildElement("playlist") : nullptr;
    if (in && in->FirstChild()) {
      for (const char* a : {"id", "name", "repeat", "volume"}) CopyAttribute(*playlist, *in, a);
      int track = 1;
      for (XMLElement* e = in->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string file = AttributeOrEmpty(*e, "filename");
        Log(p, file, 1);
        auto sound = std::make_unique<Sound>(AnsiToWide(file));
        // The id follows the track number, not the file's position: if the first file yields two
        // movies, the second file gets 90003.
        sound->SetId(track + kPlaylistSoundIdBase);
        std::vector<std::string> names;
        Export2SWF(*sound, &p, &names);
        if (ConversionLog* log = p.GetLog()) log->CountProcessedSound();
        // One sound file can yield several movies, each a track of its own. A file that yields
        // none uses up no number, so the track ids have no gaps.
        for (const std::string& name : names) {
          XMLElement* t = Child(*playlist, "track");
          t->SetAttribute("id", ("tr" + std::to_string(track)).c_str());
          t->SetAttribute("filename", name.c_str());
          ++track;
        }
      }
    }

    Log(p, "Generating links", ConversionLog::kInfo);
    XMLElement* links = Child(*root, "links");
    if (loaded) WriteLinks(*links);

    Log(p, "Generating topics", ConversionLog::kInfo);
    XMLElement* topics = Child(*root, "topics");
    // Title movies need the setting, a maker and at least one name beyond Latin-1; the walk over
    // the names comes last because it costs the most. A failed topics walk does not stop the
    // export.
    if (loaded)
      WriteTopics(seminar, *topics,
                  settings_.generateTocShapes && titleMovies_ && TopicNamesNeedTitleMovies(seminar));

    // Slide entries and description files follow the lesson pass: hidden
    // slides are skipped unless every slide is hidden.
    const int32_t hidden = CountHiddenSlides(p);
    const int32_t count = p.slides.Count();
    // Without slides the pointer stays null, which is harmless because the loop below then has
    // nothing to visit. With a seminar file the element is written but stays empty, as the topics
    // list the slides.
    XMLElement* slides = count > 0 ? Child(*root, "slides") : nullptr;
    int k = 1;
    for (Slide* s : p.slides.Items<Slide>()) {
      // Skipped slides do not advance k, so numbers count listed slides: if the second of three is
      // hidden, the third becomes s2 with slide_2.xml.
      if (!IsSlideListed(s->HasTransition() && s->IsHidden(), hidden, count)) continue;
      if (!loaded) {
        XMLElement* e = Child(*slides, "slide");
        e->SetAttribute("id", ("s" + std::to_string(k)).c_str());
        e->SetAttribute("fileName", ("slide_" + std::to_string(k) + ".xml").c_str());
        e->SetAttribute("required", "true");
        SetCDataText(*Child(*e, "title"), std::to_string(k) + ". " + WideToUtf8(s->GetTitle()));
      }
      // This must follow WriteTopics, which fills the pass and fail map.
      WriteSlideDescription(*s, k);
      ++k;
    }

    doc.InsertEndChild(root);
    if (doc.SaveFile(path.c_str()) != tinyxml2::XML_SUCCESS)
      throw WException("presentation.xml cannot be written", path, "Presentation::CreatePresentationXML",
                       ConversionLog::kSeverityMajor);
    return true;
  });
}

// Empty parts of a hyperlink leave their attribute out altogether; only the id is written for each
// link.
void PresentationXmlWriter::WriteLinks(XMLElement& links) {
  for (const Hyperlink* h : presentation_.hyperlinks.Items<Hyperlink>()) {
    XMLElement* link = Child(links, "link");
    link->SetAttribute("id", ("k" + std::to_string(h->GetLinkId())).c_str());
    if (!h->address.empty()) link->SetAttribute("url", Encoded(h->address).c_str());
    if (!h->location.empty()) link->SetAttribute("target", Encoded(h->location).c_str());
    if (!h->friendlyName.empty()) link->SetAttribute("tip", Encoded(h->friendlyName).c_str());
  }
}

bool PresentationXmlWriter::TopicNamesNeedTitleMovies(const XMLDocument& seminar) {
  try {
    const XMLElement* root = seminar.FirstChildElement("Seminar");
    const XMLElement* topics = root ? root->FirstChildElement("Topics") : nullptr;
    if (!topics) return false;
    for (const XMLElement* t = topics->FirstChildElement(); t; t = t->NextSiblingElement()) {
      if (!platform::base::EqualsNoCase(AttributeOrEmpty(*t, "hidden"), "true") &&
          NameNeedsTitleMovie(t->Attribute("name")))
        return true;
      // Slide names count even under a hidden topic, since WriteTopics makes movies for those
      // slides too.
      for (const XMLElement* s = t->FirstChildElement(); s; s = s->NextSiblingElement())
        if (NameNeedsTitleMovie(s->Attribute("name"))) return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

// No maker, a null or empty name and an exception all give an empty string, and the caller then
// leaves the attribute out. One failed movie therefore never stops the topics.
std::string PresentationXmlWriter::TitleMovie(const char* name, int kind) {
  try {
    if (!titleMovies_ || !name) return {};
    std::u16string text = DecodedName(name);
    if (text.empty()) return {};
    Log(presentation_, "Generating topic shape", 1);
    return titleMovies_(text, kind);
  } catch (...) {
    return {};
  }
}

bool PresentationXmlWriter::WriteTopics(const XMLDocument& seminar, XMLElement& topics, bool titleMovies) {
  try {
    const XMLElement* root = seminar.FirstChildElement("Seminar");
    const XMLElement* in = root ? root->FirstChildElement("Topics") : nullptr;
    if (!in) return true;
    auto movies = [&](XMLElement& e, const char* name) {
      if (!titleMovies) return;
      std::string toc = TitleMovie(name, 1), tip = TitleMovie(name, 2);
      if (!toc.empty()) e.SetAttribute("tocSWF", toc.c_str());
      if (!tip.empty()) e.SetAttribute("tipSWF", tip.c_str());
    };
    // The slide counter runs on across topics: after a first topic of three slides, the second
    // topic starts at s4.
    int t = 1, s = 1;
    for (const XMLElement* topicIn = in->FirstChildElement(); topicIn;
         topicIn = topicIn->NextSiblingElement(), ++t) {
      const char* hiddenText = AttributeOrEmpty(*topicIn, "hidden");
      const bool hidden = platform::base::EqualsNoCase(hiddenText, "true");
      XMLElement* topic = Child(topics, "topic");
      topic->SetAttribute("id", ("t" + std::to_string(t)).c_str());
      // A hidden topic keeps the input's spelling, such as "TRUE"; every other value is written as
      // "false".
      topic->SetAttribute("hidden", hidden ? hiddenText : "false");
      if (!hidden) movies(*topic, topicIn->Attribute("name"));
      SetCDataText(*Child(*topic, "title"), hidden ? "" : AttributeOrEmpty(*topicIn, "name"));
      XMLElement* slides = Child(*topic, "slides");
      for (const XMLElement* entry = topicIn->FirstChildElement(); entry;
           entry = entry->NextSiblingElement(), ++s) {
        XMLElement* slide = Child(*slides, "slide");
        slide->SetAttribute("id", ("s" + std::to_string(s)).c_str());
        const std::string pageno = AttributeOrEmpty(*entry, "pageno");
        // The id counts entries but the file follows the page number: the fifth entry with pageno
        // 3 is s5 and names slide_3.xml.
        slide->SetAttribute("fileName", ("slide_" + pageno + ".xml").c_str());
        CopyAttribute(*slide, *entry, "required");
        movies(*slide, entry->Attribute("name"));
        SetCDataText(*Child(*slide, "title"), AttributeOrEmpty(*entry, "name"));
        const XMLElement* smartIn = entry->FirstChildElement("smartObjects");
        if (!smartIn) continue;
        XMLElement* smart = Child(*slide, "smartObjects");
        // The page number is the key for pass and fail slides. An entry without one falls back to
        // its running number, and a text that is no number gives 0.
        int64_t key = s;
        if (!pageno.empty()) {
          char* end = nullptr;
          long long number = std::strtoll(pageno.c_str(), &end, 10);
          key = end == pageno.c_str() ? 0 : int64_t(number);
        }
        for (const XMLElement* o = smartIn->FirstChildElement("smartObject"); o;
             o = o->NextSiblingElement("smartObject")) {
          XMLElement* out = Child(*smart, "smartObject");
          for (const char* a : {"id", "type", "required", "scored", "visitreporting", "interactions"})
            CopyAttribute(*out, *o, a);
          for (const char* c : {"masteryScore", "weight"})
            if (const XMLElement* child = o->FirstChildElement(c))
              out->InsertEndChild(child->DeepClone(topics.GetDocument()));
          // Interactions on one slide share its key, so the last one in the file decides the
          // slide's pass and fail targets.
          passFail_.Store(*o, key);
        }
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}
