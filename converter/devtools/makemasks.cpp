// Draws the mask movies of the installation into the folder it is given:
//   makemasks <folder>
// The build runs it into the installation tree's pptconversion/masks.
#include <cstdio>
#include <string>

#include "converter/timeline/MaskEffects.h"
#include "converter/timeline/MaskMovies.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makemasks <folder>\n");
    return 2;
  }
  std::string error;
  if (!WriteMaskMovies(argv[1], &error)) {
    std::fprintf(stderr, "makemasks: %s\n", error.c_str());
    return 1;
  }
  std::printf("makemasks: %zu mask movies in %s\n", AllMaskMovieNames().size(), argv[1]);
  return 0;
}
