/*
 * Takes paths apart, joins and compares them purely as text, without looking at the disk, for both
 * wide and narrow strings. The templates hold the shared logic once, and the public overloads pass
 * their arguments on to them. Split is the base for the folder, name and extension queries, and
 * Make does the reverse. Folders keep their closing separator and extensions their dot between the
 * two, so the pieces can be joined again. The functions at the end convert between the program's
 * strings and the UTF-8 form used for file access.
 */
#include "shared/PathUtil.h"

#include "platform/base/AsciiCase.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

namespace {

template <class S>
struct Parts {
  S drive, folder, name, extension;
};

// "C:\docs\deck.v2.pptx" gives drive "C:", folder "\docs\", name "deck.v2" and extension ".pptx".
// A path that ends in a separator has an empty name and extension.
template <class S>
Parts<S> Split(const S& path) {
  Parts<S> p;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = path.substr(0, 2);
    start = 2;
  }
  size_t nameStart = start;
  for (size_t i = start; i < path.size(); ++i)
    if (IsPathSeparator(path[i])) nameStart = i + 1;
  p.folder = path.substr(start, nameStart - start);
  S rest = path.substr(nameStart);
  // The dot is sought only after the last separator, so a dot in a folder name doesn't count. A
  // name such as ".profile" is all extension, with an empty name.
  size_t dot = rest.rfind('.');
  p.name = dot == S::npos ? rest : rest.substr(0, dot);
  p.extension = dot == S::npos ? S() : rest.substr(dot);
  return p;
}

// Missing marks are filled in and present ones not doubled: "C" and "C:" both give "C:", and "txt"
// and ".txt" both give ".txt". An empty folder adds no separator, so the result stays relative.
template <class S>
S Make(const S& drive, const S& folder, const S& name, const S& extension) {
  S out;
  if (!drive.empty()) {
    out += drive[0];
    out += ':';
  }
  if (!folder.empty()) {
    out += folder;
    if (!IsPathSeparator(folder.back())) out += kPathSeparator;
  }
  out += name;
  if (!extension.empty()) {
    if (extension[0] != '.') out += '.';
    out += extension;
  }
  return out;
}

template <class S>
S Extension(const S& path) {
  S ext = Split(path).extension;
  // Drops the dot; a path without an extension and one that ends in a bare dot both give an empty
  // text.
  return ext.empty() ? ext : ext.substr(1);
}

template <class S>
S Folder(const S& path) {
  Parts<S> p = Split(path);
  return p.drive + p.folder;
}

template <class S>
S Containing(const S& path) {
  S p = path;
  // Without this, "C:\a\b\" would be its own folder; with one closing separator removed, the
  // answer is "C:\a\".
  if (!p.empty() && IsPathSeparator(p.back())) p.pop_back();
  return Folder(p);
}

template <class S>
S LastPart(const S& path) {
  // The containing folder is a prefix of the path, so cutting by its length leaves the last part:
  // "C:\a\b\" loses 5 characters and gives "b". A root such as "C:\" gives an empty text.
  S rest = path.substr(Containing(path).size());
  if (!rest.empty() && IsPathSeparator(rest.back())) rest.pop_back();
  return rest;
}

template <class S>
S Normalised(const S& path) {
  S out = path;
  for (auto& c : out)
    if (c == '\\') c = '/';
  return out;
}

template <class S>
bool BareName(const S& name) {
  if (name.empty()) return false;
  if (name == S(1, '.') || name == S(2, '.')) return false;
  // Where char is signed, a narrow character above 0x7F is negative and becomes a large unsigned
  // number, so it is not mistaken for a control character.
  for (auto c : name)
    if (IsPathSeparator(static_cast<char16_t>(c)) || static_cast<unsigned>(c) < 0x20 || c == 0x7F)
      return false;
  return true;
}

}  // namespace

bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

void SplitPath(const std::u16string& path, std::u16string* drive, std::u16string* folder,
               std::u16string* name, std::u16string* extension) {
  auto p = Split(path);
  if (drive) *drive = p.drive;
  if (folder) *folder = p.folder;
  if (name) *name = p.name;
  if (extension) *extension = p.extension;
}

void SplitPath(const std::string& path, std::string* drive, std::string* folder, std::string* name,
               std::string* extension) {
  auto p = Split(path);
  if (drive) *drive = p.drive;
  if (folder) *folder = p.folder;
  if (name) *name = p.name;
  if (extension) *extension = p.extension;
}

std::u16string MakePath(const std::u16string& drive, const std::u16string& folder, const std::u16string& name,
                        const std::u16string& extension) {
  return Make(drive, folder, name, extension);
}

std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& extension) {
  return Make(drive, folder, name, extension);
}

std::u16string CombinePath(const std::u16string& folder, const std::u16string& name) {
  return Make(std::u16string(), folder, name, std::u16string());
}

std::string CombinePath(const std::string& folder, const std::string& name) {
  return Make(std::string(), folder, name, std::string());
}

std::u16string GetPathExtension(const std::u16string& path) { return Extension(path); }
std::string GetPathExtension(const std::string& path) { return Extension(path); }
std::u16string GetPathFolder(const std::u16string& path) { return Folder(path); }
std::string GetPathFolder(const std::string& path) { return Folder(path); }
std::u16string GetContainingFolder(const std::u16string& path) { return Containing(path); }
std::string GetContainingFolder(const std::string& path) { return Containing(path); }
std::u16string GetLastPathPart(const std::u16string& path) { return LastPart(path); }
std::string GetLastPathPart(const std::string& path) { return LastPart(path); }
std::u16string GetPathTitle(const std::u16string& path) { return Split(path).name; }
std::string GetPathTitle(const std::string& path) { return Split(path).name; }

// Gives an empty text for a path that ends in a separator, where GetLastPathPart gives the
// folder's name.
std::u16string GetPathFileName(const std::u16string& path) {
  auto p = Split(path);
  return p.name + p.extension;
}

std::string GetPathFileName(const std::string& path) {
  auto p = Split(path);
  return p.name + p.extension;
}

// Compares character by character with case and the kind of slash ignored, which is why a
// difference in length settles it at once. Parts such as ".." are not resolved, so two spellings
// of one file can differ.
bool SamePath(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) -> char16_t { return c == u'\\' ? u'/' : platform::base::Latin1Lower(c); };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool SamePath(const std::string& a, const std::string& b) {
  return CompareTextNoCase(Normalised(a).c_str(), Normalised(b).c_str()) == 0;
}

// Compares what stands before the last separator: "C:\a\" and "C:\a\x" share a folder, but "C:\a"
// lies in "C:\".
bool SameFolder(const std::u16string& a, const std::u16string& b) {
  return SamePath(GetPathFolder(a), GetPathFolder(b));
}

bool SameFolder(const std::string& a, const std::string& b) {
  return SamePath(GetPathFolder(a), GetPathFolder(b));
}

bool IsBareName(const std::u16string& name) { return BareName(name); }
bool IsBareName(const std::string& name) { return BareName(name); }

std::string NativePath(const std::u16string& path) { return WideToUtf8(path); }
// Narrow text is in the ANSI code page, so it goes through wide text to become UTF-8;
// AnsiPathFromNative goes the same way back.
std::string NativePath(const std::string& path) { return WideToUtf8(AnsiToWide(path)); }
std::u16string WidePathFromNative(const std::string& native) { return Utf8ToWide(native); }
std::string AnsiPathFromNative(const std::string& native) { return WideToAnsi(Utf8ToWide(native)); }
