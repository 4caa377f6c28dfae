/*
 * Joins the arguments after the program name into one text for OpenSafely, whose failure ends up
 * as a message, not an exit code.
 */
#include "browse/BrowseCommand.h"

#include "shared/SafeOpen.h"

std::string BrowseCommandText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

int RunBrowse(const std::string& text, std::ostream& err) {
  if (text.empty()) return 0;
  std::string message;
  if (!OpenSafely(text, message)) err << "QvBrowse: " << message << '\n';
  return 0;
}
