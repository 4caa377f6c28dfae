// QvBrowse: opens the web address or document named on its command line.
#include "browse/BrowseCommand.h"

#include <iostream>

int main(int argc, char** argv) { return RunBrowse(BrowseCommandText(argc, argv), std::cerr); }
