// Mask effects: the entrance and exit presets that the player shows through
// a ready-made mask movie instead of frame-by-frame drawing. This file holds
// the names those movies go by, the frame count a mask effect lasts and the
// copy of a mask movie from the installation into an export folder.
//
// A mask name is only ever one of the 66 names of AllMaskMovieNames(); the
// copy refuses anything else, so no name that reaches it from elsewhere can
// become a path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Effect classes of XPAnimation::GetType() (bits 8..15).
inline constexpr int kMaskEntranceClass = 1;
inline constexpr int kMaskExitClass = 2;

// How a mask effect moves its instance besides the mask.
enum class MaskMovement {
  None,       // placed once at its matrix
  SlideIn,    // preset 12: slides in from one side while the mask opens
  FlyInLeft,  // preset 29, entrance only: slides in from (-5000, 0) twips
  Bounce,     // preset 26: the bouncing path
};

struct MaskChoice {
  std::string name;  // full movie name with its suffix; empty: no mask
  MaskMovement movement = MaskMovement::None;
};

// The mask movie name without the suffix for a preset id and sub-type
// (class not considered); empty when the preset has no mask.
std::string MaskBaseName(int presetId, std::int32_t subType);

// The mask of an effect of the given type (class x 256 + preset id) and
// sub-type: the full name with "_entrance"/"_exit" ("_in"/"_out" for the
// dissolve) and its movement. Only entrance and exit classes have masks, and
// preset 29 only as an entrance.
MaskChoice MaskForEffect(std::int32_t type, std::int32_t subType);

// Frames a mask effect of the given length lasts at 25 frames per second:
// floor(seconds x 25 + 0.5), at least 1. A length that is not a number gives
// 1, one beyond the 32-bit range the largest 32-bit count.
std::int32_t MaskDurationFrames(double seconds);
// The same for a length in milliseconds.
std::int32_t MaskDurationFramesMs(std::int32_t milliseconds);

// The 66 mask movie names, sorted.
const std::vector<std::string>& AllMaskMovieNames();
bool IsMaskMovieName(std::string_view name);

// The installation's mask folder: "masks" beside the running program.
// Empty when the program's own path cannot be read.
std::string MaskFolderBesideProgram();

enum class MaskCopyResult {
  Copied,
  AlreadyThere,  // an earlier copy is kept
  UnknownName,   // not a mask name: never used as a path
  Missing,       // the installation lacks the movie
  Failed,        // the copy could not be written
};

// Copies "<maskFolder>/<name>.swf" to "<exportFolder>/<name>.swf", keeping a
// copy that is already there.
MaskCopyResult CopyMaskMovie(const std::string& maskFolder, const std::string& exportFolder,
                             std::string_view name);
