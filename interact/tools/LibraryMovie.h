// One movie of the Interactions Library, written with the converter's SWF
// writer: the stage and background, the project's sans-serif face embedded
// twice (regular "FwSans" and bold "FwSansBold", the characters a learner
// or author may type in Western European text), the first frame's
// constants that the add-in reads before the movie runs, the compiled
// script, and one frame for each label that stops there and tells the
// script which label was entered (fwEnter).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace interact_tools {

struct MovieSpec {
  int width = 800, height = 600;  // pixels
  int frameRate = 24;
  std::uint32_t background = 0xFFFFFF;
  // Variables set to constants on the first frame, in order; a dotted name
  // sets a member of the object before the dot (xoData, made first).
  std::vector<std::pair<std::string, std::string>> variables;
  // Frame labels, from frame 2 on, one a frame.
  std::vector<std::string> labels = {"Config", "PrepareConfig", "Play", "Thumbnail"};
  // The script of the first frame: (file name, source) in order.
  std::vector<std::pair<std::string, std::string>> scripts;
  bool fonts = true;
};

// Writes the movie (uncompressed) to the path; throws std::runtime_error
// when it cannot be made or written (a script that does not compile names
// its file and line).
void WriteLibraryMovie(const MovieSpec& spec, const std::string& path);

// The characters embedded in both faces.
std::vector<std::uint32_t> EmbeddedCharacters();

}  // namespace interact_tools
