// A .ppt file as it opens: the compound file, its "Current User" record, the
// chain of user edits in "PowerPoint Document" and the persist directory
// they make, and the streams the readers use. Opening never throws; a file
// that is not a presentation says why.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/ppt/PersistDirectory.h"
#include "formats/ppt/UserEdit.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/Stream.h"

namespace formats::ppt {

// The streams of a .ppt file.
inline constexpr char16_t kDocumentStream[] = u"PowerPoint Document";
inline constexpr char16_t kCurrentUserStream[] = u"Current User";
inline constexpr char16_t kPicturesStream[] = u"Pictures";
inline constexpr char16_t kSummaryStream[] = u"\005SummaryInformation";
inline constexpr char16_t kDocumentSummaryStream[] = u"\005DocumentSummaryInformation";

class File {
public:
  static constexpr uint32_t kTokenPlain = 0xE391C05F;
  static constexpr uint32_t kTokenEncrypted = 0xF3D1C4DF;
  // More edits than this in one file are taken as a damaged chain.
  static constexpr int kMaxEdits = 4096;

  // Why a file did not open as a presentation.
  enum class Failure { None, NotFound, NotCompoundFile, NotPowerPoint, OlderFormat, Encrypted, Damaged };

  // A fault met on the way that the open got past (or met before what
  // ended it): a damaged chain of edits, a side stream left out. Major ones
  // lose part of the document.
  struct Problem {
    std::string text;
    bool major = false;
  };

  // Opens the file at the path (UTF-8).
  explicit File(const std::string& path);
  // The same over a file's bytes.
  explicit File(std::vector<uint8_t> fileBytes);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpened() const { return opened_; }
  Failure GetFailure() const { return failure_; }
  // A sentence that says what is wrong with the file; empty when it opened.
  const std::string& FailureText() const { return failureText_; }
  // In the order they were met.
  const std::vector<Problem>& Problems() const { return problems_; }

  // The compound file; null when it did not open.
  const platform::storage::CompoundFile* Root() const { return root_.get(); }
  // "PowerPoint Document"; null unless the file opened. Users read clones.
  const platform::storage::Stream* Document() const { return document_.get(); }
  // "Pictures" and "\005DocumentSummaryInformation"; null when the file has
  // none or did not open.
  const platform::storage::Stream* Pictures() const { return pictures_.get(); }
  const platform::storage::Stream* DocumentSummary() const { return summary_.get(); }

  const PersistDirectory& Persist() const { return persist_; }
  const CurrentUserAtom& CurrentUser() const { return currentUser_; }
  // The user edit the walk of the chain read last (the oldest it reached).
  const UserEditAtom& LastUserEdit() const { return lastEdit_; }
  // The offset of the document container in "PowerPoint Document".
  uint32_t DocumentOffset() const { return documentOffset_; }
  int EditCount() const { return editCount_; }
  // True when the edit chain was damaged and a scan of the stream found
  // further edits.
  bool WasRecovered() const { return recovered_; }

private:
  void Open(std::vector<uint8_t>* bytes, const std::string& path);
  bool ReadCurrentUser();
  bool ReadEditChain();
  bool ReadEdit(uint32_t offset);
  void RecoverEdits(const std::set<uint32_t>& seen);
  bool ReadUserEdit(uint32_t offset, UserEditAtom& edit);
  void Fail(Failure failure, const std::string& text);
  void Note(const std::string& text, bool major) { problems_.push_back({text, major}); }

  std::unique_ptr<platform::storage::CompoundFile> root_;
  std::unique_ptr<platform::storage::Stream> document_, pictures_, summary_;
  bool opened_ = false;
  Failure failure_ = Failure::None;
  std::string failureText_;
  std::vector<Problem> problems_;
  CurrentUserAtom currentUser_;
  UserEditAtom lastEdit_;
  uint32_t documentOffset_ = 0;
  int editCount_ = 0;
  bool recovered_ = false;
  PersistDirectory persist_;
};

}  // namespace formats::ppt
