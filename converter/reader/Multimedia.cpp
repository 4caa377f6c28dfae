/*
 * Builds an entry as a sound, a control or a video, leaving the members of the other kinds at
 * their defaults.
 */
#include "converter/reader/Multimedia.h"

Multimedia::Multimedia(int32_t soundRef, int32_t soundLength, uint32_t objectId, uint32_t flags)
    : kind_(kSound), id_(objectId), soundRef_(soundRef), soundLength_(soundLength), flags_(flags) {}

// id_ is declared before control_, so the id is read before the pointer is moved away.
Multimedia::Multimedia(std::unique_ptr<ExOleControl> control)
    : kind_(kControl), id_(static_cast<uint32_t>(control->GetId())), control_(std::move(control)) {}

Multimedia::Multimedia(const std::u16string& path, uint32_t objectId, uint32_t flags)
    : kind_(kVideo), id_(objectId), flags_(flags), path_(path) {}
