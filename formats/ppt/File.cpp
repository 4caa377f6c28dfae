/*
 * Turns the bytes of a compound file into an opened presentation or a recorded reason why it is
 * not one. Open runs the stages in a fixed order: the root storage, the document stream, the
 * current-user record, the chain of edits, then the two side streams. Each stage works on members
 * the earlier ones filled, so none can be moved ahead. A fatal fault goes through Fail and ends
 * the open, while a fault that can be survived goes through Note and the work continues. ReadEdit
 * feeds the persist directory, which at the end gives the offset of the document container.
 */
#include "formats/ppt/File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/base/ByteOrder.h"
#include "formats/ppt/RecordHeader.h"
#include "formats/ppt/RecordTypes.h"

namespace formats::ppt {

using platform::base::Le16;
using platform::base::Le32;

using platform::storage::CompoundFile;
using platform::storage::StorageError;
using platform::storage::Stream;

namespace {

// The longest result is "0x" with eight digits, ten characters and the terminator, so 16 bytes
// hold any value.
std::string Hex(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

File::File(const std::string& path) { Open(nullptr, path); }

// The vector is taken by value, so Open may move the bytes out of it; the empty path is not read
// in this case.
File::File(std::vector<uint8_t> fileBytes) { Open(&fileBytes, std::string()); }

File::~File() = default;

// Drops the streams already set, so that no caller sees half an opened file. root_, the problems
// noted so far and the edits already read stay, which lets a caller still look into a compound
// file that holds no presentation.
void File::Fail(Failure failure, const std::string& text) {
  failure_ = failure;
  failureText_ = text;
  opened_ = false;
  document_.reset();
  pictures_.reset();
  summary_.reset();
}

// A non-null bytes pointer selects the in-memory source and its vector is emptied by the move;
// otherwise the path is opened. StorageError is caught around each storage read here and turned
// into a Failure or a Problem.
void File::Open(std::vector<uint8_t>* bytes, const std::string& path) {
  try {
    root_ = bytes ? CompoundFile::FromBytes(std::move(*bytes)) : CompoundFile::Open(path);
  } catch (const StorageError& e) {
    std::string what = e.what();
    // The cause is told apart by the wording of the storage error alone. The message must begin
    // with "cannot open" to count as NotFound, and may hold "not a compound file" anywhere; any
    // other text ends as Damaged. Rewording those messages in the storage code changes the failure
    // reported here.
    bool missing = what.rfind("cannot open", 0) == 0;
    bool foreign = what.find("not a compound file") != std::string::npos;
    Fail(missing   ? Failure::NotFound
         : foreign ? Failure::NotCompoundFile
                   : Failure::Damaged,
         missing   ? "the file cannot be opened"
         : foreign ? "the file is not an OLE compound file"
                   : "damaged compound file: " + what);
    return;
  }
  std::vector<uint8_t> doc;
  try {
    // A false return is taken as a stream that is absent, an exception as one that is there but
    // damaged. Only the absent case looks for the root entries that mark an older file.
    if (!root_->ReadRootStream(kDocumentStream, doc)) {
      bool old = root_->Find(root_->RootId(), u"PP40") >= 0 || root_->Find(root_->RootId(), u"Header") >= 0;
      Fail(old ? Failure::OlderFormat : Failure::NotPowerPoint,
           old ? "the file was written by PowerPoint 95 or older, a format that cannot be read"
               : "the compound file holds no \"PowerPoint Document\" stream");
      return;
    }
  } catch (const StorageError& e) {
    Fail(Failure::Damaged, std::string("damaged \"PowerPoint Document\" stream: ") + e.what());
    return;
  }
  document_ = std::make_unique<Stream>(std::move(doc));
  // Both calls have already recorded their failure through Fail when they return false, so nothing
  // is added here. The current-user record must come first, because it gives the offset where the
  // edit chain starts.
  if (!ReadCurrentUser() || !ReadEditChain()) return;
  uint32_t docOffset = 0;
  // The sum is made in 64 bits because a damaged offset could wrap in 32: 0xFFFFFFFC + 8 would
  // become 4 and pass. The 8 is the size of a record header, so only the room for the container's
  // header is checked here, not its type or length.
  if (!persist_.Find(lastEdit_.docPersistIdRef, docOffset) || uint64_t(docOffset) + 8 > document_->Size()) {
    Fail(Failure::Damaged, "the persist directory gives no document container (persist id " +
                               std::to_string(lastEdit_.docPersistIdRef) + ")");
    return;
  }
  documentOffset_ = docOffset;
  opened_ = true;
  // The side streams are read only after the document is accepted, so their loss cannot undo the
  // open. The first pair fixes the element type, a name pointer and a pointer to the member to
  // fill, and the second is converted to it. A stream that is absent leaves its member null
  // without a note.
  for (auto [name, slot] : {std::pair{kPicturesStream, &pictures_}, {kDocumentSummaryStream, &summary_}}) {
    std::vector<uint8_t> data;
    try {
      if (root_->ReadRootStream(name, data)) *slot = std::make_unique<Stream>(std::move(data));
    } catch (const StorageError& e) {
      // A damaged side stream is lost, the document still reads.
      Note(std::string("stream left out: ") + e.what(), false);
    }
  }
}

bool File::ReadCurrentUser() {
  std::vector<uint8_t> cu;
  try {
    if (!root_->ReadRootStream(kCurrentUserStream, cu)) {
      bool old = root_->Find(root_->RootId(), u"PP40") >= 0;
      Fail(old ? Failure::OlderFormat : Failure::NotPowerPoint,
           old ? "the file was written by PowerPoint 95 or older, a format that cannot be read"
               : "the file has no \"Current User\" stream");
      return false;
    }
  } catch (const StorageError& e) {
    Fail(Failure::Damaged, std::string("damaged \"Current User\" stream: ") + e.what());
    return false;
  }
  // PowerPoint 95 writes a shorter "Current User" stream that starts with its
  // own length.
  if (cu.size() >= 4 && cu.size() < kRecordHeaderSize + 20 && Le32(cu.data()) + 4 == cu.size()) {
    Fail(Failure::OlderFormat, "the file was written by PowerPoint 95 or older, a format that cannot be read");
    return false;
  }
  // The body must hold at least its first three words, 12 bytes, since the token and the edit
  // offset are needed to go on. The fields after them may be cut off.
  if (cu.size() < kRecordHeaderSize + 12) {
    Fail(Failure::Damaged,
         "the \"Current User\" stream (" + std::to_string(cu.size()) + " bytes) is shorter than its header");
    return false;
  }
  const uint8_t* p = cu.data() + kRecordHeaderSize;
  // At most 24 bytes are copied into a zeroed buffer, so the fixed offsets below are readable even
  // in a short stream. With a stream of 20 bytes, n is 12 and the fields from lenUserName on come
  // out as zero.
  size_t n = std::min<size_t>(cu.size() - kRecordHeaderSize, 24);
  uint8_t atom[24] = {};
  std::memcpy(atom, p, n);
  currentUser_.size = Le32(atom);
  currentUser_.headerToken = Le32(atom + 4);
  currentUser_.offsetToCurrentEdit = Le32(atom + 8);
  currentUser_.lenUserName = Le16(atom + 12);
  currentUser_.docFileVersion = Le16(atom + 14);
  currentUser_.majorVersion = atom[16];
  currentUser_.minorVersion = atom[17];
  std::memcpy(currentUser_.rest, atom + 20, 4);
  // The token is tested before any edit is read, so an encrypted file is reported as such and not
  // as a damaged chain.
  if (currentUser_.headerToken == kTokenEncrypted) {
    Fail(Failure::Encrypted, "the presentation is encrypted (protected by a password)");
    return false;
  }
  if (currentUser_.headerToken != kTokenPlain) {
    Fail(Failure::NotPowerPoint, "the \"Current User\" record has the unknown token " + Hex(currentUser_.headerToken));
    return false;
  }
  return true;
}

bool File::ReadUserEdit(uint32_t offset, UserEditAtom& e) {
  RecordHeader h;
  // The order of the tests matters: the header is read only after a good seek, and Left() is
  // compared once the stream stands at the body. A length below the minimum or past the end of the
  // stream rejects the record before anything is stored in e.
  if (!document_->Seek(offset) || !ReadRecordHeader(*document_, h) || h.type != rt::kUserEditAtom ||
      h.length < kMinUserEdit || h.length > document_->Left())
    return false;
  // A body shorter than 32 bytes leaves the rest zero, and a longer one is cut to 32, which covers
  // all the fields read below.
  uint8_t b[32] = {};
  ReadRecordBody(*document_, h, b, sizeof b);
  e.lastSlideIdRef = Le32(b);
  e.version = Le16(b + 4);
  e.minorVersion = b[6];
  e.majorVersion = b[7];
  e.offsetLastEdit = Le32(b + 8);
  e.offsetPersistDirectory = Le32(b + 12);
  e.docPersistIdRef = Le32(b + 16);
  e.persistIdSeed = Le32(b + 20);
  e.lastView = Le16(b + 24);
  return true;
}

bool File::ReadEdit(uint32_t offset) {
  UserEditAtom e;
  RecordHeader h;
  // ReadUserEdit has to succeed first, because it fills the directory offset that the seek uses
  // and moves the same stream. The length test also bounds the allocation below: a directory
  // cannot claim more bytes than the stream has left.
  bool ok = ReadUserEdit(offset, e) && document_->Seek(e.offsetPersistDirectory) &&
            ReadRecordHeader(*document_, h) && h.type == rt::kPersistDirectoryAtom &&
            h.length <= document_->Left();
  if (!ok) return false;
  std::vector<uint8_t> words(h.length);
  document_->Read(words.data(), words.size());
  // Members change only from here on, after both records have passed. An edit that fails leaves
  // persist_, lastEdit_ and editCount_ as they were, so the caller may go on to another offset.
  // Since the first entry for an id wins, the order of the ReadEdit calls decides which edit's
  // offset is used.
  persist_.Append(words.data(), words.size());
  lastEdit_ = e;
  ++editCount_;
  return true;
}

// Follows the edits from the newest back through offsetLastEdit, where zero marks the oldest. A
// loop or an unreadable edit counts as broken and starts the scan; reaching kMaxEdits only stops
// the walk.
bool File::ReadEditChain() {
  std::set<uint32_t> seen;
  uint32_t offset = currentUser_.offsetToCurrentEdit;
  bool broken = false;
  while (true) {
    // The offset is entered before the edit is read, so one that proves unreadable is in the set
    // too and the scan does not try it again.
    if (!seen.insert(offset).second) {
      Note("the chain of user edits loops back to offset " + std::to_string(offset), true);
      broken = true;
      break;
    }
    if (editCount_ >= kMaxEdits) {
      Note("more than " + std::to_string(kMaxEdits) + " user edits; the older ones are left out", true);
      break;
    }
    if (!ReadEdit(offset)) {
      Note("no readable user edit and persist directory at offset " + std::to_string(offset) +
               " of \"PowerPoint Document\"",
           true);
      broken = true;
      break;
    }
    // ReadEdit has just stored the edit in lastEdit_, so this is the link of the edit at offset.
    if (lastEdit_.offsetLastEdit == 0) break;
    offset = lastEdit_.offsetLastEdit;
  }
  if (broken) RecoverEdits(seen);
  // Tested after the recovery, so a file whose very first offset is wrong still opens if the scan
  // finds a readable edit.
  if (editCount_ == 0) {
    Fail(Failure::Damaged, "damaged file: no readable user edit in \"PowerPoint Document\"");
    return false;
  }
  return true;
}

// A damaged edit chain: the top-level records of the document stream are
// walked for user edits the chain did not reach; their directories follow,
// newest (furthest in the stream) first.
void File::RecoverEdits(const std::set<uint32_t>& seen) {
  std::vector<uint32_t> found;
  uint64_t pos = 0;
  RecordHeader h;
  // The seek goes to an absolute position computed from the headers, because ReadEdit and the
  // header reads move the stream. Each step advances by at least 8 bytes, even for a record of
  // length zero, and the count caps the number of headers read. The walk ends at a failed seek or
  // where fewer than 8 bytes are left.
  for (int n = 0; n < 1000000 && document_->Seek(int64_t(pos)) && ReadRecordHeader(*document_, h); ++n) {
    if (h.type == rt::kUserEditAtom && !seen.count(uint32_t(pos))) found.push_back(uint32_t(pos));
    pos += 8 + uint64_t(h.length);
  }
  int added = 0;
  // The offsets were collected in rising order, so going backwards appends the directory of the
  // later edit first, as the persist directory needs. Only edits that read well are counted, and
  // the limit is shared with the edits the chain already gave.
  for (auto it = found.rbegin(); it != found.rend() && editCount_ < kMaxEdits; ++it)
    added += ReadEdit(*it) ? 1 : 0;
  Note("the chain of user edits is damaged; a scan of the document stream found " + std::to_string(added) +
           " further edit(s)",
       false);
  recovered_ = true;
}

}  // namespace formats::ppt
