// What the stand-in player knows of a movie file: the header, the
// background colour, the frame labels and the variables that the first
// frame's actions set to constants.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform::flash {

struct SwfMovie {
  bool compressed = false;
  int version = 0;
  int width = 0, height = 0;  // pixels
  double frameRate = 0;
  int frameCount = 0;
  std::optional<uint32_t> background;  // 0xRRGGBB
  std::map<std::string, int> labels;   // label -> frame, 1-based
  std::vector<std::pair<std::u16string, std::u16string>> variables;
};

// False when the bytes are no movie ("FWS" or "CWS" with a whole header).
// A damaged tag list ends the reading; what was read until then stays.
// A compressed movie is inflated up to the length its header gives, never
// beyond maxBytes.
bool ReadSwfMovie(std::span<const uint8_t> bytes, SwfMovie& movie, size_t maxBytes = size_t(256) << 20);

}  // namespace platform::flash

namespace platform::flash {

// A small uncompressed movie of the given size, frame rate, background,
// labels (each on its own frame, in order) and first-frame variables set
// to constants: what hosts and tests need of a movie file.
std::vector<uint8_t> WriteSwfMovie(const SwfMovie& movie);

}  // namespace platform::flash
