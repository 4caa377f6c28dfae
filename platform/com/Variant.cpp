#include "platform/com/Variant.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::com {

// what() carries just the code, such as "automation error 0x80004005"; the description stays in
// UTF-16 beside it.
ComError::ComError(HRESULT hr, std::u16string description)
    : std::runtime_error("automation error " + HResultText(hr)),
      hr_(hr),
      description_(std::move(description)) {}

std::string HResultText(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", uint32_t(hr));
  return b;
}

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.type_ = VarType::Bool;
  v.value_ = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::I2(int16_t value) {
  Variant v;
  v.type_ = VarType::I2;
  v.value_ = int32_t(value);
  return v;
}

Variant Variant::I4(int32_t value) {
  Variant v;
  v.type_ = VarType::I4;
  v.value_ = value;
  return v;
}

Variant Variant::R4(float value) {
  Variant v;
  v.type_ = VarType::R4;
  // Widening keeps the float's exact value, so 0.1f later reads as 0.10000000149011612 in text.
  v.value_ = double(value);
  return v;
}

Variant Variant::R8(double value) {
  Variant v;
  v.type_ = VarType::R8;
  v.value_ = value;
  return v;
}

Variant Variant::Date(double days) {
  Variant v;
  v.type_ = VarType::Date;
  v.value_ = days;
  return v;
}

Variant Variant::Text(std::u16string value) {
  Variant v;
  v.type_ = VarType::Bstr;
  v.value_ = std::move(value);
  return v;
}

Variant Variant::Object(DispatchPtr value) {
  Variant v;
  v.type_ = VarType::Dispatch;
  v.value_ = std::move(value);
  return v;
}

Variant Variant::Error(HRESULT code) {
  Variant v;
  v.type_ = VarType::Error;
  v.value_ = int32_t(code);
  return v;
}

// std::get throws std::bad_variant_access when the stored alternative is another one.
int32_t Variant::LongValue() const { return std::get<int32_t>(value_); }

double Variant::DoubleValue() const { return std::get<double>(value_); }

namespace {

std::optional<double> ParseNumber(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    // Refusing non-ASCII here makes the cast to char lossless.
    if (c > 0x7F) return std::nullopt;
    a += char(c);
  }
  size_t b = a.find_first_not_of(" \t"), e = a.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  // from_chars skips no blanks itself. For " 17 " b is 1 and e is 2, which leaves "17".
  a = a.substr(b, e - b + 1);
  double d = 0;
  auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), d);
  // The whole text must be used up, so "12abc" is refused; isfinite also turns away "inf" and
  // "nan", which from_chars accepts.
  if (ec != std::errc() || end != a.data() + a.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::optional<double> Variant::ToDouble() const {
  switch (type_) {
    case VarType::Bool:
      return double(BoolValue());
    case VarType::I2:
    case VarType::I4:
      return double(LongValue());
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
      return DoubleValue();
    case VarType::Bstr:
      return ParseNumber(TextValue());
    default:
      // Empty and Null end here too: neither counts as zero.
      return std::nullopt;
  }
}

std::optional<int32_t> Variant::ToLong() const {
  if (type_ == VarType::I2 || type_ == VarType::I4) return LongValue();
  std::optional<double> d = ToDouble();
  if (!d) return std::nullopt;
  // Automation rounds half to even when it narrows a real number.
  if (!std::isfinite(*d)) return std::nullopt;
  double r = std::nearbyint(*d);
  // Tested after rounding, since a cast out of range is undefined: 2147483647.4 still fits,
  // 2147483647.5 rounds up and does not.
  if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return int32_t(r);
}

std::optional<bool> Variant::ToBool() const {
  if (type_ == VarType::Bstr) {
    const std::u16string& t = TextValue();
    if (t == u"True" || t == u"true" || t == u"TRUE") return true;
    if (t == u"False" || t == u"false" || t == u"FALSE") return false;
  }
  // Other text must be a number: "0" is false, "2" is true, and "yes" gives nothing.
  std::optional<double> d = ToDouble();
  if (!d) return std::nullopt;
  return *d != 0;
}

std::optional<std::u16string> Variant::ToText() const {
  switch (type_) {
    case VarType::Empty:
      return std::u16string();
    case VarType::Bstr:
      return TextValue();
    case VarType::Bool:
      return std::u16string(BoolValue() ? u"True" : u"False");
    case VarType::I2:
    case VarType::I4:
      return Widen(std::to_string(LongValue()));
    case VarType::R4:
    case VarType::R8: {
      char b[64];
      // Writes the shortest digits that read back to the same double, whatever the locale, and
      // adds no terminator, so the string is built from the range.
      auto [end, ec] = std::to_chars(b, b + sizeof b, DoubleValue());
      if (ec != std::errc()) return std::nullopt;
      return Widen(std::string(b, end));
    }
    default:
      return std::nullopt;
  }
}

DispatchPtr Variant::ToObject() const {
  if (type_ != VarType::Dispatch) return nullptr;
  return std::get<DispatchPtr>(value_);
}

}  // namespace platform::com
