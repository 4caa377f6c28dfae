/*
 * Frames an event between fixed start and end marks and sends it as one flushed line to the chosen
 * stream.
 */
#include "converter/base/Progress.h"

#include <string>

namespace {
std::FILE* g_stream = nullptr;

void WriteLine(const std::string& line) {
  std::FILE* out = g_stream ? g_stream : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}
}  // namespace

// Null brings the lines back to standard output.
void SetProgressStream(std::FILE* stream) { g_stream = stream; }

void WriteProgress(std::string_view event) {
  WriteLine(":wstart:converter:" + std::string(event) + ":wend:\n");
}

void WriteProgress(std::string_view event, long long count) {
  WriteLine(":wstart:converter:" + std::string(event) + ":" + std::to_string(count) + ":wend:\n");
}
