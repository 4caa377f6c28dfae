/*
 * Writes the run's log as HTML and gathers the counts and warnings for Statistics.xml. Text goes
 * through Put, which flushes each piece, so what was logged remains if the program dies. Close
 * stamps the times, writes the closing block and the statistics file, then frees the counters,
 * after which Error, Assert and the counting methods do nothing. The destructor just closes the
 * files, so Close has to be called first for the statistics to be written.
 */
#include "converter/base/ConversionLog.h"

#include <algorithm>

#include "converter/base/LogText.h"
#include "converter/base/WException.h"

namespace {

// Not owned. The destructor of the registered log clears it, so GetConversionLog does not hand out
// a destroyed log.
ConversionLog* g_log = nullptr;

std::string Nbsp(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "&nbsp;";
  return s;
}

constexpr const char* kPageHead[] = {
    "<html>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
    "  <head>",
    "    <title>Converter log file</title>",
    "  </head>",
    "  <body bgcolor='#FFFFFF' text='#000000'>",
    "    <div align='center'>",
    "    <font face='Arial, Helvetica, sans-serif' color='#000000' size=6>",
    "Vandrelite Fenwright",
    "</font><BR>",
    "    <font color='#3300FF' size=5><b>Converter Log</b></font>",
    "    </div>",
    "    <hr>",
};

struct LevelStyle {
  std::string prefix;
  const char* suffix;
};

// The suffixes of levels 1 and 2 add a full stop, so texts for them come without one. Levels other
// than 1 to 3 are shown as INFO.
LevelStyle StyleOf(int level) {
  switch (level) {
    case 1:
      return {"    <br><font color='#0000FF'> " + Nbsp(6) + "DEBUG (Level 1):", ".</font>"};
    case 2:
      return {"    <br><font color='#009966'> " + Nbsp(14) + "DEBUG (Level 2):", ".</font>"};
    case 3:
      return {"    <br><font color='#999999'> " + Nbsp(24) + "DEBUG (Level 3):", "</font>"};
    default:
      return {"    <br><font color='#000000'> INFO:", "</font>"};
  }
}

// Severity 1 is minor and 2 is major; other values, 0 and 3 included, are shown as normal. The
// buffer has room for the longest format with a full int.
std::string ErrorPrefix(int severity, int number) {
  const char* fmt = severity == 1   ? "<br><font color='#CC0000'><b>ERROR (minor):[%d]</b>"
                    : severity == 2 ? "<br><font color='#FF0000'><b>ERROR (major):[%d]</b>"
                                    : "<br><font color='#990000'><b>ERROR (normal):[%d]</b>";
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, number);
  return buf;
}

// The element is escaped and complete here, so WriteStatisticsFile can copy it as it stands.
std::string Warning(const std::string& name, const std::string& value) {
  return "<attribute name=\"" + XmlTextEscape(name) + "\" value=\"" + XmlTextEscape(value) + "\"/>";
}

}  // namespace

void SetConversionLog(ConversionLog* log) { g_log = log; }
ConversionLog* GetConversionLog() { return g_log; }

ConversionLog::ConversionLog(const std::string& fileName, int outputType, int debugLevel,
                             int parsingInfoLevel, int assertLevel)
    : fileName_(fileName),
      stats_(std::make_unique<ConversionStatistics>()),
      outputType_(outputType),
      parsingInfoLevel_(parsingInfoLevel),
      assertLevel_(assertLevel) {
  stats_->startTime = StatisticsNow();
  // If the open fails the pointer stays null: Put then drops the text, while errors and other
  // counts go on.
  logFile_ = std::fopen(fileName.c_str(), "wb");
  if (outputType_ == kOutputHtml)
    for (const char* piece : kPageHead) Put(piece);
  // The setter writes a message of its own, so it has to follow the page head.
  SetDebugLevel(debugLevel);
}

ConversionLog::~ConversionLog() {
  // Another log may have been registered since, and that one must stay in place.
  if (g_log == this) g_log = nullptr;
  if (logFile_) std::fclose(logFile_);
  if (statsFile_) std::fclose(statsFile_);
  warnings_.clear();
}

void ConversionLog::Put(std::string_view utf8) {
  if (!logFile_) return;
  std::fwrite(utf8.data(), 1, utf8.size(), logFile_);
  std::fflush(logFile_);
}

// No line end is written to the file; the <br> in the prefixes starts each message on a new line
// in the browser.
void ConversionLog::WriteLine(std::string_view prefix, std::string_view text, std::string_view suffix) {
  Put(prefix);
  Put(text);
  Put(suffix);
}

void ConversionLog::SetDebugLevel(int level) {
  // The level cannot go below 0, so messages of level 0 pass the test in Debug.
  debugLevel_ = std::max(level, 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Debug level switched to %d.", debugLevel_);
  Debug(buf, kInfo);
}

void ConversionLog::Debug(std::string_view text, int level) {
  if (level > debugLevel_ || outputType_ != kOutputHtml) return;
  LevelStyle style = StyleOf(level);
  // The text is not HTML-escaped, which lets callers pass markup such as <B>. Whatever comes from
  // outside, a file name for instance, has to be escaped by the caller.
  WriteLine(style.prefix, ToUtf8(text), style.suffix);
}

void ConversionLog::DebugW(std::u16string_view text, int level) {
  if (level > debugLevel_ || outputType_ != kOutputHtml) return;
  LevelStyle style = StyleOf(level);
  WriteLine(style.prefix, Utf16ToUtf8(text), style.suffix);
}

bool ConversionLog::ParsingInfo(std::string_view text) {
  if (!IsParsingInfoOn()) return false;
  WriteLine("    <br><font color='#FF6600'> Parsing information:", ToUtf8(text), "</font>");
  return true;
}

void ConversionLog::Error(std::string_view text, int severity) {
  if (!stats_) return;
  // The number shown is the count before this error, so the first one is [0]. The count goes up
  // even when nothing is written.
  if (outputType_ == kOutputHtml) WriteLine(ErrorPrefix(severity, stats_->errors), ToUtf8(text), "</font>");
  ++stats_->errors;
}

bool ConversionLog::Assert(std::string_view expression, std::string_view file, int line) {
  // Asserts are recorded once the debug level reaches the assert level. The entry point starts
  // with levels 0 and 1, so they are off until the debug level is raised.
  if (debugLevel_ < assertLevel_ || !stats_) return false;
  char head[96];
  std::snprintf(head, sizeof head, "<br><font color='#9900CC'><b> ASSERT:[%d]", stats_->asserts);
  Put(head);
  Put(HtmlEscape(ToUtf8(expression)));
  Put("</b>");
  Put("<br> &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; File: ");
  Put(HtmlEscape(ToUtf8(file)));
  Put("&nbsp;&nbsp; Line: ");
  Put(std::to_string(line));
  Put("</font>");
  ++stats_->asserts;
  return true;
}

void ConversionLog::LogException(const WException& e) {
  // Each part is escaped here because Error writes its text unchanged.
  std::string text = " Stack=" + HtmlEscape(ToUtf8(e.GetStack())) + ":" + HtmlEscape(ToUtf8(e.GetMessage())) +
                     ". Reason=" + HtmlEscape(ToUtf8(e.GetReason()));
  Error(text, e.GetSeverity());
}

void ConversionLog::AddWarning(std::string_view name, std::string_view value) {
  warnings_.push_back(Warning(ToUtf8(name), ToUtf8(value)));
}

void ConversionLog::AddWarning(std::u16string_view name, std::u16string_view value) {
  warnings_.push_back(Warning(Utf16ToUtf8(name), Utf16ToUtf8(value)));
}

void ConversionLog::WriteRaw(std::string_view text) { Put(ToUtf8(text)); }

void ConversionLog::CountShape() {
  if (stats_) ++stats_->totalShapes;
}
void ConversionLog::CountProcessedSlide() {
  if (stats_) ++stats_->processedSlides;
}
void ConversionLog::CountProcessedSound() {
  if (stats_) ++stats_->processedSounds;
}

bool ConversionLog::OpenStatisticsFile(const std::string& path) {
  // An earlier file is closed without its statistics, so they land in the file opened last.
  // Opening empties the file at once, and it stays empty until Close.
  if (statsFile_) std::fclose(statsFile_);
  statsFile_ = std::fopen(path.c_str(), "w+b");
  return statsFile_ != nullptr;
}

void ConversionLog::Close() {
  if (!stats_) return;
  // The times must be set before either writer runs, since both print the conversion time.
  stats_->endTime = StatisticsNow();
  stats_->conversionTime = static_cast<int32_t>(stats_->endTime - stats_->startTime);
  // After a fatal error the HTML block is left out, but the statistics file is still written.
  if (outputType_ == kOutputHtml && !fatal_) WriteStatisticsBlock();
  if (statsFile_) WriteStatisticsFile();
  // With the counters gone, a second Close returns at its first line and writes nothing twice.
  stats_.reset();
}

void ConversionLog::WriteStatisticsBlock() {
  // Close has checked that the counters exist, so they are used here without a test.
  const ConversionStatistics& s = *stats_;
  // The order here is the order in the log. Hyperlinks and interactive elements show the same
  // counter.
  const std::pair<const char*, int32_t> items[] = {
      {"Conversion time", s.conversionTime},
      {"Total number of multimedia objects in the presentation", s.totalMultimedia},
      {"Total number of hyperlinks in the presentation", s.totalHyperlinks},
      {"Total number of slides", s.totalSlides},
      {"Number of processed slides", s.processedSlides},
      {"Number of processed slides with Animations", s.slidesWithAnimations},
      {"Total number of shapes", s.totalShapes},
      {"Total number of sounds", s.totalSounds},
      {"Number of processed sounds", s.processedSounds},
      {"Total number of videos", s.totalVideos},
      {"Number of processed videos", s.processedVideos},
      {"Total number of pictures", s.totalPictures},
      {"Total number of fonts", s.totalFonts},
      {"Total number of interactive elements", s.totalHyperlinks},
      {"Total number of notes", s.totalNotes},
      {"Number of errors", s.errors},
  };
  Put("    <hr>");
  Put("    <h1 align='left'><font size='6'><i>Statistics:</i></font> </h1>");
  Put("    <ul>");
  for (const auto& [label, value] : items)
    Put(std::string("      <li><font face='Arial, Helvetica, sans-serif'>") + label + " = " +
        std::to_string(value) + "</font></li>");
  for (const char* piece : {"    </ul>", "    <hr>", "  </body>", "</html>"}) Put(piece);
}

void ConversionLog::WriteStatisticsFile() {
  const ConversionStatistics& s = *stats_;
  std::string out;
  // Collects the whole document in memory, so that a single write puts it in the file.
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  line("<!-- File Name: Statistics.xml -->");
  line("<?xml-stylesheet type=\"text/xsl\" href=\"Statistics.xsl\"?>");
  line("<statistics>");
  // A name containing "]]>" would end the CDATA section early, hence the escape.
  line("<filename><![CDATA[" + CdataEscape(ToUtf8(s.fileName)) + "]]></filename>");
  line("<filesize>" + std::to_string(s.fileSizeKB) + "</filesize>");
  line("<conversiontime>" + std::to_string(s.conversionTime) + "</conversiontime>");
  // Without warnings the element is left out altogether, not written empty.
  if (!warnings_.empty()) {
    line("<warnings>");
    for (const std::string& w : warnings_) line(w);
    line("</warnings>");
  }
  const std::pair<const char*, int32_t> info[] = {
      {"Converted slides", s.processedSlides},
      {"Total number of slides (including hidden slides)", s.totalSlides},
      {"Number of slides with notes", s.totalNotes},
      {"Number of slides with animations", s.slidesWithAnimations},
      {"Total number of shapes", s.totalShapes},
      {"Converted sounds", s.processedSounds},
      {"Total number of sounds", s.totalSounds},
      {"Total number of pictures", s.totalPictures},
      {"Total number of fonts", s.totalFonts},
      {"Total number of interactive elements (buttons, hyperlinks etc.)", s.totalHyperlinks},
  };
  line("<info>");
  // The names go in unescaped, so a new one must not contain quotes, "&" or "<". Values are
  // printed as unsigned, so -1 would appear as 4294967295.
  for (const auto& [name, value] : info)
    line(std::string("<attribute name=\"") + name + "\" value=\"" +
         std::to_string(static_cast<uint32_t>(value)) + "\"/>");
  line("</info>");
  out += "</statistics>";
  std::fwrite(out.data(), 1, out.size(), statsFile_);
  std::fflush(statsFile_);
}
