// A colour value as the document stores it (bytes red, green, blue and an
// index byte: 0xFE an explicit RGB colour, 0 to 7 a colour of the slide's
// scheme), and the eight-colour scheme of a slide.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/reader/Object.h"

class PPTColor : public Object {
public:
  static constexpr uint8_t kExplicitRgb = 0xFE;

  PPTColor() = default;
  explicit PPTColor(uint32_t value) : value_(value) {}

  uint32_t GetValue() const { return value_; }
  uint8_t Red() const { return uint8_t(value_); }
  uint8_t Green() const { return uint8_t(value_ >> 8); }
  uint8_t Blue() const { return uint8_t(value_ >> 16); }
  uint8_t Index() const { return uint8_t(value_ >> 24); }
  // The high byte 8 of an OfficeArt colour: the low byte indexes the scheme.
  bool IsSchemeColor() const { return Index() == 8; }
  // The scheme index a colour value names: its index byte when that is
  // below 8, else its red byte.
  static uint8_t SchemeIndex(uint32_t value) {
    return uint8_t(value >> 24) < 8 ? uint8_t(value >> 24) : uint8_t(value);
  }
  // Blends the colour toward white: each of red, green and blue c becomes
  // 255 - trunc((255 - c) x factor + 0.5), and a result outside 0..255 (a
  // factor outside 0..1, or not a number) becomes 255. The flag byte
  // becomes 0.
  void Fade(double factor);
  // " (r,g,b)" for an explicit colour, else " (palette[i])" (the red byte
  // when the index is above 7).
  std::string ToString() const override;
  std::unique_ptr<Object> Clone() const override { return std::make_unique<PPTColor>(value_); }

private:
  uint32_t value_ = 0;
};

class ColorScheme : public Object {
public:
  // The eight values of a ColorSchemeAtom, in order.
  explicit ColorScheme(const std::array<uint32_t, 8>& values);
  const PPTColor& GetColor(size_t i) const { return *colors_.at(i); }

private:
  std::array<std::unique_ptr<PPTColor>, 8> colors_;
};
