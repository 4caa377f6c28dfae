// The .ppt file as the converter opens it: the compound file, its
// "Current User" record, the chain of user edits in "PowerPoint Document"
// and the persist directory they make, and the streams the readers use.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "converter/reader/Object.h"
#include "converter/reader/PersistDirectory.h"
#include "converter/reader/RecordHeader.h"
#include "platform/storage/CompoundFile.h"

class ConversionLog;

struct CurrentUserAtom {
  uint32_t size = 0;
  uint32_t headerToken = 0;
  uint32_t offsetToCurrentEdit = 0;
  uint16_t lenUserName = 0;
  uint16_t docFileVersion = 0;
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
  uint8_t rest[4] = {};
};

struct UserEditAtom {
  uint32_t lastSlideIdRef = 0;
  uint16_t version = 0;
  uint8_t minorVersion = 0;
  uint8_t majorVersion = 0;
  uint32_t offsetLastEdit = 0;
  uint32_t offsetPersistDirectory = 0;
  uint32_t docPersistIdRef = 0;
  uint32_t persistIdSeed = 0;
  uint16_t lastView = 0;
};

class Storage : public Object {
public:
  static constexpr uint32_t kTokenPlain = 0xE391C05F;
  static constexpr uint32_t kTokenEncrypted = 0xF3D1C4DF;
  // More edits than this in one file are taken as a damaged chain.
  static constexpr int kMaxEdits = 4096;

  // Why a file did not open as a PowerPoint document.
  enum class Failure { None, NotFound, NotCompoundFile, NotPowerPoint, OlderFormat, Encrypted, Damaged };

  // Opens the file. Never throws: the flags and GetFailure tell. Faults met
  // on the way are logged as errors when a log is given.
  explicit Storage(const std::u16string& path, ConversionLog* log = nullptr);
  // The same over a file's bytes (tests and the fuzz target).
  explicit Storage(std::vector<uint8_t> fileBytes, ConversionLog* log = nullptr);
  ~Storage() override;

  bool IsOpened() const { return opened_; }
  bool IsPowerPoint() const { return powerPoint_; }
  Failure GetFailure() const { return failure_; }
  // A sentence that says what is wrong with the file; empty when it opened.
  const std::string& GetFailureText() const { return failureText_; }

  // A fresh document stream positioned at the document container, or at a
  // persist object; null unless the file opened as a PowerPoint document.
  // Throws WException when the persist id is not in the directory.
  std::unique_ptr<DocStream> GetDocumentOffset();
  std::unique_ptr<DocStream> GetDocumentOffset(uint32_t persistId);
  // A fresh "\005DocumentSummaryInformation" stream at its start; null when
  // there is none or the file is not a PowerPoint document.
  std::unique_ptr<DocStream> GetDocSummInfoOffset();
  // A fresh document stream at its start (the streams are opened anew for
  // each user, so users never share a position).
  std::unique_ptr<DocStream> ResetDocStr();
  std::unique_ptr<DocStream> ResetDocSumInfoStr();
  // The "Pictures" stream, or null when the file has none.
  DocStream* GetPicturesStream() { return pictures_.get(); }

  const std::u16string& GetFilePath() const { return path_; }
  std::string GetFilePathA() const;
  const PersistDirectory& GetPersistDirectory() const { return persist_; }
  const CurrentUserAtom& GetCurrentUser() const { return currentUser_; }
  const UserEditAtom& GetLastUserEdit() const { return lastEdit_; }
  uint32_t GetDocumentStreamOffset() const { return documentOffset_; }
  int GetEditCount() const { return editCount_; }
  // True when the edit chain was damaged and a scan of the stream found
  // further edits.
  bool WasRecovered() const { return recovered_; }
  // The compound file (for embedded storages); null when it did not open.
  const platform::storage::CompoundFile* GetRoot() const { return root_.get(); }

private:
  void Open(std::vector<uint8_t>* bytes);
  bool ReadCurrentUser();
  bool ReadEditChain();
  bool ReadEdit(uint32_t offset);
  void RecoverEdits(const std::set<uint32_t>& seen);
  bool ReadUserEdit(uint32_t offset, UserEditAtom& edit);
  void Fail(Failure failure, const std::string& text);
  void LogError(const std::string& text, int severity);

  std::u16string path_;
  ConversionLog* log_;
  std::unique_ptr<platform::storage::CompoundFile> root_;
  std::unique_ptr<DocStream> document_, pictures_, summary_;
  bool opened_ = false, powerPoint_ = false;
  Failure failure_ = Failure::None;
  std::string failureText_;
  CurrentUserAtom currentUser_;
  UserEditAtom lastEdit_;
  uint32_t documentOffset_ = 0;
  int editCount_ = 0;
  bool recovered_ = false;
  PersistDirectory persist_;
};
