// Exports of the upload library QvUpload.so, found by name with dlsym.
// Text arguments are an untyped pointer with a trailing wide-text flag
// (1 = UTF-16, 0 = 8-bit text in the active code page).
#pragma once

extern "C" {

// Sends the local file to the conversion server with a modal progress
// dialog; returns the UploadStatus (upload/UploadSession.h). With status 0
// or 11, reply (1,024 characters, UTF-16 when isWide) gets the server's
// reply, cut to fit and terminated; otherwise it is left as it was.
int startUpload(const void* proxy, const void* server, const void* path, const void* version,
                const void* userName, const void* password, const void* caption, const void* description,
                const void* localFile, const void* reserved, int soundQuality, int flashVersion, int priority,
                int retrying, int port, int isWide, void* reply);

// Downloads an http or https address into a file, showing a window with
// Cancel meanwhile (the transfer runs on a thread of its own): 0 when the
// whole body is in it, 1 on any failure, 2 when the user cancelled; the
// reason goes into the error buffer (errorLength characters, UTF-16 when
// isWide) or, without one and unless cancelled, into a message box. The
// file is written only when the whole body has come.
int httpDownload2(const void* url, const void* localPath, void* errorBuffer, int errorLength, int isWide);
int httpDownload(const void* url, const void* localPath, int isWide);

// 0 when the server answers a GET of the path, 1 when it does not or the
// user cancelled the check in its window.
int TouchHost(const void* host, int port, const void* path, int isWide);
}

using StartUploadFunction = int (*)(const void*, const void*, const void*, const void*, const void*,
                                    const void*, const void*, const void*, const void*, const void*, int, int,
                                    int, int, int, int, void*);
using HttpDownload2Function = int (*)(const void*, const void*, void*, int, int);
// httpDownload2's result when the user cancelled the download.
inline constexpr int kHttpDownloadCancelled = 2;
using HttpDownloadFunction = int (*)(const void*, const void*, int);
using TouchHostFunction = int (*)(const void*, int, const void*, int);
