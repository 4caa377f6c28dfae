// What the upload sends: the upload identifier, the file as Base64 text cut
// into parts, and the multipart bodies of the start request and the parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UploadSession;

// The fixed boundary the server expects: 27 hyphens and "0123456789012".
inline constexpr std::string_view kUploadBoundary = "---------------------------0123456789012";
// The header line of every request of the upload.
inline constexpr std::string_view kUploadContentType =
    "Content-type: multipart/form-data; boundary=---------------------------0123456789012";
// Base64 characters a part carries (line feeds included); the last holds the rest.
inline constexpr size_t kUploadPartChars = 403200;
// Digits the identifier gets at first and with every repeat of the start request.
inline constexpr size_t kRandomIdDigits = 20;

// 20 decimal digits from the random source, each equally likely.
std::string NewRandomID();

// Start request: randomID, version, username, password, fileSize.
std::string BuildStartRequestBody(const UploadSession& session);
// Part partNumber (1-based) of several: randomID, partID, the data field.
std::string BuildPartBody(const UploadSession& session, size_t partNumber, std::string_view data);
// The last part: randomID, partID "LAST", the data field, then caption,
// description, username, password, soundQuality, flashVersion, priority.
std::string BuildLastPartBody(const UploadSession& session, std::string_view data);

// The whole file as Base64 text with a line feed after every 76
// characters; empty when the file cannot be read (or is empty).
std::string Base64EncodeFile(const std::string& path);
std::string Base64EncodeBytes(std::string_view bytes);

// Size in bytes of a regular file; 0 when it cannot be opened, -1 when its
// end cannot be found.
int64_t MeasureFileSize(const std::string& path);

// How many parts a Base64 text of that many characters is sent in.
size_t UploadPartCount(size_t chars);

// The name of the first text field of the session that holds the boundary
// text (it would end its field early and let the rest pass for fields of
// its own), or nothing.
std::optional<std::string> FieldHoldingBoundary(const UploadSession& session);
