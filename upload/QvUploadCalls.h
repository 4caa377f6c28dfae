// What the exports of QvUpload.so do, callable inside the library and its
// tests. No exception leaves them.
#pragma once

// Reply buffer of startUpload in characters, terminator included.
inline constexpr int kUploadReplyChars = 1024;

int StartUploadCall(const void* proxy, const void* server, const void* path, const void* version,
                    const void* userName, const void* password, const void* caption, const void* description,
                    const void* localFile, const void* reserved, int soundQuality, int flashVersion,
                    int priority, int retrying, int port, int isWide, void* reply);
int HttpDownload2Call(const void* url, const void* localPath, void* errorBuffer, int errorLength, int isWide);
int TouchHostCall(const void* host, int port, const void* path, int isWide);
