/*
 * Sorts a text into web address, existing document file or refusal, and passes only the first two
 * to an opener function. ClassifyOpenTarget looks at the scheme and leaves the decision to
 * ClassifyWebAddress or ClassifyDocument; a refusal carries its reason, an accepted target the
 * argument to open. OpenSafely acts on that result and words the message. The opener sits in one
 * static that SetOpener can replace.
 */
#include "shared/SafeOpen.h"

#include "platform/base/AsciiCase.h"
#include "platform/process/Process.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// Files of these kinds open in a viewer, never as programs.
constexpr std::array<std::string_view, 34> kDocumentExtensions = {
    "htm", "html", "xhtml", "xml",  "txt", "pdf", "rtf", "chm",  "doc", "docx", "xls", "xlsx",
    "ppt", "pptx", "pps",   "ppsx", "odt", "ods", "odp", "swf",  "flv", "mp3",  "wav", "mp4",
    "m4v", "avi",  "wmv",   "mpg",  "mov", "png", "jpg", "jpeg", "gif", "bmp"};

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

OpenTarget Refuse(const std::string& reason) { return {OpenTarget::kRefused, "", reason}; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = platform::base::AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The local path of a "file://" address, percent escapes decoded.
std::string FileUrlPath(std::string_view url) {
  url.remove_prefix(7);
  // Removes nine of the ten matched characters, so the slash stays: "localhost/a" becomes "/a".
  if (platform::base::StartsWithNoCase(url, "localhost/")) url.remove_prefix(9);
  std::string path;
  for (std::size_t i = 0; i < url.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space. An incomplete or non-hex escape is kept as written.
    if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
      path += char(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

OpenTarget ClassifyWebAddress(const std::string& text, std::size_t schemeLength) {
  if (text.size() == schemeLength) return Refuse("the address names no host");
  if (HasControlCharacters(text)) return Refuse("the address holds control characters");
  return {OpenTarget::kWebAddress, text, ""};
}

OpenTarget ClassifyDocument(const std::string& path) {
  if (path.empty()) return Refuse("nothing to open");
  // Runs after escapes are decoded, so "%0A" in a file address is caught here.
  if (HasControlCharacters(path)) return Refuse("the path holds control characters");
  char resolved[PATH_MAX];
  struct stat st {};
  // realpath follows symbolic links, so the type, mode and extension checks below judge the file
  // itself, not the name of a link to it.
  if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &st) != 0) return Refuse("no such file");
  if (!S_ISREG(st.st_mode)) return Refuse("not a document file");
  // One execute bit, for owner, group or others, is enough to refuse.
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return Refuse("the file is a program");
  const std::string name = resolved;
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension and is refused, as
  // the empty text is not in the list.
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  const std::string extension =
      dot == std::string::npos || dot < slash ? "" : platform::base::AsciiLower(name.substr(dot + 1));
  if (std::find(kDocumentExtensions.begin(), kDocumentExtensions.end(), extension) ==
      kDocumentExtensions.end())
    return Refuse("not a kind of document that is opened");
  return {OpenTarget::kDocument, name, ""};
}

// The desktop's opener, given the one argument.
bool DesktopOpen(const std::string& argument) { return platform::process::ShellOpen(argument); }

OpenerFunction& CurrentOpener() {
  static OpenerFunction opener = DesktopOpen;
  return opener;
}

}  // namespace

OpenTarget ClassifyOpenTarget(const std::string& original) {
  std::string text = original;
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  const std::string lower = platform::base::AsciiLower(text.substr(0, 8));
  if (lower.rfind("http://", 0) == 0) return ClassifyWebAddress(text, 7);
  if (lower.rfind("https://", 0) == 0) return ClassifyWebAddress(text, 8);
  if (lower.rfind("file://", 0) == 0) return ClassifyDocument(FileUrlPath(text));
  if (text.find("://") != std::string::npos || lower.rfind("mailto:", 0) == 0)
    return Refuse("only http and https addresses are opened");
  return ClassifyDocument(text);
}

// An empty function restores the desktop's opener.
void SetOpener(OpenerFunction opener) {
  CurrentOpener() = opener ? std::move(opener) : OpenerFunction(DesktopOpen);
}

bool OpenSafely(const std::string& text, std::string& message) {
  const OpenTarget target = ClassifyOpenTarget(text);
  if (target.kind == OpenTarget::kRefused) {
    message = "Refused to open \"" + text + "\": " + target.reason +
              ". Only http and https addresses and existing document files are opened.";
    return false;
  }
  // Opens the classified argument, not the original text: quotes are gone and a file path is
  // resolved.
  if (!CurrentOpener()(target.argument)) {
    message = "Could not open \"" + target.argument + "\".";
    return false;
  }
  message.clear();
  return true;
}
