/*
 * Supplies the run's time in calendar seconds, from a replaceable process-wide function if one is
 * set, otherwise from std::time.
 */
#include "converter/base/ConversionStatistics.h"

#include <ctime>

namespace {
std::function<int64_t()>& Clock() {
  static std::function<int64_t()> clock;
  return clock;
}
}  // namespace

void SetStatisticsClock(std::function<int64_t()> clock) { Clock() = std::move(clock); }

int64_t StatisticsNow() {
  if (Clock()) return Clock()();
  return static_cast<int64_t>(std::time(nullptr));
}
