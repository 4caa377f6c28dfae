#include "converter/timeline/MaskEffects.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fs/Fs.h"

namespace {

// One row of the name table: a preset, the sub-type it needs (kAny for the
// row that takes every other sub-type) and the name.
constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::min();
struct MaskRow {
  int preset;
  std::int32_t subType;
  const char* name;
};

// For each preset the specific sub-types come first, its kAny row last.
constexpr MaskRow kRows[] = {
    {3, 5, "blinds_v"},
    {3, kAny, "blinds_h"},
    {4, 32, "box_out"},
    {4, kAny, "box_in"},
    {5, 10, "checkerboard_h"},
    {5, kAny, "checkerboard_v"},
    {6, 16, "circle_in"},
    {6, kAny, "circle_out"},
    {8, 16, "diamond_in"},
    {8, kAny, "diamond_out"},
    {9, kAny, "dissolve"},
    {13, 16, "plus_in"},
    {13, kAny, "plus_out"},
    {14, 10, "random_bars_h"},
    {14, kAny, "random_bars_v"},
    {16, 21, "split_v_in"},
    {16, 26, "split_h_in"},
    {16, 42, "split_h_out"},
    {16, kAny, "split_v_out"},
    {18, 3, "strips_ru"},
    {18, 9, "strips_lu"},
    {18, 12, "strips_ld"},
    {18, kAny, "strips_rd"},
    {20, kAny, "wedge"},
    {21, 1, "wheel_1spoke"},
    {21, 2, "wheel_2spoke"},
    {21, 3, "wheel_3spoke"},
    {21, 4, "wheel_4spoke"},
    {21, kAny, "wheel_8spoke"},
    {22, 2, "wipe_right"},
    {22, 4, "wipe_bottom"},
    {22, 8, "wipe_left"},
    {22, kAny, "wipe_top"},
    // Masks that go with a movement: the wipe opens on the side the
    // instance enters from, as seen in the instance's own place.
    {12, 2, "wipe_left"},
    {12, 4, "wipe_top"},
    {12, 8, "wipe_right"},
    {12, kAny, "wipe_bottom"},
    {26, kAny, "wipe_bottom"},
    {29, kAny, "wipe_right"},
};

std::vector<std::string> BuildAllNames() {
  std::vector<std::string> names;
  for (const MaskRow& row : kRows) {
    std::string base = row.name;
    if (base == "dissolve") {
      names.push_back(base + "_in");
      names.push_back(base + "_out");
    } else {
      names.push_back(base + "_entrance");
      names.push_back(base + "_exit");
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

std::string MaskBaseName(int presetId, std::int32_t subType) {
  for (const MaskRow& row : kRows)
    if (row.preset == presetId && (row.subType == kAny || row.subType == subType)) return row.name;
  return {};
}

MaskChoice MaskForEffect(std::int32_t type, std::int32_t subType) {
  const int presetClass = (type >> 8) & 0xFF;
  const int presetId = type & 0xFF;
  MaskChoice choice;
  if (presetClass != kMaskEntranceClass && presetClass != kMaskExitClass) return choice;
  // The exit of preset 29 slides out and fades without a mask.
  if (presetId == 29 && presetClass == kMaskExitClass) return choice;
  const std::string base = MaskBaseName(presetId, subType);
  if (base.empty()) return choice;
  const bool entrance = presetClass == kMaskEntranceClass;
  if (base == "dissolve")
    choice.name = base + (entrance ? "_in" : "_out");
  else
    choice.name = base + (entrance ? "_entrance" : "_exit");
  if (presetId == 12) choice.movement = MaskMovement::SlideIn;
  if (presetId == 26) choice.movement = MaskMovement::Bounce;
  if (presetId == 29) choice.movement = MaskMovement::FlyInLeft;
  return choice;
}

std::int32_t MaskDurationFrames(double seconds) {
  if (std::isnan(seconds)) return 1;
  const double frames = std::floor(seconds * 25.0 + 0.5);
  if (frames < 1.0) return 1;
  if (frames >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(frames);
}

std::int32_t MaskDurationFramesMs(std::int32_t milliseconds) {
  // The length in seconds as a double, like every other duration of the
  // timeline, so that both give the same count at the half-frame edges.
  return MaskDurationFrames(milliseconds / 1000.0);
}

const std::vector<std::string>& AllMaskMovieNames() {
  static const std::vector<std::string> names = BuildAllNames();
  return names;
}

bool IsMaskMovieName(std::string_view name) {
  const auto& names = AllMaskMovieNames();
  return std::binary_search(names.begin(), names.end(), name);
}

std::string MaskFolderBesideProgram() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string self(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash) + "/masks";
}

MaskCopyResult CopyMaskMovie(const std::string& maskFolder, const std::string& exportFolder,
                             std::string_view name) {
  namespace fs = platform::fs;
  // Only a name of the table becomes a file name; the table's names are
  // bare (letters, digits and "_"), so the paths stay inside both folders.
  if (!IsMaskMovieName(name)) return MaskCopyResult::UnknownName;
  const std::string file = std::string(name) + ".swf";
  const std::string target = exportFolder + "/" + file;
  if (fs::Exists(target)) return MaskCopyResult::AlreadyThere;
  const std::string source = maskFolder + "/" + file;
  if (!fs::IsFile(source)) return MaskCopyResult::Missing;
  if (!fs::CopyFile(source, target, true))
    return fs::Exists(target) ? MaskCopyResult::AlreadyThere : MaskCopyResult::Failed;
  return MaskCopyResult::Copied;
}
