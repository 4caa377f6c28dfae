/*
 * Puts a header sized from the finished body before a tag, and draws a define tag's base id before
 * its own id is settled.
 */
#include "converter/swf/SwfTag.h"

#include "converter/swf/SwfCharacterIds.h"

void SwfTag::Emit(SwfStream& out, SwfTagCode code, SwfStream& body) {
  out.WriteTag(static_cast<int>(code), body.GetSize(), &body);
}

SwfDefineTag::SwfDefineTag() : baseId_(NextCharacterID()) {}

SwfCharacterTag::SwfCharacterTag() : id_(NextCharacterID()) {}

SwfCharacterTag::SwfCharacterTag(std::uint16_t givenId) : id_(givenId) {}

SwfCharacterTag::SwfCharacterTag(bool hasId, std::uint16_t id) : id_(hasId ? id : NextCharacterID()) {}
