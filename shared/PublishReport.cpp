/*
 * Keeps one record behind a mutex and hands out copies, so a later write cannot change what a
 * reader holds.
 */
#include "shared/PublishReport.h"

#include <mutex>

namespace {

std::mutex& ReportMutex() {
  static std::mutex m;
  return m;
}

// Call this only with ReportMutex held.
PublishReport& Report() {
  static PublishReport r;
  return r;
}

}  // namespace

PublishReport LastPublishReport() {
  std::lock_guard<std::mutex> lock(ReportMutex());
  return Report();
}

void SetLastPublishReport(const PublishReport& report) {
  std::lock_guard<std::mutex> lock(ReportMutex());
  Report() = report;
}

void ResetLastPublishReport() { SetLastPublishReport(PublishReport()); }
