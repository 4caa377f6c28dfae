// Colour values and schemes belong to the document model; the drawing code
// reads them from there.
#pragma once

#include "converter/reader/PPTColor.h"
