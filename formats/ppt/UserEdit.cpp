/*
 * Ends an incremental save: a persist directory goes onto the document stream, then a user edit
 * naming it, and the offset this returns is what gets patched into the "Current User" bytes.
 */
#include "formats/ppt/UserEdit.h"

#include <stdexcept>

#include "platform/base/ByteOrder.h"
#include "formats/ppt/PersistDirectory.h"

namespace formats::ppt {

using platform::base::Set32;

uint32_t AppendUserEdit(std::vector<uint8_t>& document, const std::vector<std::pair<uint32_t, uint32_t>>& entries,
                        Node lastEdit, uint32_t lastEditOffset, std::optional<uint32_t> persistIdSeed) {
  if (lastEdit.body.size() < kMinUserEdit) throw std::length_error("user edit too short");
  uint32_t dirOffset = uint32_t(document.size());
  std::vector<uint8_t> dir = PersistDirectoryAtom(entries);
  document.insert(document.end(), dir.begin(), dir.end());
  // lastEdit is a by-value copy, so the caller's record stays unchanged; bytes not patched here,
  // such as docPersistIdRef at 16, carry over from the previous edit.
  Set32(lastEdit.body.data() + 8, lastEditOffset);
  Set32(lastEdit.body.data() + 12, dirOffset);
  if (persistIdSeed) Set32(lastEdit.body.data() + 20, *persistIdSeed);
  uint32_t editOffset = uint32_t(document.size());
  Write(lastEdit, document);
  return editOffset;
}

void SetCurrentEdit(std::vector<uint8_t>& currentUser, uint32_t editOffset) {
  if (currentUser.size() < 20) throw std::length_error("\"Current User\" too short");
  Set32(currentUser.data() + 16, editOffset);
}

}  // namespace formats::ppt
