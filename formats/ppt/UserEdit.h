// The "Current User" record and the chain of user edits: each save of a
// .ppt file appends its changed records, a persist directory for them and a
// UserEditAtom that points back at the edit before; "Current User" points at
// the newest edit.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/ppt/RecordTree.h"

namespace formats::ppt {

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

// The fields of a UserEditAtom up to persistIdSeed: the least a usable one
// has.
constexpr uint32_t kMinUserEdit = 24;

// The end of an incremental save, appended to the document stream: a
// persist directory of the entries (persist id, offset of its record in the
// stream; ascending ids, each once) and a user edit made from the previous
// one (its record lastEdit, at lastEditOffset, a body of at least
// kMinUserEdit bytes) that points back at it and at the new directory, with
// persistIdSeed as its seed when one is given. Returns the new edit's
// offset, which "Current User" is to name (SetCurrentEdit).
uint32_t AppendUserEdit(std::vector<uint8_t>& document, const std::vector<std::pair<uint32_t, uint32_t>>& entries,
                        Node lastEdit, uint32_t lastEditOffset, std::optional<uint32_t> persistIdSeed);

// Points the bytes of a "Current User" stream (at least 20) at the edit at
// the offset.
void SetCurrentEdit(std::vector<uint8_t>& currentUser, uint32_t editOffset);

}  // namespace formats::ppt
