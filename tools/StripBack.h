// Makes the first fill of a placeable Windows metafile paint nothing
// (QvTools' stripBack), so that a picture exported as a metafile loses its
// background.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// 1 when the target was written; 0 when the source cannot be read, is not a
// well-formed metafile (a record that runs past the end of the file, or one
// shorter than its own head) or the target cannot be written. A failed run
// leaves the target as it was. Source and target may be the same file.
int StripBack(const std::string& sourcePath, const std::string& targetPath);

// The work of StripBack on open streams: size bytes of metafile from in,
// the changed metafile to out. False when the metafile is malformed or a
// read or write fails.
bool WriteStrippedMetafile(FILE* in, std::uint64_t size, FILE* out);
