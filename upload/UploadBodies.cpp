/*
 * Builds the multipart bodies of an upload and the base64 text they carry. One start request
 * announces the session's random ID and the file size; numbered parts and a final "LAST" part then
 * bring the data under the same ID. All bodies are put together from AppendPart and closed by
 * AppendEnd, so the boundary format lives in those two. The file helpers report failure as an
 * empty text or a size of 0 or less, not by an exception.
 */
#include "upload/UploadBodies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#include "upload/UploadSeams.h"
#include "upload/UploadSession.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
// A multiple of 3, so full lines need no padding: 57 / 3 * 4 = 76 characters.
constexpr size_t kLineBytes = 57;  // input bytes of one 76-character line

// One part: the boundary, its header line, an empty line and the value.
void AppendPart(std::string& body, std::string_view header, std::string_view value) {
  body += "--";
  body += kUploadBoundary;
  body += kCrLf;
  body += header;
  body += kCrLf;
  body += kCrLf;
  body += value;
  body += kCrLf;
}

void AppendField(std::string& body, std::string_view name, std::string_view value) {
  AppendPart(body, "Content-Disposition: form-data; name=\"" + std::string(name) + '"', value);
}

// The data field: its disposition and content type on one header line.
void AppendDataField(std::string& body, std::string_view partId, std::string_view data) {
  AppendPart(body,
             "Content-Disposition: form-data; name=\"filename\"; filename=\"" + std::string(partId) +
                 "\"Content-Type: application/vnd.ms-powerpoint",
             data);
}

// The two dashes after the boundary mark the end of the body; nothing may be appended after them.
void AppendEnd(std::string& body) {
  body += "--";
  body += kUploadBoundary;
  body += "--";
  body += kCrLf;
}

// Packs up to three bytes into 24 bits and takes four 6-bit indexes from the top. "Man" gives
// "TWFu"; a lone "M" gives "TQ==". n must be at least 1.
void EncodeGroup(const unsigned char* in, size_t n, std::string& out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const uint32_t v = (uint32_t{in[0]} << 16) | (n > 1 ? uint32_t{in[1]} << 8 : 0) | (n > 2 ? in[2] : 0);
  out += kAlphabet[(v >> 18) & 63];
  out += kAlphabet[(v >> 12) & 63];
  out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
  out += n > 2 ? kAlphabet[v & 63] : '=';
}

// Encodes whole lines; a last line shorter than 57 bytes gets no line feed.
void EncodeLines(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    const size_t line = std::min(left, kLineBytes);
    for (size_t i = 0; i < line; i += 3) EncodeGroup(p + i, std::min<size_t>(3, line - i), out);
    if (line == kLineBytes) out += '\n';
    p += line;
    left -= line;
  }
}

// The exact output length, line feeds included. For 100 bytes: one full line of 77, then 43 bytes
// in 15 groups, 60 characters, 137 in all.
size_t EncodedSize(uint64_t bytes) { return (bytes / kLineBytes) * 77 + ((bytes % kLineBytes) + 2) / 3 * 4; }

}  // namespace

std::string NewRandomID() {
  // A byte gives a digit only below 250, so that each digit is equally likely.
  std::string id;
  std::array<uint8_t, 32> bytes;
  // Dropped bytes may leave a round short, so new ones are drawn until the ID is full. The values
  // 0 to 249 hold each last digit 25 times; 250 to 255 would favour 0 to 5.
  while (id.size() < kRandomIdDigits) {
    FillRandomBytes(bytes.data(), bytes.size());
    for (uint8_t b : bytes)
      if (b < 250 && id.size() < kRandomIdDigits) id += static_cast<char>('0' + b % 10);
  }
  return id;
}

std::string BuildStartRequestBody(const UploadSession& s) {
  std::string body;
  AppendField(body, "randomID", s.RandomId());
  AppendField(body, "version", s.version);
  AppendField(body, "username", s.userName);
  AppendField(body, "password", s.password);
  // The size of the file itself, not of its base64 text. MeasureFileSize can pass on lseek's -1,
  // which is sent as 0.
  AppendField(body, "fileSize", std::to_string(std::max<int64_t>(0, MeasureFileSize(s.localPath))));
  AppendEnd(body);
  return body;
}

std::string BuildPartBody(const UploadSession& s, size_t partNumber, std::string_view data) {
  std::string body;
  // Room for the headers, to avoid regrowing; the string still grows if this falls short.
  body.reserve(data.size() + 512);
  AppendField(body, "randomID", s.RandomId());
  AppendField(body, "partID", std::to_string(partNumber));
  AppendDataField(body, std::to_string(partNumber), data);
  AppendEnd(body);
  return body;
}

std::string BuildLastPartBody(const UploadSession& s, std::string_view data) {
  std::string body;
  body.reserve(data.size() + 1024 + s.caption.size() + s.description.size());
  AppendField(body, "randomID", s.RandomId());
  AppendField(body, "partID", "LAST");
  AppendDataField(body, "LAST", data);
  AppendField(body, "caption", s.caption);
  AppendField(body, "description", s.description);
  AppendField(body, "username", s.userName);
  AppendField(body, "password", s.password);
  AppendField(body, "soundQuality", std::to_string(s.soundQuality));
  AppendField(body, "flashVersion", std::to_string(s.flashVersion));
  AppendField(body, "priority", std::to_string(s.priority));
  AppendEnd(body);
  return body;
}

std::string Base64EncodeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(EncodedSize(bytes.size()));
  EncodeLines(bytes, out);
  return out;
}

// Reads in chunks, so only the encoded text is held whole. An empty result means a failure or an
// empty file; callers cannot tell which from it.
std::string Base64EncodeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  try {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return {};
    }
    out.reserve(EncodedSize(static_cast<uint64_t>(st.st_size)));
    std::string chunk(kLineBytes * 4096, '\0');  // whole lines, so that chunks join seamlessly
    while (true) {
      size_t got = 0;
      // A read may return less than asked, so the chunk is filled up to its end or the end of the
      // file. Encoding a short chunk midway would put padding or a short line inside the text.
      while (got < chunk.size()) {
        const ssize_t n = read(fd, chunk.data() + got, chunk.size() - got);
        if (n == 0) break;
        if (n < 0) {
          if (errno == EINTR) continue;
          close(fd);
          return {};
        }
        got += static_cast<size_t>(n);
      }
      EncodeLines(std::string_view(chunk.data(), got), out);
      // A file that ends exactly on a chunk border takes one more round with got = 0, which
      // encodes nothing.
      if (got < chunk.size()) break;
    }
  } catch (const std::bad_alloc&) {
    // Partial text must not pass for the whole file; the descriptor is still closed below.
    out.clear();
  }
  close(fd);
  return out;
}

int64_t MeasureFileSize(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  int64_t size = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = lseek(fd, 0, SEEK_END);
  close(fd);
  return size;
}

// Rounds up: two full parts and one more character make 3, and no characters make 0.
size_t UploadPartCount(size_t chars) { return chars / kUploadPartChars + (chars % kUploadPartChars ? 1 : 0); }

std::optional<std::string> FieldHoldingBoundary(const UploadSession& s) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"version", &s.version}, {"user name", &s.userName},      {"password", &s.password},
      {"caption", &s.caption}, {"description", &s.description},
  };
  // A value containing the boundary would end its own part early and break the body. The first
  // such field in list order is named.
  for (const auto& [name, value] : fields)
    if (value->find(kUploadBoundary) != std::string::npos) return std::string(name);
  return std::nullopt;
}
