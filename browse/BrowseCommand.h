// What QvBrowse does with its command line.
#pragma once

#include <ostream>
#include <string>

// The text to open: the program's arguments joined with one blank each (a
// caller that splits a path with blanks into several arguments gets it
// back whole). Nothing else is changed.
std::string BrowseCommandText(int argc, const char* const* argv);

// Opens the text when it is an http or https address or an existing
// document file; refusals and failures are told on err. An empty text does
// nothing. The exit code is always 0.
int RunBrowse(const std::string& text, std::ostream& err);
