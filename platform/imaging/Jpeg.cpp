// JPEG through libjpeg-turbo. Errors leave by longjmp to the function that
// called setjmp; what must survive lives outside it.
#include <cstdio>
#include <bit>
#include <csetjmp>
#include <string>

#include <jpeglib.h>

#include "platform/imaging/Codecs.h"

namespace platform::imaging {
namespace {

struct JpegError {
  // Must stay the first member: the handlers cast the jpeg_error_mgr pointer in cinfo->err back to
  // JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX] = {};
  char warning[JMSG_LENGTH_MAX] = {};  // the first warning: corrupt or cut-short data
};

// libjpeg requires that this handler does not return. The message is formatted before the jump,
// while cinfo still describes the error.
void OnJpegError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  std::longjmp(e->jump, 1);
}
// Level -1 is a warning, after which decoding goes on. The first one is kept because later ones
// often follow from it.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  if (level >= 0 || e->warning[0]) return;  // trace messages, or a later warning
  (*cinfo->err->format_message)(cinfo, e->warning);
}

// Owned by DecodeJpeg, so the buffers and the row count are still valid after a longjmp out of
// libjpeg.
struct JpegRead {
  int width = 0, height = 0, components = 0;
  bool cmyk = false, adobe = false;
  bool argb = false;                 // pixels, not samples
  std::vector<std::uint8_t> samples;   // grey or CMYK
  std::vector<std::uint32_t> pixels;  // colour, as ARGB: blue, green, red, alpha in memory
  std::string sizeError;
  bool cut = false;  // an error after some rows: the rows read are kept
  unsigned rowsRead = 0;
};

// Returns false when nothing can be shown, with the reason in sizeError or err.text. Cleaning up
// cinfo is left to DecodeJpeg on each path.
bool ReadJpegSamples(jpeg_decompress_struct& cinfo, JpegError& err, Bytes data, JpegRead& out,
                     const Limits& limits) {
  if (setjmp(err.jump)) {
    // Rows decoded before the data broke are shown, as browsers show them;
    // the rest stays the grey that libjpeg gives data that is missing.
    if ((out.samples.empty() && out.pixels.empty()) || cinfo.output_scanline == 0) return false;
    out.cut = true;
    out.rowsRead = cinfo.output_scanline;
    return true;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  try {
    CheckSize(cinfo.image_width, cinfo.image_height, limits);
  } catch (const ImagingError& e) {
    // The exception is turned into text here so that DecodeJpeg can destroy cinfo before it
    // throws.
    out.sizeError = e.what();
    return false;
  }
  // libjpeg converts YCCK to CMYK but not CMYK to RGB, so both kinds come out as four inks and
  // SampleToArgb does the rest.
  out.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  out.adobe = cinfo.saw_Adobe_marker;
  // Colour comes out as the picture's own pixels (blue, green, red and
  // opaque alpha in memory: the ARGB of a pixel), four bytes a pixel.
  cinfo.out_color_space = out.cmyk                                  ? JCS_CMYK
                          : cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE
                                                                    : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  // The output sizes are read after jpeg_start_decompress, which settles them from the chosen
  // colour space.
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  out.argb = cinfo.out_color_space == JCS_EXT_BGRA;
  // Bytes per row: 10 pixels of BGRA take 40.
  std::size_t stride = static_cast<std::size_t>(out.width) * out.components;
  // Rows never read stay grey (and opaque).
  JSAMPLE* rows = nullptr;
  if (out.argb) {
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF808080u);
    rows = reinterpret_cast<JSAMPLE*>(out.pixels.data());
  } else {
    out.samples.assign(stride * out.height, 0x80);
    rows = out.samples.data();
  }
  // jpeg_read_scanlines advances output_scanline, which therefore counts finished rows when an
  // error jumps out of the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // An error here also lands at setjmp, with the rows already read, so the picture is kept and
  // marked as cut.
  jpeg_finish_decompress(&cinfo);
  return true;
}

std::uint32_t SampleToArgb(const JpegRead& r, const std::uint8_t* s) {
  if (r.components == 1) return Argb(0xFF, s[0], s[0], s[0]);
  if (r.components == 3) return Argb(0xFF, s[0], s[1], s[2]);
  // CMYK; files written with an Adobe marker store the inks inverted.
  int c = s[0], m = s[1], y = s[2], k = s[3];
  // After this step 255 means no ink. Plain inks 0, 255, 255, 0 become 255, 0, 0, 255, and the
  // products below give pure red.
  if (!r.adobe) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return Argb(0xFF, static_cast<std::uint8_t>(c * k / 255), static_cast<std::uint8_t>(m * k / 255),
              static_cast<std::uint8_t>(y * k / 255));
}

}  // namespace

// Holds the libjpeg state and the results while ReadJpegSamples does the work that may jump.
// Objects with destructors stay on this side of setjmp, and failures become ImagingError after the
// clean-up.
std::unique_ptr<Image> DecodeJpeg(Bytes data, const Limits& limits) {
  if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8) throw ImagingError("not a JPEG file");
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  JpegRead read;
  bool ok = ReadJpegSamples(cinfo, err, data, read, limits);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) throw ImagingError(!read.sizeError.empty() ? read.sizeError : std::string("JPEG: ") + err.text);
  static_assert(std::endian::native == std::endian::little, "blue, green, red, alpha in memory is ARGB");
  // Colour pictures are moved, not copied, since their samples are already ARGB.
  std::vector<std::uint32_t> pixels = std::move(read.pixels);
  if (!read.argb) {
    pixels.resize(static_cast<std::size_t>(read.width) * read.height);
    const std::uint8_t* s = read.samples.data();
    // Advances s by one pixel: 1 byte for grey, 4 for CMYK.
    for (std::uint32_t& c : pixels) c = SampleToArgb(read, s), s += read.components;
    read.samples = {};
  }
  auto img = std::make_unique<Image>(read.width, read.height, PixelFormat::Rgb24, std::move(pixels));
  img->SetGrey(read.components == 1);
  // An error that ended decoding is reported in preference to an earlier warning.
  if (read.cut)
    img->SetDamage(std::string("JPEG: ") + err.text + " (shown up to row " + std::to_string(read.rowsRead) + ")");
  else if (err.warning[0])
    img->SetDamage(std::string("JPEG: ") + err.warning);
  return img;
}

namespace {

// The row buffer belongs to the caller because a longjmp would skip the destructor of a local
// vector. Buffer and size are passed by address for the same reason: their values must be readable
// after the return.
bool WriteJpeg(jpeg_compress_struct& cinfo, JpegError& err, const Image& image, int quality, bool progressive,
               bool grey, unsigned char** buffer, unsigned long* size, std::vector<std::uint8_t>& row) {
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space set beforehand, and resets quality and scan settings, so the calls that
  // change those follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Sized for RGB; a grey row uses the first third.
  row.resize(static_cast<std::size_t>(image.Width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < image.Width(); ++x) {
      std::uint32_t c = 0;
      image.GetPixel(x, y, c);
      if (grey)
        row[x] = GreenOf(c);
      else
        row[x * 3] = RedOf(c), row[x * 3 + 1] = GreenOf(c), row[x * 3 + 2] = BlueOf(c);
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  // Flushes the last data and sets the final buffer and size, which are not complete before this.
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive, bool grey) {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row;
  // Quality is clamped, so 150 is written as 100 and -5 as 0.
  bool ok = WriteJpeg(cinfo, err, image,
                      quality < 0     ? 0
                      : quality > 100 ? 100
                                      : quality,
                      progressive, grey, &buffer, &size, row);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out;
  // The memory comes from malloc inside libjpeg and is the caller's to free, so the bytes are
  // copied out first. jpeg_destroy_compress does not free it.
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw ImagingError(std::string("JPEG: ") + err.text);
  return out;
}

}  // namespace platform::imaging
