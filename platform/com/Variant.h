// A variant as automation passes it: a type tag and one value. Booleans are
// VARIANT_BOOL, -1 for true and 0 for false, as PowerPoint gives them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/com/ComError.h"

namespace platform::com {

class Dispatch;
using DispatchPtr = std::shared_ptr<Dispatch>;

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The numbers are those of the automation type tags.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R4 = 4,
  R8 = 5,
  Date = 7,
  Bstr = 8,
  Dispatch = 9,
  Error = 10,
  Bool = 11
};

class Variant {
public:
  Variant() = default;
  static Variant Null();
  static Variant Bool(bool value);
  static Variant I2(int16_t value);
  static Variant I4(int32_t value);
  static Variant R4(float value);
  static Variant R8(double value);
  static Variant Date(double days);  // days since 30 December 1899
  static Variant Text(std::u16string value);
  static Variant Object(DispatchPtr value);
  static Variant Error(HRESULT code);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }

  // The value as the type asks for, converted as automation converts it:
  // numbers and booleans into each other, decimal text into numbers (C
  // locale), numbers into decimal text. Nothing when it does not convert
  // (an object into a number, "abc" into a number, an out-of-range value).
  std::optional<int32_t> ToLong() const;
  std::optional<double> ToDouble() const;
  std::optional<bool> ToBool() const;
  std::optional<std::u16string> ToText() const;
  // The object, or null when the variant holds none.
  DispatchPtr ToObject() const;

  // The stored value without conversion (the type must match).
  VARIANT_BOOL BoolValue() const { return std::get<VARIANT_BOOL>(value_); }
  int32_t LongValue() const;
  double DoubleValue() const;
  const std::u16string& TextValue() const { return std::get<std::u16string>(value_); }

  bool operator==(const Variant& other) const { return type_ == other.type_ && value_ == other.value_; }

private:
  VarType type_ = VarType::Empty;
  std::variant<std::monostate, VARIANT_BOOL, int32_t, double, std::u16string, DispatchPtr> value_;
};

}  // namespace platform::com
