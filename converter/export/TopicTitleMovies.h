// The pre-rendered title movies of the table of contents: a topic or slide
// name drawn as static text on a temporary slide, "toc_<n>.swf" at 14
// points without wrapping, "tip_<n>.swf" at 12 points wrapped in a tip box.
#pragma once

#include "converter/export/PresentationXml.h"

class Presentation;

// A maker over the presentation's default font and export folder; each
// kind numbers its movies from 1.
TitleMovieMaker MakeTopicTitleMovies(Presentation& presentation);
