// Exports of the utility library QvTools.so, found by name with dlsym.
// Text arguments are an untyped pointer with a trailing wide-text flag
// (1 = UTF-16, 0 = 8-bit text in the active code page).
#pragma once

#include <cstddef>

extern "C" {

// Enciphers (mode & 0xFFFF == 0) an 8-bit text into upper-case hex, or
// deciphers hex text, under the characters of key. output has room for
// outputSize bytes with the terminating zero. 0 on success; 1 when anything
// failed or the result would not fit (output is then left as it was).
int BlowfishCoder(const char* text, char* output, std::size_t outputSize, const char* key, int mode);

// Zips the content of a folder. 0 success, 1 the archive could not be
// created, 2 a folder could not be listed, 3 a file could not be read,
// 4 no memory, 6 the archive could not be written, 8 it could not be closed.
// On failure no archive is left (an older one of the same name stays).
int compressFolder(const void* sourceFolder, const void* archivePath, int level, const void* comment,
                   int recurse, int wide);

// 1 when the target metafile was written with its first fill made empty.
int stripBack(const void* sourcePath, const void* targetPath, int wide);

// Opens a help topic "<help file>::<topic page>"; always 0.
int GoToHelpTopic(const void* topicPath, int wide);

// 0 with the stage size of an uncompressed SWF movie in pixels, else -1.
int GetSWFSize(const void* moviePath, int* width, int* height, int wide);
}

using BlowfishCoderFunction = int (*)(const char*, char*, std::size_t, const char*, int);
using CompressFolderFunction = int (*)(const void*, const void*, int, const void*, int, int);
using StripBackFunction = int (*)(const void*, const void*, int);
using GoToHelpTopicFunction = int (*)(const void*, int);
using GetSWFSizeFunction = int (*)(const void*, int*, int*, int);
