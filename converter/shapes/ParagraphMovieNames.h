// The element movies of a shape whose text builds paragraph by paragraph:
// its background part and one movie per paragraph. The shape export that
// writes them and the lesson entries that name them share these names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Added to the shape id in the names of a paragraph build's movies, so that
// they never meet the names of the shape's other element movies.
inline constexpr int64_t kParagraphMovieIdOffset = 90000000;

// "shape_<slide id, 3 digits>_<shape id + 90000000, 8 digits>_back.swf"
inline std::string ParagraphBackgroundMovieName(int64_t slideId, int64_t shapeId) {
  char name[96];
  std::snprintf(name, sizeof name, "shape_%03lld_%08lld_back.swf", (long long)slideId,
                (long long)(shapeId + kParagraphMovieIdOffset));
  return name;
}

// "shape_<slide id, 3 digits>_<shape id + 90000000, 8 digits>_<paragraph, 4 digits>.swf"
inline std::string ParagraphMovieName(int64_t slideId, int64_t shapeId, int64_t paragraph) {
  char name[112];
  std::snprintf(name, sizeof name, "shape_%03lld_%08lld_%04lld.swf", (long long)slideId,
                (long long)(shapeId + kParagraphMovieIdOffset), (long long)paragraph);
  return name;
}
