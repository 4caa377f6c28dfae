/*
 * Guards the identifier with a mutex, so readers get a whole copy.
 */
#include "upload/UploadSession.h"

#include "upload/UploadBodies.h"

std::string UploadSession::RandomId() const {
  std::lock_guard<std::mutex> lock(idMutex_);
  return randomId_;
}

void UploadSession::SetRandomId(std::string id) {
  std::lock_guard<std::mutex> lock(idMutex_);
  randomId_ = std::move(id);
}

void UploadSession::ExtendRandomId() {
  // Drawn before locking, so the lock covers just the append.
  std::string more = NewRandomID();
  std::lock_guard<std::mutex> lock(idMutex_);
  randomId_ += more;
}
