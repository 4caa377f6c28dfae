// The C exports of QvUpload.so.
#include "upload/QvUpload.h"

#include "upload/QvUploadCalls.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

// The application object is made by the first call (QvUploadCalls.cpp), not
// while the library loads: it must be destroyed before the toolkit's state.

QV_EXPORT int startUpload(const void* proxy, const void* server, const void* path, const void* version,
                          const void* userName, const void* password, const void* caption,
                          const void* description, const void* localFile, const void* reserved,
                          int soundQuality, int flashVersion, int priority, int retrying, int port,
                          int isWide, void* reply) {
  return StartUploadCall(proxy, server, path, version, userName, password, caption, description, localFile,
                         reserved, soundQuality, flashVersion, priority, retrying, port, isWide, reply);
}

QV_EXPORT int httpDownload2(const void* url, const void* localPath, void* errorBuffer, int errorLength,
                            int isWide) {
  return HttpDownload2Call(url, localPath, errorBuffer, errorLength, isWide);
}

QV_EXPORT int httpDownload(const void* url, const void* localPath, int isWide) {
  return HttpDownload2Call(url, localPath, nullptr, 0, isWide);
}

QV_EXPORT int TouchHost(const void* host, int port, const void* path, int isWide) {
  return TouchHostCall(host, port, path, isWide);
}
