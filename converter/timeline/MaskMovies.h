// The mask movies of the installation ("masks/<name>.swf", one for each of
// the 66 names of MaskEffects.h), drawn with the SWF writer.
//
// Every movie has a stage of kMaskBox x kMaskBox twips, which is the masked
// instance's box: the player stretches the movie over the instance's bounds
// and moves it with the instance. It holds kMaskMovieFrames frames at 25
// frames per second; frame k (1-based) shows the mask at progress
// t = k / kMaskMovieFrames, so its first frame already opens a little and its
// last frame is the end state: the whole box for an entrance, nothing for an
// exit. A mask effect of durationFrames frames shows, in its i-th frame
// (1-based), frame ceil(i x kMaskMovieFrames / durationFrames) of the movie;
// the last frame carries a stop action, so a movie that plays on its own
// rests there.
//
// An entrance shows a region that grows from nothing to the box; the exit of
// the same name shows the complement of that region at the same progress, so
// the hidden part grows the way the entrance's visible part did ("box_out"
// exit: a hole opens from the centre; "wipe_left" exit: the instance is
// wiped away starting at the left edge).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SwfMovie;

inline constexpr int kMaskBox = 2000;  // twips, both sides of the stage
inline constexpr int kMaskMovieFrames = 25;
inline constexpr int kMaskFrameRate = 25;

struct MaskPoint {
  double x = 0, y = 0;
};
using MaskPolygon = std::vector<MaskPoint>;

// The region a mask shows at progress t (clamped to 0..1), in twips of the
// box (origin top left, y down): polygons inside the box whose union, under
// the even-odd rule, is the region (a polygon lying inside another cuts a
// hole into it). False for a name that is not a mask name.
bool MaskRegion(std::string_view name, double t, std::vector<MaskPolygon>* region);

// The movie of one mask with frames 1..lastFrame (kMaskMovieFrames for the
// installed movie; fewer gives a movie that rests at that frame, for
// checks). Null for a name that is not a mask name.
std::unique_ptr<SwfMovie> BuildMaskMovie(std::string_view name, int lastFrame = kMaskMovieFrames);

// Writes every mask movie into folder (made when missing). False, with
// error telling which file, when one cannot be written.
bool WriteMaskMovies(const std::string& folder, std::string* error);
