// Writing small animated GIFs (used for test pictures and previews).
#include <gif_lib.h>

#include <map>

#include "platform/imaging/Codecs.h"

namespace platform::imaging {
namespace {

// UserData is the output vector given to EGifOpen. Returning n tells giflib that the whole block
// was taken.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct Indexed {
  std::vector<GifColorType> colours{GifColorType{0, 0, 0}};  // entry 0: transparent
  std::vector<GifByteType> pixels;
  bool transparent = false;
};

// Builds a colour table in order of first use. GIF has no partial alpha, so pixels of alpha 128 or
// more become opaque and the rest use entry 0.
Indexed ToIndexed(const Image& img) {
  Indexed out;
  std::map<std::uint32_t, int> seen;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      std::uint32_t c = 0;
      img.GetPixel(x, y, c);
      if (AlphaOf(c) < 128) {
        out.transparent = true;
        out.pixels.push_back(0);
        continue;
      }
      // The proposed index is the next free entry, so the first colour gets 1; a colour seen
      // before keeps its old index.
      auto [it, added] = seen.emplace(c & 0xFFFFFF, static_cast<int>(out.colours.size()));
      if (added) {
        if (out.colours.size() == 256) throw ImagingError("GIF frame has more than 255 colours");
        out.colours.push_back(GifColorType{RedOf(c), GreenOf(c), BlueOf(c)});
      }
      out.pixels.push_back(static_cast<GifByteType>(it->second));
    }
  // Padded because PutFrame passes a map of 256 entries, and a GIF colour table must have a power
  // of two.
  out.colours.resize(256, GifColorType{0, 0, 0});
  return out;
}

void Check(int rc, GifFileType* gif) {
  if (rc == GIF_ERROR) throw ImagingError(std::string("GIF: ") + GifErrorString(gif->Error));
}

void PutFrame(GifFileType* gif, const Image& img, int delay) {
  Indexed ix = ToIndexed(img);
  // Disposal 2 clears each frame before the next, so old pixels do not show through transparent
  // ones. The flags are 8, or 9 with transparency. The delay is stored low byte first: 300 becomes
  // 0x2C, 0x01.
  GifByteType gce[4] = {static_cast<GifByteType>((2 << 2) | (ix.transparent ? 1 : 0)),
                        static_cast<GifByteType>(delay & 0xFF), static_cast<GifByteType>((delay >> 8) & 0xFF),
                        0};
  Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce), gif);
  ColorMapObject* map = GifMakeMapObject(256, ix.colours.data());
  int rc = EGifPutImageDesc(gif, 0, 0, img.Width(), img.Height(), false, map);
  // giflib has made its own copy, and freeing before Check avoids a leak when that throws.
  GifFreeMapObject(map);
  Check(rc, gif);
  for (int y = 0; y < img.Height(); ++y)
    Check(EGifPutLine(gif, ix.pixels.data() + static_cast<std::size_t>(y) * img.Width(), img.Width()), gif);
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(const std::vector<const Image*>& frames, const std::vector<int>& delays) {
  if (frames.empty()) throw ImagingError("GIF needs a frame");
  std::vector<std::uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteGifBytes, &err);
  if (!gif) throw ImagingError("GIF: cannot start writing");
  try {
    // Selects GIF89a, the version that has graphic control extensions.
    EGifSetGifVersion(gif, true);
    Check(EGifPutScreenDesc(gif, frames[0]->Width(), frames[0]->Height(), 8, 0, nullptr), gif);
    for (std::size_t i = 0; i < frames.size(); ++i)
      PutFrame(gif, *frames[i], i < delays.size() ? delays[i] : 0);
  } catch (...) {
    // Closing also frees gif, so it is needed on the error path too.
    EGifCloseFile(gif, &err);
    throw;
  }
  // Closing writes the trailer, so out is complete only after it succeeds.
  if (EGifCloseFile(gif, &err) == GIF_ERROR) throw ImagingError("GIF: cannot finish writing");
  return out;
}

}  // namespace platform::imaging
