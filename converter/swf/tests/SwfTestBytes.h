// Byte helpers shared by the SWF writer tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "converter/swf/SwfStream.h"
#include "converter/swf/SwfTag.h"

namespace swftest {

using Bytes = std::vector<std::uint8_t>;

// "0A FF 00" -> bytes.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) out.push_back(static_cast<std::uint8_t>(std::stoul(tok, nullptr, 16)));
  return out;
}

inline std::string ToHex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", b[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// What a writer puts into a fresh stream, flushed to the byte.
inline std::string Written(const std::function<void(SwfStream&)>& write) {
  SwfStream s;
  write(s);
  s.FlushBits();
  return ToHex(s.ToBytes());
}

inline std::string TagHex(const SwfTag& tag) {
  return Written([&](SwfStream& s) { tag.Write(s); });
}

// The tag's body: what follows its 2- or 6-byte header.
inline std::string BodyHex(const SwfTag& tag) {
  SwfStream s;
  tag.Write(s);
  Bytes b = s.ToBytes();
  std::size_t header = (b[0] & 0x3F) == 0x3F ? 6 : 2;
  return ToHex(Bytes(b.begin() + static_cast<std::ptrdiff_t>(header), b.end()));
}

}  // namespace swftest
