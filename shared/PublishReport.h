// How the last publishing run of this process ended, for whoever started
// it from outside the dialogs (the host program prints it and exits by it).
// The publishing library writes it; one run at a time, so one record.
#pragma once

#include <string>
#include <vector>

struct PublishReport {
  enum class End { kNone, kPublished, kFailed, kCancelled };
  End end = End::kNone;
  std::u16string courseFolder;            // the published folder
  std::u16string logFile;                 // the conversion log beside it
  int conversionErrors = 0;               // errors the converter counted
  std::vector<std::u16string> reasons;    // the first of them, from the log
  std::u16string failure;                 // what stopped a failed run
};

// The record as it is now, and a fresh one.
PublishReport LastPublishReport();
void SetLastPublishReport(const PublishReport& report);
void ResetLastPublishReport();
