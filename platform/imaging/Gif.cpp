// GIF through giflib, read record by record so that every image size and the
// number of frames are checked before anything is allocated. Frames are drawn
// over each other on one canvas the size of the GIF, honouring each frame's
// disposal method.
#include <gif_lib.h>

#include <cstring>

#include "platform/base/ByteOrder.h"
#include "platform/imaging/Codecs.h"

using platform::base::Le16;

namespace platform::imaging {
namespace {

struct MemInput {
  Bytes data;
  std::size_t pos = 0;
};

// The read callback given to giflib. At the end of the data it returns fewer bytes than asked,
// which giflib takes as a read error. Because take is clamped, pos cannot pass the end and the
// subtraction cannot wrap.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<MemInput*>(gif->UserData);
  std::size_t take =
      std::min<std::size_t>(static_cast<std::size_t>(n < 0 ? 0 : n), in->data.size() - in->pos);
  std::memcpy(out, in->data.data() + in->pos, take);
  in->pos += take;
  return static_cast<int>(take);
}

// Closes the file on normal return and when an ImagingError unwinds; the close error is dropped
// because the frames are already copied out.
struct GifCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// What the graphic control extension says about the next image.
struct Control {
  int delay = 0;
  // -1 matches no pixel, as indices run from 0 to 255.
  int transparent = -1;
  int disposal = 0;
};

// ext[0] is the length of the block and the data follows it. Flags of 0x09 give disposal 2 and a
// transparent index, which is read from ext[4]. A missing or short block gives the defaults.
Control ReadControl(const GifByteType* ext) {
  Control c;
  if (!ext || ext[0] < 4) return c;
  c.disposal = (ext[1] >> 2) & 7;
  c.delay = Le16(ext + 2);
  if (ext[1] & 1) c.transparent = ext[4];
  return c;
}

// Does not return: callers rely on the throw to leave their own function.
void Fail(const char* what, int code) {
  const char* text = GifErrorString(code);
  throw ImagingError(std::string("GIF: ") + what + (text ? std::string(": ") + text : std::string()));
}

// Reads the extension to its last sub-block, so that the next DGifGetRecordType starts at a
// record. Other kinds of extension leave control as it was, so they may stand between a control
// block and its image.
void SkipExtension(GifFileType* gif, Control& control) {
  int code = 0;
  GifByteType* ext = nullptr;
  if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) Fail("bad extension", gif->Error);
  if (code == GRAPHICS_EXT_FUNC_CODE) control = ReadControl(ext);
  while (ext) {
    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) Fail("bad extension", gif->Error);
  }
}

// Reads the index rows of the current image in display order.
std::vector<GifByteType> ReadIndices(GifFileType* gif, int w, int h) {
  std::vector<GifByteType> px(static_cast<std::size_t>(w) * h);
  auto line = [&](int y) {
    if (DGifGetLine(gif, px.data() + static_cast<std::size_t>(y) * w, w) == GIF_ERROR)
      Fail("bad image data", gif->Error);
  };
  if (gif->Image.Interlace) {
    // Interlaced rows arrive in four passes. For a height of 10 they are 0 8, then 4, then 2 6,
    // then 1 3 5 7 9.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < h; y += step[pass]) line(y);
  } else {
    for (int y = 0; y < h; ++y) line(y);
  }
  return px;
}

struct Canvas {
  int w, h;
  std::vector<std::uint32_t> px;
};

// A frame's own colour map wins over the shared one. Transparent pixels leave the canvas as it
// was, and parts beyond the right or bottom edge are clipped; ReadFrame has already refused
// negative offsets.
void DrawImage(GifFileType* gif, Canvas& canvas, const Control& control,
               const std::vector<GifByteType>& idx) {
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x, cy = d.Top + y;
      int i = idx[static_cast<std::size_t>(y) * d.Width + x];
      if (cx >= canvas.w || cy >= canvas.h || i == control.transparent) continue;
      std::uint32_t c = 0xFF000000u;  // an index past the colour map is black
      if (map && i < map->ColorCount)
        c = Argb(0xFF, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
      canvas.px[static_cast<std::size_t>(cy) * canvas.w + cx] = c;
    }
}

// Prepares the canvas for the next frame: 3 puts back the copy taken before drawing, 2 clears the
// frame's rectangle to transparent, and other values leave the drawing in place.
void Dispose(GifFileType* gif, Canvas& canvas, const Control& control,
             const std::vector<std::uint32_t>& before) {
  const GifImageDesc& d = gif->Image;
  if (control.disposal == 3) {
    canvas.px = before;
    return;
  }
  if (control.disposal != 2) return;
  for (int y = d.Top; y < d.Top + d.Height && y < canvas.h; ++y)
    for (int x = d.Left; x < d.Left + d.Width && x < canvas.w; ++x)
      canvas.px[static_cast<std::size_t>(y) * canvas.w + x] = 0;
}

// Copies the canvas, so later drawing does not change frames already returned. The alpha flag is
// set from the pixels found, not from the format.
GifFrame Snapshot(const Canvas& canvas, int delay) {
  auto img = std::make_unique<Image>(canvas.w, canvas.h, PixelFormat::Argb32);
  bool alpha = false;
  for (int y = 0; y < canvas.h; ++y)
    for (int x = 0; x < canvas.w; ++x) {
      std::uint32_t c = canvas.px[static_cast<std::size_t>(y) * canvas.w + x];
      alpha = alpha || AlphaOf(c) != 0xFF;
      img->SetPixel(x, y, c);
    }
  img->SetHasAlpha(alpha);
  return GifFrame{std::move(img), delay};
}

void ReadFrame(GifFileType* gif, Canvas& canvas, Control& control, std::vector<GifFrame>& frames,
               const Limits& limits) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) Fail("bad image descriptor", gif->Error);
  const GifImageDesc& d = gif->Image;
  CheckSize(d.Width, d.Height, limits);
  if (d.Left < 0 || d.Top < 0) throw ImagingError("GIF image lies outside the picture");
  auto idx = ReadIndices(gif, d.Width, d.Height);
  std::vector<std::uint32_t> before;
  // Taken before drawing and just for disposal 3, since it copies the whole canvas.
  if (control.disposal == 3) before = canvas.px;
  DrawImage(gif, canvas, control, idx);
  // The snapshot has to come before Dispose, which may wipe what was just drawn.
  frames.push_back(Snapshot(canvas, control.delay));
  Dispose(gif, canvas, control, before);
  // A control block applies to one image; without the reset its delay and transparent index would
  // carry over to the next.
  control = Control{};
}

}  // namespace

std::vector<GifFrame> DecodeGif(Bytes data, const Limits& limits) {
  if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0) throw ImagingError("not a GIF file");
  // Declared before gif, so it is destroyed after it: giflib keeps a pointer to it for reading.
  MemInput in{data, 0};
  int err = 0;
  GifPtr gif(DGifOpen(&in, ReadGifBytes, &err));
  if (!gif) Fail("cannot open", err);
  CheckSize(gif->SWidth, gif->SHeight, limits);
  Canvas canvas{gif->SWidth, gif->SHeight, {}};
  // The canvas starts fully transparent; the GIF's background colour is not used.
  canvas.px.assign(static_cast<std::size_t>(canvas.w) * canvas.h, 0);
  std::vector<GifFrame> frames;
  Control control;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  while (frames.size() < limits.maxFrames) {
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      if (!frames.empty()) break;  // a damaged tail keeps the frames before it
      Fail("bad record", gif->Error);
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    // Every frame is a copy of the canvas: their total is bounded too.
    if ((frames.size() + 1) * canvas.px.size() > limits.maxPixels) break;
    try {
      if (type == EXTENSION_RECORD_TYPE)
        SkipExtension(gif.get(), control);
      else if (type == IMAGE_DESC_RECORD_TYPE)
        ReadFrame(gif.get(), canvas, control, frames, limits);
      else
        Fail("unknown record", D_GIF_ERR_WRONG_RECORD);
    } catch (const ImagingError&) {
      // With no frame yet there is nothing to show, so the error goes to the caller.
      if (frames.empty()) throw;
      break;  // a damaged frame ends the animation; the frames before it stay
    }
  }
  if (frames.empty()) throw ImagingError("GIF holds no image");
  return frames;
}

}  // namespace platform::imaging
