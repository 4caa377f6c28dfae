/*
 * Takes the Flash movie out of an embedded control's stored record and writes it to the export
 * folder, leaving the stage size and XML text on the control. The two outer entries differ only in
 * how they find the record: through the context's persist lookup or through the presentation's
 * storage. From there the record's body is inflated, opened as a compound file, and its "Contents"
 * stream is split into movie and XML before the file is written. Data that does not fit mostly
 * ends the export quietly, so the converted flag, set last, is what tells success.
 */
#include "converter/reader/ExOleControl.h"
#include "converter/media/MediaExport.h"
#include "converter/reader/Records.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "converter/base/ConversionLog.h"
#include "converter/base/FindFileInFolders.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "platform/base/ByteOrder.h"
#include "shared/SwfBitReader.h"
#include "converter/reader/Presentation.h"
#include "platform/storage/CompoundFile.h"
#include "shared/PathUtil.h"
#include "shared/SwfViewContents.h"
#include "shared/TextConversion.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Utf16Le;

namespace {

// The markers are percent-encoded, %3C and %3E being the angle brackets, because the stored text
// is searched without decoding it. The search is case-sensitive, hence a pair for each spelling.
const std::u16string kUpperOpen = u"%3CXML%3E";
const std::u16string kUpperClose = u"%3C%2FXML%3E";
const std::u16string kLowerOpen = u"%3Cxml%3E";
const std::u16string kLowerClose = u"%3C%2Fxml%3E";
const std::u16string kAutoAdvance = u"%3Cauto_advance%3Etrue%3C%2Fauto_advance%3E";

// The first four bytes of the Contents stream select its layout: the first value means that the
// movie follows, the second that a path to it does. Anything else is tried as an archive string
// with a movie behind it.
constexpr uint32_t kFlashControlMagic = 0x55665566;
constexpr uint32_t kLinkedMovieMagic = 0x55665567;
// The path's byte count stands at offset 26 and its text starts at 30.
constexpr size_t kLinkedPathOffset = 26;

// Upper case wins when both pairs are present. An upper-case opening with a lower-case closing
// matches neither pair and gives an empty text.
std::u16string XmlOf(const std::u16string& text) {
  std::u16string xml = ExtractMarkedText(text, kUpperOpen, kUpperClose);
  return xml.empty() ? ExtractMarkedText(text, kLowerOpen, kLowerClose) : xml;
}

// The property records behind the movie: type 8 carries text (the last one
// decides the XML text), 11 two bytes, 768 ten bytes, others nothing.
void WalkProperties(std::span<const uint8_t> b, size_t pos, std::u16string& xml) {
  // A skip may carry pos beyond the end; this test then ends the walk, so the fixed-size records
  // need no check of their own.
  while (pos + 2 <= b.size()) {
    const uint16_t type = Le16(b.data() + pos);
    pos += 2;
    if (type == 8) {
      if (pos + 4 > b.size()) return;
      // The count is in bytes and is cut to what is left, so a wrong length shortens the text but
      // cannot read past the data. A count of 10 moves pos by 16 in all: 2 for the type, 4 for the
      // count and 10 for the text.
      const size_t count = std::min<size_t>(Le32(b.data() + pos), b.size() - pos - 4);
      // This assigns even when no markers are found, so a later text record without XML clears
      // what an earlier one gave.
      xml = XmlOf(Utf16Le(b.data() + pos + 4, count));
      pos += 4 + count;
    } else if (type == 11) {
      pos += 2;
    } else if (type == 768) {
      pos += 10;
    }
  }
}

// Accepts the uncompressed "FWS" and the zlib-compressed "CWS"; every other signature, LZMA's
// "ZWS" included, is turned away.
bool IsSwfSignature(std::span<const uint8_t> m) {
  return m.size() >= 3 && (m[0] == 'F' || m[0] == 'C') && m[1] == 'W' && m[2] == 'S';
}

bool ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.resize(size);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // Keeps only what was really read, in case the file became shorter after its size was taken.
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

// A movie the control links to: the file name of the path the document
// gives, looked for beside the presentation. A name refused, not found or
// not readable is a warning in the log and gives no movie.
bool ReadLinkedMovie(const std::u16string& documentPath, const MediaExportContext& c,
                     std::vector<uint8_t>& movie) {
  const std::u16string name = converter::LinkedFileName(documentPath);
  std::u16string path;
  const char16_t* why = nullptr;
  // The steps depend on each other: the search needs the name and the reading needs the path that
  // the search fills in. `why` stays null only when all three succeed.
  if (name.empty())
    why = u" refused: it names no file!";
  else if (!converter::FindFileInFolders(name, converter::LinkedFileFolders(c.pptPath), path))
    why = u" not found!";
  else if (!ReadWholeFile(NativePath(path), ExOleControl::kMaxLinkedMovieBytes, movie))
    why = u" cannot be read (or is too large)!";
  if (!why) return true;
  if (c.log) {
    c.log->AddWarning(u"Flash movie", u"File " + documentPath + why);
    c.log->Debug(
        "Path of the linked movie is wrong! File " + HtmlEscape(WideToUtf8(documentPath)) + WideToUtf8(why),
        1);
  }
  return false;
}

// Writes the bytes as the whole file. On any failure (opening, writing or
// closing: a full disk may show only when the last buffer is flushed) the
// file is removed again and errno says why.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is saved at once because fclose and remove may overwrite it. The first failure is the
  // one kept: an error in closing counts only if the writing went well.
  int error = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) ok = false, error = errno;
  if (ok) return true;
  std::remove(path.c_str());
  // WriteMovie turns errno into the logged reason, so the saved value is put back after the
  // removal.
  errno = error;
  return false;
}

// Inflates at most `limit` bytes. Z_MEM_ERROR is the only failure reported;
// a damaged stream yields what inflated before the damage.
int InflateUpTo(std::span<const uint8_t> in, size_t limit, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Z_MEM_ERROR;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT32_MAX));
  int rc = Z_OK;
  while (rc == Z_OK && out.size() < limit) {
    const size_t before = out.size();
    // The buffer grows by at most 64 KB a round and never beyond the limit: with a limit of 100000
    // it is sized to 65536 and then, if that filled up, to 100000. Memory thus follows the real
    // output, not the stated size.
    out.resize(std::min(limit, before + 65536));
    z.next_out = out.data() + before;
    z.avail_out = static_cast<uInt>(out.size() - before);
    rc = inflate(&z, Z_NO_FLUSH);
    // Cuts off the part inflate left unfilled, so that the size is the true byte count when the
    // next round starts from it.
    out.resize(out.size() - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return rc == Z_MEM_ERROR ? Z_MEM_ERROR : (rc == Z_STREAM_END ? Z_OK : rc);
}

// Inflates a compressed movie's body and keeps its first bytes (enough for
// the stage rectangle); false when the body does not inflate cleanly. The
// output is not kept, so a highly compressed movie costs no memory.
bool InflateCwsHead(std::span<const uint8_t> body, uint32_t statedLength, std::vector<uint8_t>& head) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(body.data());
  z.avail_in = static_cast<uInt>(std::min<size_t>(body.size(), UINT32_MAX));
  uint8_t chunk[16384];
  uint64_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t got = sizeof chunk - z.avail_out;
    // The longest stage rectangle has 5 + 4 * 31 = 129 bits, or 17 bytes, so 32 bytes are enough
    // for it.
    if (head.size() < 32) head.insert(head.end(), chunk, chunk + std::min<size_t>(got, 32 - head.size()));
    total += got;
    // The stated length includes the 8 header bytes that are not compressed: for 1008, the body is
    // complete at 1000 bytes. Reaching it counts as a clean end even if the stream's own end mark
    // has not been seen. A body under 32 bytes has to reach that mark.
    if (rc == Z_OK && total + 8 >= statedLength && head.size() >= 32) rc = Z_STREAM_END;
    if (rc == Z_BUF_ERROR) break;
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Fills `movie` and, where there is one, `xml` from whichever of the three layouts the stream has.
// False means that there is no movie to write; true does not yet promise a valid one, as
// WriteMovie checks the signature again.
bool ReadMovie(std::span<const uint8_t> c, const MediaExportContext& context, std::vector<uint8_t>& movie,
               std::u16string& xml) {
  // A stream too short for a magic number gets 0 and so falls through to the archive layout.
  const uint32_t magic = c.size() >= 4 ? Le32(c.data()) : 0;
  if (magic == kFlashControlMagic && c.size() >= 8) {
    const size_t n = std::min<size_t>(Le32(c.data() + 4), c.size() - 8);
    movie.assign(c.begin() + 8, c.begin() + 8 + n);
    WalkProperties(c, 8 + n, xml);
  } else if (magic == kLinkedMovieMagic && c.size() >= kLinkedPathOffset + 4) {
    const size_t n = std::min<size_t>(Le32(c.data() + kLinkedPathOffset), c.size() - kLinkedPathOffset - 4);
    std::u16string path = Utf16Le(c.data() + kLinkedPathOffset + 4, n);
    // The path ends at its first null character, though the stored count may run on. The property
    // records start after the full count, so the next line uses n and not the shortened path.
    path.erase(std::find(path.begin(), path.end(), u'\0'), path.end());
    WalkProperties(c, kLinkedPathOffset + 4 + n, xml);
    if (!ReadLinkedMovie(path, context, movie)) return false;
  } else {
    size_t pos = 0;
    ArchiveString text;
    // Behind the string there must be a 4-byte length and at least 4 more bytes.
    if (!ReadArchiveString(c, pos, text) || c.size() - pos < 8) return false;
    const size_t n = std::min<size_t>(Le32(c.data() + pos), c.size() - pos - 4);
    const auto bytes = c.subspan(pos + 4, n);
    // No magic number vouches for this layout, so the signature decides whether these bytes are a
    // movie at all.
    if (!IsSwfSignature(bytes)) return false;
    movie.assign(bytes.begin(), bytes.end());
    if (!text.text.empty()) xml = XmlOf(text.text);
  }
  return true;
}

void WriteMovie(ExOleControl& control, const std::vector<uint8_t>& movie, std::u16string xml,
                const std::u16string& exportFolder, ConversionLog* log) {
  // The header's 8 bytes are the signature, the version and the file length, which is read from
  // offset 4 below.
  if (!IsSwfSignature(movie) || movie.size() < 8) return;
  const uint32_t fileLength = Le32(movie.data() + 4);
  std::vector<uint8_t> head;
  const bool compressed = movie[0] == 'C';
  if (compressed) {
    // The body is inflated before anything is written, so a damaged compressed movie leaves
    // neither a file nor changes on the control.
    if (!InflateCwsHead(std::span(movie).subspan(8), fileLength, head)) {
      if (log) log->Debug("ExOleControl::Export2SWF->Error decompressing CWS!", 3);
      return;
    }
  } else {
    head.assign(movie.begin() + 8, movie.end());
  }
  // XML that holds the auto-advance setting with the value true is replaced by an empty text; any
  // other is passed on whole.
  control.SetXmlText(xml.find(kAutoAdvance) != std::u16string::npos ? std::u16string() : std::move(xml));
  // The stage rectangle: UB[5] Nbits, then Xmin, Xmax, Ymin, Ymax.
  SwfBitReader reader(head);
  const SwfStageRect stage = ReadSwfStageRect(reader);
  // SWF measures in twips, 20 to the pixel: an xMax of 11000 gives a width of 550. Only the maxima
  // are used, so the size is counted from the origin.
  control.SetStageSize(stage.xMax / 20, stage.yMax / 20);

  char name[32];
  std::snprintf(name, sizeof name, "exobj_%03d.swf", control.GetId());
  // In an uncompressed movie the stated length is the file's own, and bytes stored behind it are
  // dropped. In a compressed one it is the inflated size, which says nothing about where the
  // stored bytes end, so all of them are written.
  const size_t bytes = compressed ? movie.size() : std::min<size_t>(fileLength, movie.size());
  const std::string path = NativePath(CombinePath(exportFolder, AnsiToWide(name)));
  if (!WriteWholeFile(path, std::span(movie).first(bytes))) {
    // The reason is taken before the log call, which could change errno.
    const std::string why = std::strerror(errno);
    if (log)
      log->Error("ExOleControl::Export2SWF->Cannot write " + HtmlEscape(path) + ": " + HtmlEscape(why),
                 ConversionLog::kSeverityMajor);
    return;
  }
  control.SetConverted(true);
}

void ExportAt(ExOleControl& control, std::span<const uint8_t> doc, uint64_t offset,
              const MediaExportContext& context) {
  // The offset is compared first, so the subtraction cannot wrap round. The 8 bytes are the record
  // header, with the type at 2 and the body length at 4.
  if (offset > doc.size() || doc.size() - offset < 8) return;
  const uint16_t recType = Le16(doc.data() + offset + 2);
  if (recType != rt::kExOleObjStgCompressedAtom) return;
  // A length running past the document is cut to what is there, and the export goes on with the
  // shorter body.
  const size_t length = std::min<uint64_t>(Le32(doc.data() + offset + 4), doc.size() - offset - 8);
  ExportStorage(control, doc.subspan(offset + 8, length), context);
}

void ExportRecord(ExOleControl& control, const MediaExportContext& context) {
  uint64_t offset = 0;
  if (!context.persistOffset || !context.persistOffset(control.GetPersistIdRef(), offset)) return;
  ExportAt(control, context.document, offset, context);
}

}  // namespace

std::u16string ExtractMarkedText(const std::u16string& text, const std::u16string& open,
                                 const std::u16string& close) {
  const size_t a = text.find(open);
  const size_t b = text.find(close);
  // The last test keeps the length below from wrapping when the closing marker lies wholly before
  // the opening one.
  if (a == std::u16string::npos || b == std::u16string::npos || b + close.size() < a) return {};
  // Both markers stay in the result. With the opening at 10 and a 12-character closing at 40, it
  // is the 42 characters from 10 to 51.
  return text.substr(a, b + close.size() - a);
}

void Export(ExOleControl& control, const MediaExportContext& context) {
  Guarded("ExOleControl::Export2SWF", [&] { ExportRecord(control, context); });
}

void Export2SWF(ExOleControl& control, Presentation* presentation) {
  Guarded("ExOleControl::Export2SWF", [&] {
    Storage* storage = presentation->GetStorage();
    auto stream = storage ? storage->GetDocumentOffset(control.GetPersistIdRef()) : nullptr;
    if (!stream) return;
    MediaExportContext context;
    context.exportFolder = presentation->GetExportFolder();
    context.pptPath = presentation->GetFileName();
    context.log = presentation->GetLog();
    // The stream's current position is the record's offset, so nothing may read from or move the
    // stream before this call. The document is passed directly, which is why the context's own
    // document and persist lookup can stay unset.
    ExportAt(control, {stream->Data(), static_cast<size_t>(stream->Size())}, stream->Tell(), context);
  });
}

void ExportStorage(ExOleControl& control, std::span<const uint8_t> body, const MediaExportContext& context) {
  ConversionLog* log = context.log;
  // Only a zlib-compressed storage is handled.
  if (body.size() < 5 || body[4] != 0x78) return;
  // The body starts with the 4-byte inflated size; the zlib stream follows, and 0x78 is its usual
  // first byte.
  const uint32_t stated = Le32(body.data());
  std::vector<uint8_t> storage;
  // The stated size is only an upper bound, capped in turn by kMaxStorageBytes. Only a memory
  // failure stops the export: a damaged stream goes on with what was inflated, and the compound
  // file reader decides whether that is usable.
  if (InflateUpTo(body.subspan(4), std::min(stated, ExOleControl::kMaxStorageBytes), storage) ==
      Z_MEM_ERROR) {
    throw WException("Memory error while decompressing ExOleObjStg atom!", "", "Utils::unzipFile", 1);
  }
  if (log) {
    char line[128];
    std::snprintf(line, sizeof line, "Uncompression done - cSize=%zu, ucSize=%zu, expected ucSize=%u",
                  body.size() - 4, storage.size(), stated);
    log->Debug(line, 3);
  }
  std::vector<uint8_t> contents;
  try {
    // The inflated bytes are moved into the reader, so the log line above has to take their size
    // first.
    auto file = platform::storage::CompoundFile::FromBytes(std::move(storage));
    const int64_t id = file->Find(file->RootId(), u"Contents");
    if (id < 0 || file->Entry(static_cast<uint32_t>(id)).type != platform::storage::EntryType::Stream) return;
    contents = file->ReadStream(static_cast<uint32_t>(id));
  } catch (const platform::storage::StorageError&) {
    // A storage that cannot be parsed ends the export without an exception or a log line, and the
    // control stays unmarked.
    return;
  }
  std::vector<uint8_t> movie;
  std::u16string xml;
  if (!ReadMovie(contents, context, movie, xml)) return;
  WriteMovie(control, movie, std::move(xml), context.exportFolder, log);
}
