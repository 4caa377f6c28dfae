// Splitting, joining and comparing paths. Paths are native ("/") inside the
// suite; "\" is accepted as a separator too when a path is read, so that
// paths written by Windows-shaped formats split the same way. The helpers
// write "/". A path splits into drive ("C:" or empty), folder (up to and
// including the last separator), name (up to the last ".") and extension
// (from the last "." on, "." included).
//
// Each helper has a UTF-16 form and an 8-bit form with the same behaviour.
#pragma once

#include <string>

constexpr char kPathSeparator = '/';

bool IsPathSeparator(char16_t c);

void SplitPath(const std::u16string& path, std::u16string* drive, std::u16string* folder,
               std::u16string* name, std::u16string* extension);
void SplitPath(const std::string& path, std::string* drive, std::string* folder, std::string* name,
               std::string* extension);

std::u16string MakePath(const std::u16string& drive, const std::u16string& folder, const std::u16string& name,
                        const std::u16string& extension);
std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const std::string& extension);

std::u16string CombinePath(const std::u16string& folder, const std::u16string& name);
std::string CombinePath(const std::string& folder, const std::string& name);

// Extension without its "." ("txt").
std::u16string GetPathExtension(const std::u16string& path);
std::string GetPathExtension(const std::string& path);
// Drive and folder, ending with a separator ("/a/b/").
std::u16string GetPathFolder(const std::u16string& path);
std::string GetPathFolder(const std::string& path);
// The folder holding the path, with a trailing separator: "/a/b/" and "/a/b"
// both give "/a/".
std::u16string GetContainingFolder(const std::u16string& path);
std::string GetContainingFolder(const std::string& path);
// Last folder or file name, without a trailing separator.
std::u16string GetLastPathPart(const std::u16string& path);
std::string GetLastPathPart(const std::string& path);
// Name without extension.
std::u16string GetPathTitle(const std::u16string& path);
std::string GetPathTitle(const std::string& path);
// Name with extension.
std::u16string GetPathFileName(const std::u16string& path);
std::string GetPathFileName(const std::string& path);

// Equal after "\" became "/", ignoring case; no other normalisation.
bool SamePath(const std::u16string& a, const std::u16string& b);
bool SamePath(const std::string& a, const std::string& b);
bool SameFolder(const std::u16string& a, const std::u16string& b);
bool SameFolder(const std::string& a, const std::string& b);

// A name that is to become part of a path (taken from a document, a tag or a
// server) is a bare name: not empty, not "." or "..", no separator and no
// control character. Callers refuse names that fail this test.
bool IsBareName(const std::u16string& name);
bool IsBareName(const std::string& name);

// The path for the file system: UTF-16 and 8-bit text in the active code
// page become the native UTF-8 form, and back.
std::string NativePath(const std::u16string& path);
std::string NativePath(const std::string& path);
std::u16string WidePathFromNative(const std::string& native);
std::string AnsiPathFromNative(const std::string& native);
