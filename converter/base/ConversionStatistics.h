#pragma once
// Counters of one conversion run, shown in the log's statistics block and
// written to Statistics.xml.
#include <cstdint>
#include <functional>
#include <string>

struct ConversionStatistics {
  std::string fileName;  // presentation file name, at most kMaxFileName bytes
  int32_t fileSizeKB = 0;
  int32_t conversionTime = 0;  // seconds
  int32_t totalSlides = 0;
  int32_t processedSlides = 0;
  int32_t totalShapes = 0;
  int32_t totalSounds = 0;
  int32_t processedSounds = 0;
  int32_t totalVideos = 0;
  int32_t processedVideos = 0;
  int32_t totalPictures = 0;
  int32_t totalFonts = 0;
  int32_t totalNotes = 0;
  int32_t totalMultimedia = 0;
  int32_t totalHyperlinks = 0;
  int32_t slidesWithAnimations = 0;
  int32_t errors = 0;
  int32_t asserts = 0;
  int64_t startTime = 0;  // calendar seconds
  int64_t endTime = 0;

  static constexpr size_t kMaxFileName = 1023;
  void SetFileName(std::string_view name) { fileName = std::string(name.substr(0, kMaxFileName)); }
};

// The clock the statistics read, in calendar seconds. Process-wide; tests
// replace it and restore the real clock with an empty function.
void SetStatisticsClock(std::function<int64_t()> clock);
int64_t StatisticsNow();
