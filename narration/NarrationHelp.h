// Help topics of the narration windows, opened by index; tests watch which.
#pragma once

#include <functional>

void OpenNarrationHelp(int index);
void SetNarrationHelpObserver(std::function<void(int)> observer);
