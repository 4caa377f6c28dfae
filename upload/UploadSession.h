// What one upload works on: the caller's arguments as 8-bit texts, the
// upload identifier, the texts of the exchange and its status. The dialog
// owns the session; the worker thread works on it while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The result of an upload, as startUpload returns it.
enum UploadStatus : int {
  kUploadOk = 0,
  kUploadNoSession = 3,       // the internet session could not be opened
  kUploadNoConnection = 4,    // the server address could not be used
  kUploadNoRequest = 5,       // no request could be made
  kUploadSendFailed = 6,      // a request could not be sent
  kUploadNoStatusCode = 7,    // no status code could be read
  kUploadNoReplyBody = 8,     // a reply body could not be read
  kUploadTransferFailed = 9,  // any other failure of the transfer
  kUploadCancelled = 10,      // aborted (also the value while the file is encoded)
  kUploadRefused = 11,        // the server refused; its code is the reply
  kUploadBadFile = 12,        // the file, or a field, could not be prepared
  kUploadPartRefused = 13,    // the server did not accept a part
  kUploadBrokenOff = 14,      // the transfer broke off after the upload was opened (5 to 9)
  kUploadEncodeFailed = 15,   // the file could not be encoded
  kUploadNoPassword = 16,     // no user name or password: nothing was sent
  kUploadNoAnswer = 255,      // the start request got no status line, three times
};

class UploadSession {
public:
  UploadSession() = default;
  UploadSession(const UploadSession&) = delete;
  UploadSession& operator=(const UploadSession&) = delete;

  // Arguments 1 to 10 of startUpload, 8-bit text in the active code page.
  std::string proxy;
  std::string server;
  std::string path;
  std::string version;
  std::string userName;
  std::string password;
  std::string caption;
  std::string description;
  std::string localFile;
  std::string reserved;   // kept, never sent
  std::string localPath;  // the local file as a native path
  uint16_t port = 0;
  int32_t soundQuality = 0;
  int32_t flashVersion = 5;
  int32_t priority = 1;
  bool retrying = false;

  // The upload identifier, read and extended under the session's lock.
  std::string RandomId() const;
  void SetRandomId(std::string id);
  void ExtendRandomId();  // 20 more digits

  // Written by the worker while it runs; read by others once it has ended.
  std::string body;    // the request being sent
  std::string base64;  // the file as Base64 text
  std::string reply;   // the last status code or reply body
  int status = kUploadOk;

  std::atomic<bool> cancel{false};   // set by the dialog, polled by the worker
  std::atomic<bool> finished{true};  // decides what the dialog's button does

private:
  mutable std::mutex idMutex_;
  std::string randomId_;
};
