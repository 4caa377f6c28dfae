#include "converter/swf/SwfMovie.h"

#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfRecords.h"

#include "converter/swf/SwfDeflate.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kHeaderRectBits = 16;       // fixed field width of the stage RECT
constexpr int kCompressedHeaderSize = 8;  // "CWS", version, uncompressed length

std::string ErrnoText(const char* what, const std::string& file) {
  return std::string(what) + " \"" + file + "\": " + std::strerror(errno);
}

// Writes bytes 8.. of an uncompressed movie as one zlib stream after a "CWS" header.
bool WriteCompressed(std::FILE* f, const std::vector<std::uint8_t>& movie) {
  std::vector<std::uint8_t> packed;
  try {
    packed = SwfZlibCompress(std::span(movie).subspan(kCompressedHeaderSize), SwfDeflateKind::Movie);
  } catch (const std::exception&) {
    return false;
  }
  std::uint8_t head[kCompressedHeaderSize];
  std::memcpy(head, movie.data(), kCompressedHeaderSize);
  head[0] = 'C';
  return std::fwrite(head, 1, sizeof head, f) == sizeof head &&
         std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
}

}  // namespace

SwfMovie::SwfMovie() = default;
SwfMovie::~SwfMovie() = default;

void SwfMovie::AddTag(std::unique_ptr<SwfTag> tag) {
  if (!tag) return;
  if (tag->IsShowFrame()) ++frameCount_;
  tags_.push_back(std::move(tag));
}

void SwfMovie::WriteMovie(SwfStream& out) const {
  const SwfImportScope imports;  // each asset imported once in the movie
  for (std::size_t i = 0; i < HeaderSize(); ++i) out.WriteUI8(0);
  for (const auto& tag : tags_) tag->Write(out);
  out.WriteUI16(0);  // End
  // The file length is known only now: build the header and lay it over
  // the room left for it.
  SwfStream header;
  WriteHeader(header, static_cast<std::uint32_t>(out.GetSize()));
  std::vector<std::uint8_t> bytes = header.ToBytes();
  out.OverwriteBytes(0, bytes.data(), bytes.size());
}

void SwfMovie::WriteHeader(SwfStream& h, std::uint32_t fileLength) const {
  h.WriteUI8('F');
  h.WriteUI8('W');
  h.WriteUI8('S');
  h.WriteUI8(static_cast<std::uint32_t>(version_));
  h.WriteUI32(fileLength);
  // The stage RECT has 16-bit fields (a 21-byte header); a stage too large
  // for them gets the width its values need rather than a cut-off size.
  int bits = std::max(kHeaderRectBits, SwfBitsNeeded(SwfMaxAbs(width_, height_), 1));
  h.WriteBits(static_cast<std::uint32_t>(bits), 5);
  h.WriteSignedBits(0, bits);
  h.WriteSignedBits(width_, bits);
  h.WriteSignedBits(0, bits);
  h.WriteSignedBits(height_, bits);
  h.FlushBits();
  h.WriteUI8(0);  // frame rate fraction
  h.WriteUI8(static_cast<std::uint32_t>(frameRate_));
  h.WriteUI16(static_cast<std::uint32_t>(frameCount_));
}

std::size_t SwfMovie::HeaderSize() const {
  SwfStream h;
  WriteHeader(h, 0);
  return h.GetSize();
}

std::vector<std::uint8_t> SwfMovie::ToBytes() {
  SwfStream out;
  WriteMovie(out);
  return out.ToBytes();
}

bool SwfMovie::Save(const std::string& fileName, int width, int height, int frameRate, int version,
                    int /*flushThreshold*/, bool compress) {
  fileName_ = fileName;
  width_ = width;
  height_ = height;
  frameRate_ = frameRate;
  version_ = version;
  saveError_.clear();
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) {
    saveError_ = ErrnoText("cannot open", fileName);
    return false;
  }
  SwfStream out;
  WriteMovie(out);
  if (GetCharacterIDRestore()) RestoreCharacterID();
  bool ok = compress && version > 5 ? WriteCompressed(f, out.ToBytes()) : out.WriteToFile(f);
  if (!ok) saveError_ = ErrnoText("cannot write", fileName);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    saveError_ = ErrnoText("cannot write", fileName);
  }
  // Leave no truncated movie behind; only a regular file is ever removed.
  std::error_code ec;
  if (!ok && std::filesystem::is_regular_file(fileName, ec)) std::filesystem::remove(fileName, ec);
  return ok;
}
