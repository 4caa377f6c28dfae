// The lesson file writer: writes presentation_data.xml into the export
// folder, the lesson's pages (one a listed slide, with its instances), the
// template of shared pages and the elements (the movie files instances
// show). The shapes and slides write their own entries through the write
// operations below; the pass builds the run's lesson records on the way.
//
// The text goes out as given: one line, no indentation, nothing escaped by
// the writer; callers escape or encode their values.
#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string>
#include <string_view>

class LessonRecords;
class Presentation;
class Slide;

class XMLFenwright {
public:
  XMLFenwright(Presentation* presentation, LessonRecords* records);
  XMLFenwright(const XMLFenwright&) = delete;
  XMLFenwright& operator=(const XMLFenwright&) = delete;

  Presentation* GetPresentation() const { return presentation_; }
  LessonRecords& Records() const { return *records_; }

  // Write operations; each flushes. Without a bound stream they write
  // nothing.
  void WriteRaw(std::string_view text);
  void AddAttribute(std::string_view type, std::string_view name, std::string_view value);
  // The value is cut at its first zero character.
  void AttributeString(std::string_view type, std::string_view name, std::string value);
  void AddEmptyAttribute(std::string_view type, std::string_view name);
  void AddIntAttribute(std::string_view type, std::string_view name, int32_t value);
  void AddUnsignedAttribute(std::string_view type, std::string_view name, uint32_t value);
  // Cut to five decimals (toward zero) and written with six.
  void AddDoubleAttribute(std::string_view type, std::string_view name, double value);
  void AddIntProperty(std::string_view type, std::string_view name, int32_t value);
  // Six significant digits, no trailing zeros.
  void AddDoubleProperty(std::string_view type, std::string_view name, double value);
  void OpenPageRef(std::string_view ref, std::string_view ref2);
  void OpenInstanceRef(std::string_view ref);
  void OpenElement(std::string_view id);

  // Writes the lesson file, then removes it unless the records keep it.
  // A failure during the pass leaves the partial file.
  bool Create();
  // Names each listed slide's narration sound.
  void CreateNarationXML();

  // Binds the write operations to a stream of the caller's (tests); null
  // unbinds.
  void BindStream(std::ostream* stream) { out_ = stream; }

  // The text AddDoubleAttribute writes for a value.
  static std::string FormatDoubleAttribute(double value);
  static std::string FormatDoubleProperty(double value);
  // The lesson file's path in an export folder.
  static std::string LessonFilePath(const Presentation& presentation);

private:
  void Write(std::string_view text);
  void Entry(std::string_view tag, std::string_view type, std::string_view name, std::string_view value);
  void TemplatePage(const std::string& id, const std::string& file);
  void WriteTemplatePages();

  Presentation* presentation_;
  LessonRecords* records_;
  std::ostream* out_ = nullptr;
  std::ofstream file_;
};

// The slide page and the element entries of one slide (converter/export/).
int32_t ExportSlidePage(XMLFenwright& writer, int32_t position, Presentation& presentation, Slide& slide);
void ExportSlideElements(XMLFenwright& writer, Presentation& presentation, Slide& slide);
// The number of slides whose transition marks them hidden.
int32_t CountHiddenSlides(const Presentation& presentation);
