/*
 * Turns the messages embedded in a raw byte stream into positions for two progress bars and a
 * status text. Feed is a two-state scanner: it slides a short window along the bytes until the
 * start marker appears, then collects bytes up to the end marker and passes the text to Handle. A
 * message that opens a phase resets the item counter, and the item messages after it move the bars
 * within that phase's share of the overall bar. Counts and scanner state last between calls, so
 * one object has to follow one stream from start to end.
 */
#include "publish/ConverterProgress.h"

#include <cstdint>

namespace {

constexpr std::string_view kStart = ":wstart:";
constexpr std::string_view kEnd = ":wend:";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The leading decimal digits; none count as 0. Bounded, so that a long
// run of digits cannot overflow.
int LeadingCount(std::string_view text) {
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Checked after each digit: n is at most INT32_MAX before the next step, so n * 10 + 9 always
    // fits in 64 bits.
    if (n > INT32_MAX) return INT32_MAX;
  }
  return int(n);
}

// k/N of s, truncated; an item past the count keeps the bar at its end.
int Part(int k, int n, int s) {
  // Computed in double, so k * s cannot overflow an int. Part(1, 3, 100) gives 33, and Part(4, 3,
  // 100) would be 133 and becomes 100. n must not be zero; Next returns before calling when
  // nothing was announced.
  double v = double(k) * s / n;
  if (v > s) return s;
  return int(v);
}

}  // namespace

std::vector<ProgressUpdate> ConverterProgress::Feed(std::string_view bytes) {
  std::vector<ProgressUpdate> out;
  for (char c : bytes) {
    if (!collecting_) {
      window_.push_back(c);
      // Only the last eight bytes, the marker's length, are kept, so a false beginning such as
      // ":w:wstart:" still matches.
      if (window_.size() > kStart.size()) window_.erase(0, window_.size() - kStart.size());
      if (window_ == kStart) {
        window_.clear();
        message_.clear();
        collecting_ = true;
      }
      continue;
    }
    message_.push_back(c);
    // The end is tested before the length, so a text of 256 bytes can still complete its six-byte
    // end marker; the 263rd byte without one drops the message.
    if (message_.size() >= kEnd.size() &&
        std::string_view(message_).substr(message_.size() - kEnd.size()) == kEnd) {
      message_.resize(message_.size() - kEnd.size());
      out.push_back(Handle(message_));
      message_.clear();
      collecting_ = false;
    } else if (message_.size() > kMaxMessage + kEnd.size()) {
      message_.clear();  // too long to be a message: back to scanning
      collecting_ = false;
    }
  }
  return out;
}

// Opens a phase: the overall bar jumps to its base and counting restarts, while the step bar keeps
// its place until the first item. A null announced leaves the stored counts alone.
void ConverterProgress::Phase(ProgressUpdate& u, int overall, const char16_t* status, std::string_view count,
                              int* announced) {
  u.overall = overall;
  if (status) u.status = status;
  if (announced) *announced = LeadingCount(count);
  item_ = 0;
}

void ConverterProgress::Next(ProgressUpdate& u, int base, int span, int announced) {
  ++item_;
  if (announced <= 0) return;  // nothing was announced: the bars stay
  // With 8 shapes announced, the fourth gives step 50 and overall 10 + 20 = 30.
  u.step = Part(item_, announced, 100);
  u.overall = base + Part(item_, announced, span);
}

ProgressUpdate ConverterProgress::Handle(std::string_view m) {
  ProgressUpdate u;
  auto counted = [&m](std::string_view name, std::string_view* rest) {
    if (!StartsWith(m, name)) return false;
    *rest = m.substr(name.size());
    return true;
  };
  std::string_view rest;
  if (m == "converter:start") {
    sawStart_ = u.started = true;
    u.overall = 1;
    u.status = u"Status: Converting...";
  } else if (counted("converter:numofshapes:", &rest)) {
    Phase(u, 10, u"Status: Converting...", rest, &shapes_);
  } else if (m == "converter:nextshape") {
    Next(u, 10, 40, shapes_);
  } else if (counted("converter:numofsounds:", &rest)) {
    Phase(u, 50, u"Status: Exporting sounds...", rest, &sounds_);
  } else if (m == "converter:nextsound") {
    Next(u, 50, 10, sounds_);
  } else if (counted("converter:numofvideos:", &rest)) {
    Phase(u, 60, u"Status: Exporting videos...", rest, &videos_);
  } else if (m == "converter:nextvideo") {
    Next(u, 60, 10, videos_);
  } else if (counted("converter:numofmultimedia:", &rest)) {
    Phase(u, 70, u"Status: Exporting flash...", rest, &multimedia_);
  } else if (m == "converter:nextmultimedia") {
    Next(u, 70, 10, multimedia_);
  } else if (m == "converter:startedinstances") {
    Phase(u, 80, u"Status: Exporting Instances to XML...", {}, nullptr);
  } else if (m == "converter:nextinstance") {
    // The start of this phase carries no count, so its items are measured against the announced
    // shapes: the second of 8 gives 80 + 1 = 81.
    Next(u, 80, 5, shapes_);
  } else if (m == "converter:startedelements") {
    Phase(u, 85, u"Status: Exporting Elements to XML...", {}, nullptr);
  } else if (m == "converter:nextelement") {
    Next(u, 85, 5, shapes_);
  } else if (m == "converter:done") {
    sawDone_ = u.done = true;
    u.step = 100;
    u.overall = 100;
  }
  return u;
}
