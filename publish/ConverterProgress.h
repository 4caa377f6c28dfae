// Reads the converter's progress messages out of its output stream and
// turns them into positions of the two progress bars and the status line.
// The stream is scanned byte by byte, so a message split over many reads is
// still found; what lies outside ":wstart:" ... ":wend:" is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one message changes; an unset field stays as it is.
struct ProgressUpdate {
  std::optional<int> step;     // the bar of the current phase, 0..100
  std::optional<int> overall;  // the overall bar, 0..100
  std::optional<std::u16string> status;
  bool started = false;  // "converter:start"
  bool done = false;     // "converter:done"
};

class ConverterProgress {
public:
  // A message longer than this before its ":wend:" is dropped and scanning
  // starts again.
  static constexpr size_t kMaxMessage = 256;

  // The updates of every message completed by these bytes, in order.
  std::vector<ProgressUpdate> Feed(std::string_view bytes);
  // One whole message (without its markers).
  ProgressUpdate Handle(std::string_view message);

  bool SawStart() const { return sawStart_; }
  bool SawDone() const { return sawDone_; }

private:
  void Phase(ProgressUpdate& u, int overall, const char16_t* status, std::string_view count, int* announced);
  void Next(ProgressUpdate& u, int base, int span, int announced);

  std::string window_;  // the last bytes while scanning
  std::string message_;
  bool collecting_ = false;
  bool sawStart_ = false, sawDone_ = false;
  int item_ = 0;  // next-item messages since the last reset
  int shapes_ = 0, sounds_ = 0, videos_ = 0, multimedia_ = 0;
};
