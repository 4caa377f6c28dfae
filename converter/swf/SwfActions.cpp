/*
 * Turns ActionScript actions into the bytes of a SWF action list. Each action appends its own
 * record to the stream it is given, so records stand in the order of the Write calls. SwfDoAction
 * owns its actions, writes them one after another into a body and passes that to Emit as one tag.
 * A push gathers its values in a separate stream first, because the record's length stands before
 * them.
 */
#include "converter/swf/SwfActions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace {
// In the SWF format, codes from 0x80 up are followed by a 16-bit data length; lower codes stand
// alone.
constexpr std::uint8_t kGetURL2 = 0x9A;
constexpr std::uint8_t kIf = 0x9D;
constexpr std::uint8_t kPush = 0x96;
constexpr std::uint8_t kPushString = 0;
constexpr std::uint8_t kPushDouble = 6;
constexpr std::uint8_t kPushBoolean = 5;
constexpr std::uint8_t kPushInteger = 7;

// A pushed string ends at its first zero byte: whatever follows it would be
// read as further values of the push.
void PushString(SwfStream& out, const std::string& s) {
  out.WriteUI8(kPushString);
  out.WriteString(std::string_view(s.c_str()));
}

void PushInteger(SwfStream& out, std::int32_t v) {
  out.WriteUI8(kPushInteger);
  out.WriteUI32(static_cast<std::uint32_t>(v));
}

void PushBoolean(SwfStream& out, bool v) {
  out.WriteUI8(kPushBoolean);
  out.WriteUI8(v ? 1 : 0);
}

// Writes the action header with the data's length, then the data. The
// length field has 16 bits: a longer record cannot be written.
void EmitAction(SwfStream& out, std::uint8_t code, SwfStream& data) {
  // Checked before anything is written, so a throw leaves out unchanged.
  if (data.GetSize() > 0xFFFF) throw std::length_error("action record longer than 65535 bytes");
  out.WriteUI8(code);
  out.WriteUI16(static_cast<std::uint32_t>(data.GetSize()));
  out.Append(data);
}

}  // namespace

void SwfActionGetURL2::Write(SwfStream& out) const {
  out.WriteUI8(kGetURL2);
  out.WriteUI16(1);
  out.WriteUI8(flags_);
}

void SwfActionIf::Write(SwfStream& out) const {
  out.WriteUI8(kIf);
  out.WriteUI16(2);
  // A negative offset jumps backwards and keeps its two's complement bits: -5 is written as
  // 0xFFFB.
  out.WriteUI16(static_cast<std::uint16_t>(offset_));
}

SwfActionPush::SwfActionPush(std::string s) { values_.push_back({true, std::move(s), 0}); }

// The string ends up on top of the stack, as the last value pushed is the first popped.
SwfActionPush::SwfActionPush(std::int32_t number, std::string s) {
  values_.push_back({false, {}, number});
  values_.push_back({true, std::move(s), 0});
}

SwfActionPush::SwfActionPush(std::string s, std::int32_t number) {
  values_.push_back({true, std::move(s), 0});
  values_.push_back({false, {}, number});
}

SwfActionPush::SwfActionPush(std::int32_t number) { values_.push_back({false, {}, number}); }

void SwfActionPush::Write(SwfStream& out) const {
  SwfStream data;
  for (const Value& v : values_) {
    if (v.isString)
      PushString(data, v.text);
    else
      PushInteger(data, v.number);
  }
  EmitAction(out, kPush, data);
}

SwfActionPushArgs::SwfActionPushArgs(double number, bool flagA, bool flagB, std::optional<std::string> name)
    : number_(number), flagA_(flagA), flagB_(flagB), name_(name ? std::move(*name) : std::string("_root")) {}

void SwfActionPushArgs::Write(SwfStream& out) const {
  SwfStream data;
  PushBoolean(data, flagB_);
  PushBoolean(data, flagA_);
  // Zero of either sign becomes eight zero bytes, which need no care for byte order.
  if (number_ == 0.0) {
    data.WriteUI8(kPushDouble);
    for (int i = 0; i < 8; ++i) data.WriteUI8(0);
  } else {
    // Casting a double outside the int32 range is undefined, so NaN and infinities become 0 and
    // other values are cut and clamped: 2.9 gives 2, 3e9 gives 2147483647, and 0.4 gives the
    // integer 0.
    double t = std::isfinite(number_) ? std::trunc(number_) : 0.0;
    PushInteger(data, static_cast<std::int32_t>(std::clamp(t, -2147483648.0, 2147483647.0)));
  }
  // Equals the number of values pushed before it, so it must change if they do.
  PushInteger(data, 3);
  PushString(data, name_);
  EmitAction(out, kPush, data);
}

void SwfDoAction::AddAction(std::unique_ptr<SwfAction> action) {
  // Null is dropped here, which lets Write dereference every entry.
  if (action) actions_.push_back(std::move(action));
}

void SwfDoAction::Write(SwfStream& out) const {
  SwfStream body;
  for (const auto& a : actions_) a->Write(body);
  // The zero byte ends the action list, so callers need not add an end action.
  body.WriteUI8(0);
  Emit(out, SwfTagCode::DoAction, body);
}
