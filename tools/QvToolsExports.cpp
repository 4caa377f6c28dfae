// The C exports of QvTools.so. No exception leaves an export.
#include "tools/QvTools.h"

#include "shared/BlowfishCipher.h"
#include "shared/TextConversion.h"
#include "tools/CompressFolder.h"
#include "tools/HelpTopic.h"
#include "tools/StripBack.h"
#include "tools/SwfSize.h"

#include <cstring>
#include <new>
#include <string>

// C linkage keeps the names unmangled and default visibility keeps them in the dynamic symbol
// table, both of which dlsym needs.
#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Paths and texts of the exports as native (UTF-8) text.
std::string NativeText(const void* text, int wide) { return WideToUtf8(ToWString(text, wide)); }

// Deciphered text loses the white space at its end (the blank padding among
// it) and then ends at its first zero byte.
std::string TrimDeciphered(std::string text) {
  // The order matters: "ab \0cd  " first loses its last blanks and is then cut at the zero, so the
  // blank before the zero stays.
  const std::size_t last = text.find_last_not_of(" \t\n\v\f\r");
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text.substr(0, text.find('\0'));
}

}  // namespace

QV_EXPORT int BlowfishCoder(const char* text, char* output, std::size_t outputSize, const char* key,
                            int mode) {
  if (text == nullptr || output == nullptr || key == nullptr) return 1;
  try {
    const std::string result = (mode & 0xFFFF) == 0 ? BlowfishEncipherToHex(text, key)
                                                    : TrimDeciphered(BlowfishDecipherHex(text, key));
    // Equal sizes are refused too, because the terminating zero needs a byte: 32 hex digits need
    // an outputSize of 33.
    if (result.size() >= outputSize) return 1;
    // The first write to output comes after all that can fail, so a failure leaves it as it was.
    std::memcpy(output, result.c_str(), result.size() + 1);
    return 0;
  } catch (...) {
    return 1;
  }
}

QV_EXPORT int compressFolder(const void* sourceFolder, const void* archivePath, int level,
                             const void* comment, int recurse, int wide) {
  if (sourceFolder == nullptr || archivePath == nullptr) return kCompressListFolder;
  try {
    // Only the low 8 bits of recurse count: 0x100 packs without subfolders.
    return CompressFolder(NativeText(sourceFolder, wide), NativeText(archivePath, wide), level,
                          ToAString(comment, wide), (recurse & 0xFF) != 0);
  } catch (const std::bad_alloc&) {
    // Caught ahead of the general handler, which would report lack of memory as a write error.
    return kCompressNoMemory;
  } catch (...) {
    return kCompressWriteArchive;
  }
}

QV_EXPORT int stripBack(const void* sourcePath, const void* targetPath, int wide) {
  if (sourcePath == nullptr || targetPath == nullptr) return 0;
  try {
    return StripBack(NativeText(sourcePath, wide), NativeText(targetPath, wide));
  } catch (...) {
    return 0;
  }
}

QV_EXPORT int GoToHelpTopic(const void* topicPath, int wide) {
  if (topicPath == nullptr) return 0;
  try {
    OpenHelpTopicReference(NativeText(topicPath, wide));
  } catch (...) {}
  return 0;
}

QV_EXPORT int GetSWFSize(const void* moviePath, int* width, int* height, int wide) {
  if (moviePath == nullptr || width == nullptr || height == nullptr) return -1;
  try {
    // The outputs are passed as references, so the null check above has to come first.
    return GetSwfStageSize(NativeText(moviePath, wide), *width, *height);
  } catch (...) {
    return -1;
  }
}
