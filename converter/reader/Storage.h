// The .ppt file as the converter opens it (formats/ppt's File): the
// compound file, its "Current User" record, the chain of user edits in
// "PowerPoint Document" and the persist directory they make, and the
// streams the readers use, with the faults met on the way in the run's log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Object.h"
#include "converter/reader/PersistDirectory.h"
#include "converter/reader/Records.h"
#include "formats/ppt/File.h"

class ConversionLog;

class Storage : public Object {
public:
  static constexpr uint32_t kTokenPlain = formats::ppt::File::kTokenPlain;
  static constexpr uint32_t kTokenEncrypted = formats::ppt::File::kTokenEncrypted;

  // Why a file did not open as a PowerPoint document.
  using Failure = formats::ppt::File::Failure;

  // Opens the file. Never throws: the flags and GetFailure tell. Faults met
  // on the way are logged as errors when a log is given.
  explicit Storage(const std::u16string& path, ConversionLog* log = nullptr);
  // The same over a file's bytes (tests and the fuzz target).
  explicit Storage(std::vector<uint8_t> fileBytes, ConversionLog* log = nullptr);
  ~Storage() override;

  bool IsOpened() const { return file_.IsOpened(); }
  bool IsPowerPoint() const { return file_.IsOpened(); }
  Failure GetFailure() const { return file_.GetFailure(); }
  // A sentence that says what is wrong with the file; empty when it opened.
  const std::string& GetFailureText() const { return file_.FailureText(); }

  // A fresh document stream positioned at the document container, or at a
  // persist object; null unless the file opened as a PowerPoint document.
  // Null too for a persist id the directory does not list (logged as a warning).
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
  const DocStream* GetPicturesStream() const { return file_.Pictures(); }

  const std::u16string& GetFilePath() const { return path_; }
  std::string GetFilePathA() const;
  const PersistDirectory& GetPersistDirectory() const { return persist_; }
  const formats::ppt::CurrentUserAtom& GetCurrentUser() const { return file_.CurrentUser(); }
  const formats::ppt::UserEditAtom& GetLastUserEdit() const { return file_.LastUserEdit(); }
  uint32_t GetDocumentStreamOffset() const { return file_.DocumentOffset(); }
  int GetEditCount() const { return file_.EditCount(); }
  // True when the edit chain was damaged and a scan of the stream found
  // further edits.
  bool WasRecovered() const { return file_.WasRecovered(); }
  // The compound file (for embedded storages); null when it did not open.
  const platform::storage::CompoundFile* GetRoot() const { return file_.Root(); }
  // The file as the record library opened it.
  const formats::ppt::File& GetFile() const { return file_; }

private:
  void LogProblems();

  std::u16string path_;
  ConversionLog* log_;
  formats::ppt::File file_;
  PersistDirectory persist_;
};
