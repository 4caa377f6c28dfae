#pragma once
// The progress protocol: one line ":wstart:converter:<event>:wend:" (or with
// a count ":wstart:converter:<event>:<n>:wend:") per event on standard
// output, flushed at once so that the reading pipe sees it immediately.
#include <cstdio>
#include <string_view>

void WriteProgress(std::string_view event);
void WriteProgress(std::string_view event, long long count);

// Where the lines go; standard output unless a test sets another stream.
void SetProgressStream(std::FILE* stream);
