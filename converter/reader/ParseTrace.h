// Helpers of the record walks' parse trace.
#pragma once

#include <string>

// `count` minus signs, the prefix of a parse-trace line (two per open
// container); empty for 0 or less.
std::string printMinuses(int count);
