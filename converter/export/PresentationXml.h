// presentation.xml, the player's description of the whole course, and the
// slide description files "slide_<k>.xml", one per listed slide. The course
// structure that pre-conversion leaves beside the .ppt file,
// SeminarTitles.xml, gives the topics, rules, background playlist and the
// pass and fail slides of interactions; without it the slides are listed
// in order. Publishing later replaces "%windowMode%" in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class Presentation;
class Notes;
class Slide;

// What the files take from the add-in's settings and the label theme.
struct PresentationXmlSettings {
  std::u16string pptVersion, logo, bgColor, headshot, headshotText;
  bool headshotShown = true;  // the label theme shows the headshot in a window mode
  bool generateTocShapes = true;
  // The folder "masks" and the interaction assets are looked for in.
  std::string workingFolder;

  // The settings of the add-in and its selected label theme; the working
  // folder is the process's current folder.
  static PresentationXmlSettings FromAddIn();
};

// Title movies of topic names: (name, kind 1 table of contents or 2 tip)
// -> the movie's file name, empty when none was made.
using TitleMovieMaker = std::function<std::string(const std::u16string& name, int kind)>;

// The pass and fail slides of the interactions, by slide key.
class PassFailMaps {
public:
  void Clear();
  // The smartObject's "passSlideIndex" and "failSlideIndex" (absent or
  // empty: -1); a later entry for a key replaces the earlier.
  void Store(const tinyxml2::XMLElement& smartObject, int64_t key);
  // Both "-1" when the key is in neither map.
  std::pair<std::string, std::string> Lookup(int64_t key) const;

private:
  std::unordered_map<int64_t, int64_t> pass_, fail_;
};

// The element's text as a CDATA section; a text that holds "]]>" (which a
// CDATA section cannot carry) is written as escaped plain text.
void SetCDataText(tinyxml2::XMLElement& element, const std::string& text);

class PresentationXmlWriter {
public:
  PresentationXmlWriter(Presentation& presentation, PresentationXmlSettings settings);

  // Title movies for topic names; without a maker none are made.
  void SetTitleMovieMaker(TitleMovieMaker maker) { titleMovies_ = std::move(maker); }

  // presentation.xml in the export folder and the slide description files;
  // throws WException when presentation.xml cannot be written.
  bool Write();

  // The "topics" element from the Seminar/Topics of SeminarTitles.xml;
  // false (and what was made so far stays) when the input cannot be walked.
  bool WriteTopics(const tinyxml2::XMLDocument& seminar, tinyxml2::XMLElement& topics, bool titleMovies);
  // Whether a visible topic's name or any slide entry's name, decoded, holds
  // a character beyond Latin-1 (typographic punctuation excused).
  static bool TopicNamesNeedTitleMovies(const tinyxml2::XMLDocument& seminar);
  // One "link" element per hyperlink of the presentation.
  void WriteLinks(tinyxml2::XMLElement& links);
  // "slide_<k>.xml" for the slide at listed position k (from 1).
  bool WriteSlideDescription(Slide& slide, int k);

  const PassFailMaps& GetPassFail() const { return passFail_; }

private:
  std::string TitleMovie(const char* name, int kind);
  void WriteSmartData(tinyxml2::XMLElement& smart, const std::u16string& configuration);
  void CopyMask(const std::string& name);
  int PartCount(const Slide& slide) const;
  const Notes* FindNotes(int32_t slideId);

  Presentation& presentation_;
  PresentationXmlSettings settings_;
  TitleMovieMaker titleMovies_;
  PassFailMaps passFail_;
  // Notes pages by the id of their slide (the first page of an id), made
  // on first use.
  std::unordered_map<int64_t, const Notes*> notesBySlide_;
  bool notesIndexed_ = false;
};
