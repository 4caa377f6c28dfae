// PNG through libpng. libpng reports errors by longjmp; every object that
// must survive one lives outside the function that calls setjmp.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/imaging/Codecs.h"

namespace platform::imaging {
namespace {

// Turns PNG bytes in memory into an Image, and an Image back into PNG bytes. Both directions have
// the same shape: the public function creates the libpng structs and owns the buffers, a helper
// that calls setjmp does the libpng work and returns false on an error, and the public function
// destroys the structs before it throws ImagingError. libpng reaches input, output and error text
// through the pointers registered with it. Decoding first gathers rows and palette in a PngRead;
// ToImage builds the picture from that once libpng is finished.
struct MemReader {
  Bytes data;
  std::size_t pos = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // pos never passes data.size(), so the subtraction cannot wrap. With 10 bytes and pos at 8, a
  // request for 4 fails because 4 > 2; png_error does not return, so nothing is copied.
  if (n > r->data.size() - r->pos) png_error(png, "PNG data ends early");
  std::memcpy(out, r->data.data() + r->pos, n);
  r->pos += n;
}

struct PngErrorText {
  std::string text;
  std::string damage;  // the first checksum warning
};

void OnError(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngErrorText*>(png_get_error_ptr(png));
  e->text = msg ? msg : "PNG error";
  // An error handler must not return to libpng. While rows are read or written, the jump lands at
  // that helper's setjmp, which returns false.
  png_longjmp(png, 1);
}
// A chunk whose checksum is wrong is read as it stands, as browsers read
// it; the first such warning is kept to say the file was damaged. Other
// warnings (unknown profiles, odd but valid chunks) are no damage.
void OnWarning(png_structp png, png_const_charp msg) {
  auto* e = static_cast<PngErrorText*>(png_get_error_ptr(png));
  if (!e || !msg || !e->damage.empty()) return;
  if (std::strstr(msg, "CRC error")) e->damage = msg;
}

struct PngRead {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<std::uint32_t> palette;
  bool paletteAlpha = false;
  std::vector<std::uint8_t> rows;  // 8-bit samples, 1 (palette) or 4 per pixel
  std::vector<png_bytep> rowPtrs;
  std::string sizeError;
};

// A 2-bit file goes up to 4 bits, since ToImage chooses among 1, 4 and 8 only.
int PaletteBits(int bitDepth) { return bitDepth <= 1 ? 1 : bitDepth <= 4 ? 4 : 8; }

void ReadPalette(png_structp png, png_infop info, PngRead& out) {
  png_colorp plte = nullptr;
  int n = 0;
  png_get_PLTE(png, info, &plte, &n);
  png_bytep trans = nullptr;
  int nt = 0;
  png_color_16p tc = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &trans, &nt, &tc);
  for (int i = 0; i < n && i < 256; ++i) {
    // tRNS may be shorter than PLTE, and the entries past its end are opaque: with n = 3 and nt =
    // 1, entries 1 and 2 get 0xFF.
    std::uint8_t a = (trans && i < nt) ? trans[i] : 0xFF;
    if (a != 0xFF) out.paletteAlpha = true;
    out.palette.push_back(Argb(a, plte[i].red, plte[i].green, plte[i].blue));
  }
}

// Returns false on a libpng error (text in err).
bool ReadPngRows(png_structp png, png_infop info, PngRead& out, const Limits& limits) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, nullptr, nullptr, nullptr);
  try {
    // Runs before the rows are allocated. The exception becomes a false return so that DecodePng
    // can destroy the libpng structs before it throws the same text.
    CheckSize(out.width, out.height, limits);
  } catch (const ImagingError& e) {
    out.sizeError = e.what();
    return false;
  }
  std::size_t channels = 4;
  if (out.colourType == PNG_COLOR_TYPE_PALETTE) {
    ReadPalette(png, info, out);
    // Spreads 1-, 2- and 4-bit indices to a byte each without scaling their values.
    png_set_packing(png);
    channels = 1;
  } else {
    // Together these four bring grey, RGB, 16-bit and colour-keyed files to 8-bit RGBA, with alpha
    // 0xFF where the file gives none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The buffer below is laid out by this length, so longer rows would overrun it. Three RGBA
  // pixels must give 12 bytes.
  if (png_get_rowbytes(png, info) != out.width * channels) png_error(png, "unexpected PNG row size");
  out.rows.resize(static_cast<std::size_t>(out.width) * out.height * channels);
  out.rowPtrs.resize(out.height);
  // Set after the resize, which may move the buffer. y * out.width is a 32-bit product; the limit
  // of 65535 a side set in DecodePng keeps it from wrapping (65535 * 65535 = 4294836225).
  for (png_uint_32 y = 0; y < out.height; ++y) out.rowPtrs[y] = out.rows.data() + y * out.width * channels;
  png_read_image(png, out.rowPtrs.data());
  return true;
}

std::unique_ptr<Image> ToImage(const PngRead& r) {
  int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
    int bits = PaletteBits(r.bitDepth);
    auto fmt = bits == 1 ? PixelFormat::Indexed1 : bits == 4 ? PixelFormat::Indexed4 : PixelFormat::Indexed8;
    auto img = std::make_unique<Image>(w, h, fmt, r.palette, std::vector<std::uint8_t>(r.rows.begin(), r.rows.end()));
    img->SetHasAlpha(r.paletteAlpha);
    return img;
  }
  // A tRNS colour key gives alpha as well as an alpha channel does.
  bool hasAlpha = (r.colourType & PNG_COLOR_MASK_ALPHA) != 0;
  // Looks at bytes 3, 7, 11 and so on, and stops at the first alpha below 0xFF. A file with an
  // alpha channel skips the scan and counts as having alpha even if every pixel is opaque.
  for (std::size_t i = 3; i < r.rows.size() && !hasAlpha; i += 4) hasAlpha = r.rows[i] != 0xFF;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  const std::uint8_t* p = r.rows.data();
  for (std::uint32_t& c : pixels) c = Argb(p[3], p[0], p[1], p[2]), p += 4;
  auto result =
      std::make_unique<Image>(w, h, hasAlpha ? PixelFormat::Argb32 : PixelFormat::Rgb24, std::move(pixels));
  result->SetHasAlpha(hasAlpha);
  // Goes by the file's colour type, not its pixels: an RGB file holding only greys is not marked.
  result->SetGrey((r.colourType & PNG_COLOR_MASK_COLOR) == 0);
  return result;
}

}  // namespace

std::unique_ptr<Image> DecodePng(Bytes data, const Limits& limits) {
  // The length is tested first because png_sig_cmp reads 8 bytes.
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) throw ImagingError("not a PNG file");
  PngErrorText err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) throw ImagingError("out of memory reading PNG");
  png_infop info = png_create_info_struct(png);
  // Starts at 0, as libpng reads the signature again itself.
  MemReader reader{data, 0};
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_user_limits(png, 65535, 65535);
  png_set_chunk_malloc_max(png, 16u << 20);
  // Applies to critical and ancillary chunks alike. Left at its default, libpng would treat a bad
  // checksum in a critical chunk as an error.
  png_set_crc_action(png, PNG_CRC_WARN_USE, PNG_CRC_WARN_USE);
  PngRead read;
  bool ok = info && ReadPngRows(png, info, read, limits);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) throw ImagingError(!read.sizeError.empty() ? read.sizeError : "PNG: " + err.text);
  auto image = ToImage(read);
  if (!err.damage.empty()) image->SetDamage("PNG: " + err.damage);
  return image;
}

namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + n);
}
// Must be given although it does nothing: for a null flush function libpng may fall back to one
// that takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

// What the writer allocates lives here, outside the function that longjmp leaves.
struct PngWrite {
  std::vector<std::uint8_t> rows;
  std::vector<png_bytep> ptrs;
  std::vector<png_color> plte;
  std::vector<png_byte> trans;
};

// Expects an empty buf, because the palette entries are appended to it.
bool WritePngRows(png_structp png, png_infop info, const Image& image, bool palette, PngWrite& buf) {
  auto& rows = buf.rows;
  if (setjmp(png_jmpbuf(png))) return false;
  int w = image.Width(), h = image.Height();
  bool alpha = image.HasAlpha();
  std::size_t channels = palette ? 1 : alpha ? 4 : 3;
  int type = palette ? PNG_COLOR_TYPE_PALETTE : alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
  // Indices are written at 8 bits whatever the picture's format, so an Indexed1 picture decodes as
  // Indexed8. The header comes first because libpng checks the palette's length against it.
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    auto& plte = buf.plte;
    auto& trans = buf.trans;
    for (auto c : image.Palette()) {
      plte.push_back(png_color{RedOf(c), GreenOf(c), BlueOf(c)});
      trans.push_back(AlphaOf(c));
    }
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    // Without this chunk ReadPalette gives every entry alpha 0xFF.
    if (image.HasAlpha()) png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
  }
  rows.resize(static_cast<std::size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = rows.data() + (static_cast<std::size_t>(y) * w + x) * channels;
      if (palette) {
        p[0] = image.Index(x, y);
        continue;
      }
      std::uint32_t c = 0;
      image.GetPixel(x, y, c);
      p[0] = RedOf(c), p[1] = GreenOf(c), p[2] = BlueOf(c);
      if (alpha) p[3] = AlphaOf(c);
    }
  auto& ptrs = buf.ptrs;
  ptrs.resize(h);
  for (int y = 0; y < h; ++y) ptrs[y] = rows.data() + static_cast<std::size_t>(y) * w * channels;
  png_write_info(png, info);
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image, bool keepPalette) {
  // If any of these fails, the colours are written out as RGB, or RGBA when the picture has alpha.
  bool palette = keepPalette && IsIndexed(image.Format()) && !image.Palette().empty();
  PngErrorText err;
  std::vector<std::uint8_t> out;
  PngWrite buf;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
  if (!png) throw ImagingError("out of memory writing PNG");
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  bool ok = info && WritePngRows(png, info, image, palette, buf);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) throw ImagingError("PNG: " + err.text);
  return out;
}

}  // namespace platform::imaging
