/*
 * Finds the font file for a family, weight and slant in a fixed table of package paths, without
 * asking a font library. StandInFile takes the entry whose name matches regardless of case, picks
 * one of its styles and returns the path if the file can be read. An empty string stands for both
 * an unknown family and an unreadable file.
 */
#include "platform/gdi/StandInFaces.h"

#include <unistd.h>

#include <strings.h>

namespace platform::gdi {

namespace {

// Where Debian's fonts-liberation (the 1.x faces; fonts-liberation2 installs
// different outlines in a folder of its own) and fonts-dejavu-core put them.
constexpr char kLiberation[] = "/usr/share/fonts/truetype/liberation/";
// The slash at the end is needed: StandInFile joins folder and file name with nothing between
// them.
constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/";
// fonts-crosextra-carlito and fonts-crosextra-caladea.
constexpr char kCrosextra[] = "/usr/share/fonts/truetype/crosextra/";

struct StandInFamily {
  const char* family;
  const char* folder;
  const char* files[4];  // regular, bold, italic, bold italic; null where the package has none
};

// Regular and bold must be present in each entry, as only the italic slots are tested for null
// before use.
constexpr StandInFamily kStandIns[] = {
    {"Liberation Sans",
     kLiberation,
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Sans Narrow",
     kLiberation,
     {"LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf", "LiberationSansNarrow-Italic.ttf",
      "LiberationSansNarrow-BoldItalic.ttf"}},
    {"Liberation Serif",
     kLiberation,
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono",
     kLiberation,
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"}},
    {"Carlito",
     kCrosextra,
     {"Carlito-Regular.ttf", "Carlito-Bold.ttf", "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf"}},
    {"Caladea",
     kCrosextra,
     {"Caladea-Regular.ttf", "Caladea-Bold.ttf", "Caladea-Italic.ttf", "Caladea-BoldItalic.ttf"}},
    {"DejaVu Sans", kDejaVu, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", nullptr, nullptr}},
    {"DejaVu Sans Mono", kDejaVu, {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", nullptr, nullptr}},
    {"DejaVu Serif", kDejaVu, {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", nullptr, nullptr}},
};

// Halfway between regular (400) and bold (700).
constexpr int kLastRegularWeight = 550;

}  // namespace

std::string StandInFile(const std::string& family, int weight, bool italic) {
  for (const StandInFamily& s : kStandIns) {
    if (strcasecmp(s.family, family.c_str()) != 0) continue;
    int style = weight > kLastRegularWeight ? 1 : 0;
    // Bold italic is 1 + 2 = 3. A null slot, as in the DejaVu families, leaves the upright file of
    // the same weight.
    if (italic && s.files[style + 2]) style += 2;
    std::string path = std::string(s.folder) + s.files[style];
    // A missing file ends the search; no other style of the family is tried in its place.
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
  }
  return {};
}

}  // namespace platform::gdi
