// Opening a web address or a document for the user, safely: only http and
// https addresses and existing document files are handed to the desktop's
// opener ("xdg-open" with the one argument); everything else is refused
// with a message saying why.
#pragma once

#include <functional>
#include <string>

struct OpenTarget {
  enum Kind { kRefused, kWebAddress, kDocument };
  Kind kind = kRefused;
  std::string argument;  // what the opener gets: the address or an absolute path
  std::string reason;    // why it was refused
};

// Decides what a text names. A text wrapped in one pair of double quotes is
// taken without them; "file://" addresses name local documents.
OpenTarget ClassifyOpenTarget(const std::string& text);

// The function that hands an accepted argument to the desktop; tests put in
// their own. Passing an empty function restores the real one.
using OpenerFunction = std::function<bool(const std::string& argument)>;
void SetOpener(OpenerFunction opener);

// Classifies the text and opens it when accepted. False when refused (the
// message then says why) or when the opener failed.
bool OpenSafely(const std::string& text, std::string& message);
