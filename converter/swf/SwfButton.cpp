/*
 * Writes a SWF button: records that place characters in its states, followed by action lists that
 * run on mouse events. SwfDefineButton2 owns both lists and writes them in the order added. The
 * records go into a separate stream first, because the offset to the actions stands before them.
 */
#include "converter/swf/SwfButton.h"

SwfButtonRecord::SwfButtonRecord(bool hitTest, bool down, bool over, bool up, std::uint16_t characterId,
                                 std::uint16_t depth, const SwfMatrix& matrix, const SwfCxform& cxform)
    : hitTest_(hitTest),
      down_(down),
      over_(over),
      up_(up),
      characterId_(characterId),
      depth_(depth),
      matrix_(matrix),
      cxform_(cxform) {}

void SwfButtonRecord::Write(SwfStream& out) const {
  // These four zero bits and the state flags fill one byte. At least one state must be set, since
  // a zero byte here reads as the end of the records.
  out.WriteBits(0, 4);
  out.WriteBits(hitTest_, 1);
  out.WriteBits(down_, 1);
  out.WriteBits(over_, 1);
  out.WriteBits(up_, 1);
  out.WriteUI16(characterId_);
  out.WriteUI16(depth_);
  matrix_.Write(out);
  cxform_.Write(out);
}

// Condition 1 is the low bit of the second byte; 2 to 9 run down the first byte from 0x80 to 0x01,
// so 4 sets 0x20. Other numbers are ignored.
void SwfButtonCondAction::AddCondition(int n) {
  if (n == 1)
    cond2_ |= 0x01;
  else if (n >= 2 && n <= 9)
    cond1_ |= static_cast<std::uint8_t>(0x80 >> (n - 2));
}

void SwfButtonCondAction::AddAction(std::unique_ptr<SwfAction> action) {
  if (action) actions_.push_back(std::move(action));
}

void SwfButtonCondAction::Write(SwfStream& out, bool last) const {
  SwfStream rest;
  rest.WriteUI8(cond1_);
  rest.WriteUI8(cond2_);
  for (const auto& a : actions_) a->Write(rest);
  rest.WriteUI8(0);
  // The size counts its own two bytes and leads to the next entry: two condition bytes, a one-byte
  // action and the end byte give 6. Zero marks the last entry.
  out.WriteUI16(last ? 0 : static_cast<std::uint32_t>(2 + rest.GetSize()));
  out.Append(rest);
}

void SwfDefineButton2::AddButtonRecord(std::unique_ptr<SwfButtonRecord> record) {
  if (record) records_.push_back(std::move(record));
}

void SwfDefineButton2::AddCondAction(std::unique_ptr<SwfButtonCondAction> condAction) {
  if (condAction) condActions_.push_back(std::move(condAction));
}

void SwfDefineButton2::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  body.WriteUI8(trackAsMenu_ ? 1 : 0);
  SwfStream characters;
  for (const auto& r : records_) r->Write(characters);
  // Ends the record list, and is needed even when there are no records.
  characters.WriteUI8(0);
  // ActionOffset counts from itself; 0 means the button has no actions.
  body.WriteUI16(condActions_.empty() ? 0 : static_cast<std::uint32_t>(characters.GetSize() + 2));
  body.Append(characters);
  for (std::size_t i = 0; i < condActions_.size(); ++i)
    condActions_[i]->Write(body, i + 1 == condActions_.size());
  Emit(out, SwfTagCode::DefineButton2, body);
}
