/*
 * Picks a decoder from the first bytes of the data, not from the file name. A path goes through
 * LoadImageFile, which reads the file into memory and hands the bytes to DecodeImage. That sniffs
 * the kind and calls the matching decoder, whose ImagingError passes through to the caller.
 */
#include <cstdio>
#include <cstring>

#include "platform/imaging/Codecs.h"

namespace platform::imaging {

FileKind SniffKind(Bytes d) {
  static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (d.size() >= 8 && std::memcmp(d.data(), png, 8) == 0) return FileKind::Png;
  if (d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return FileKind::Jpeg;
  if (d.size() >= 6 && std::memcmp(d.data(), "GIF8", 4) == 0) return FileKind::Gif;
  if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return FileKind::Bmp;
  return FileKind::Unknown;
}

std::unique_ptr<Image> DecodeImage(Bytes data, const Limits& limits) {
  switch (SniffKind(data)) {
    case FileKind::Png:
      return DecodePng(data, limits);
    case FileKind::Jpeg:
      return DecodeJpeg(data, limits);
    case FileKind::Bmp:
      return DecodeBmp(data, limits);
    case FileKind::Gif: {
      Limits one = limits;
      // One frame is enough here, so the limit stops DecodeGif after the first image. It throws
      // when it has no frame, so front() has one to give.
      one.maxFrames = 1;
      return std::move(DecodeGif(data, one).front().image);
    }
    default:
      throw ImagingError("unknown picture format");
  }
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ImagingError("cannot open " + path);
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
  // before fclose.
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) throw ImagingError("cannot read " + path);
  return out;
}

std::unique_ptr<Image> LoadImageFile(const std::string& path, const Limits& limits) {
  auto bytes = ReadFileBytes(path);
  return DecodeImage(bytes, limits);
}

}  // namespace platform::imaging
