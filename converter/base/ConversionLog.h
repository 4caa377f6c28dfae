#pragma once
// The run's HTML log (convertLog.html) with its counters, warnings and, at
// the end, the statistics block and Statistics.xml. Both files are UTF-8.
//
// Message texts (Debug, ParsingInfo, Error) are HTML fragments written as
// they stand; a text that comes from the document or the file system must
// go through HtmlEscape (converter/base/LogText.h) before it is put into one.
// Exceptions, assert texts and warnings are plain texts and are escaped here.
//
// File names are native paths (UTF-8 on this system), used as they stand.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/base/ConversionStatistics.h"

class WException;

class ConversionLog {
public:
  static constexpr int kOutputHtml = 6;
  static constexpr int kInfo = 0;
  static constexpr int kSeverityMinor = 1;
  static constexpr int kSeverityMajor = 2;

  // Creates the statistics (start time now), opens the log file (created or
  // emptied), writes the page head (HTML output only) and sets the level.
  ConversionLog(const std::string& fileName, int outputType, int debugLevel, int parsingInfoLevel,
                int assertLevel);
  ~ConversionLog();
  ConversionLog(const ConversionLog&) = delete;
  ConversionLog& operator=(const ConversionLog&) = delete;

  // Sets the level (never below 0) and logs "Debug level switched to %d.".
  void SetDebugLevel(int level);
  int GetDebugLevel() const { return debugLevel_; }
  bool IsLevelOn(int level) const { return debugLevel_ >= level; }
  bool IsParsingInfoOn() const { return debugLevel_ >= parsingInfoLevel_; }
  bool IsOpen() const { return logFile_ != nullptr; }
  const std::string& GetFileName() const { return fileName_; }

  // One message line at level 0 (INFO) to 3 (DEBUG 3); written when the
  // level is on and the output is HTML.
  void Debug(std::string_view text, int level);
  void DebugW(std::u16string_view text, int level);
  // Written when parsing information is on, whatever the output type.
  bool ParsingInfo(std::string_view text);
  bool ParsingInfoRecord(std::string_view text) { return ParsingInfo(text); }
  // Severity 1 minor, 2 major, anything else normal; always counted.
  void Error(std::string_view text, int severity);
  // Written and counted only when debug level >= assert level.
  bool Assert(std::string_view expression, std::string_view file, int line);
  // " Stack=<stack>:<message>. Reason=<reason>" as an error of the
  // exception's severity.
  void LogException(const WException& e);

  // One <attribute name=".." value=".."/> warning of Statistics.xml.
  void AddWarning(std::string_view name, std::string_view value);
  void AddWarning(std::u16string_view name, std::u16string_view value);
  const std::vector<std::string>& GetWarnings() const { return warnings_; }

  // Writes the text to the log file as it stands.
  void WriteRaw(std::string_view text);

  void CountShape();
  void CountProcessedSlide();
  void CountProcessedSound();
  int GetErrorCount() const { return stats_ ? stats_->errors : 0; }
  int GetAssertCount() const { return stats_ ? stats_->asserts : 0; }
  // Null after Close.
  ConversionStatistics* GetStatistics() { return stats_.get(); }

  // Opens Statistics.xml ("w+"); false when it cannot be opened, with errno
  // telling why.
  bool OpenStatisticsFile(const std::string& path);
  bool IsStatisticsFileOpen() const { return statsFile_ != nullptr; }
  // Marks that logging the run's last error failed: no statistics block.
  void SetFatal() { fatal_ = true; }
  // Writes the statistics block and Statistics.xml and frees the statistics.
  // A second call does nothing.
  void Close();

private:
  void Put(std::string_view utf8);
  void WriteLine(std::string_view prefix, std::string_view text, std::string_view suffix);
  void WriteStatisticsBlock();
  void WriteStatisticsFile();

  std::string fileName_;
  std::unique_ptr<ConversionStatistics> stats_;
  std::FILE* logFile_ = nullptr;
  std::FILE* statsFile_ = nullptr;
  int outputType_;
  int debugLevel_ = 0;
  int parsingInfoLevel_;
  int assertLevel_;
  bool fatal_ = false;
  std::vector<std::string> warnings_;
};

// The run's log, kept in one process-wide pointer (not owned) for the code
// that is not handed the log. Null when no run is going on.
void SetConversionLog(ConversionLog* log);
ConversionLog* GetConversionLog();
