#pragma once
// The FreeType face behind fonts of one file (inside the gdi layer only).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "platform/gdi/GlyphCache.h"
#include <string>

namespace platform::gdi {

class Face {
public:
  Face(FT_Face f, std::string p) : face(f), path(std::move(p)) {}
  ~Face() { FT_Done_Face(face); }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face face;
  std::string path;
  std::mutex lock;  // FreeType faces are not safe to share between threads
  GlyphCache glyphs;  // under the lock
};

}  // namespace platform::gdi
