// The error a part of the shape export raises while this converter does
// not have it: it names the part, so a run never ends in a silent success.
#pragma once

#include "converter/base/WException.h"

[[noreturn]] inline void MissingConverterPart(const char* location) {
  throw WException("This part of the conversion is not available in this converter",
                   "Missing converter part.", location, 2);
}
