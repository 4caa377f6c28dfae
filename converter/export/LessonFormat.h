// printf-style formatting of the lesson file's names and texts.
#pragma once

#include <string>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
LessonFormat(const char* format, ...);
