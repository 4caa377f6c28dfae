/*
 * Opens a help topic by index, first passing the index to one process-wide observer when one is
 * set.
 */
#include "narration/NarrationHelp.h"

#include "shared/AppHelpers.h"

namespace {
std::function<void(int)>& Observer() {
  static std::function<void(int)> observer;
  return observer;
}
}  // namespace

void OpenNarrationHelp(int index) {
  if (Observer()) Observer()(index);
  OpenHelpTopicByIndex(index);
}

void SetNarrationHelpObserver(std::function<void(int)> observer) { Observer() = std::move(observer); }
