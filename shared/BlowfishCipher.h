// The Blowfish block cipher and the hex text that carries cipher text.
//
// Used for the converter's parameter string (the publishing library writes
// it, the converter reads it) and for the server password in the add-in's
// settings (QvTools' export BlowfishCoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One block as two 32-bit halves; bytes 0-3 are the left half, big-endian.
struct BlowfishBlock {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
};

class BlowfishCipher {
public:
  enum Mode { kECB = 0, kCBC = 1, kCFB = 2 };
  static constexpr int kRounds = 16;
  static constexpr std::size_t kBlockSize = 8;
  static constexpr std::size_t kMaxKeyLength = 56;

  using Block = BlowfishBlock;

  // Throws std::invalid_argument("Incorrect key length") for an empty key.
  // Only the first 56 key bytes count.
  BlowfishCipher(const unsigned char* key, std::size_t keyLength, Block chain = {});
  // The characters of the text are the key bytes.
  explicit BlowfishCipher(std::string_view keyText, Block chain = {});

  void EncryptBlock(Block& block) const;
  void DecryptBlock(Block& block) const;

  // In place. The length must be a non-zero multiple of 8, else
  // std::invalid_argument("Incorrect buffer length") and the buffer is
  // untouched. CBC and CFB start from the current chain block at every call.
  void Encrypt(unsigned char* buffer, std::size_t length, int mode = kECB) const;
  void Decrypt(unsigned char* buffer, std::size_t length, int mode = kECB) const;

private:
  std::uint32_t F(std::uint32_t x) const;
  static void CheckLength(std::size_t length);

  static const std::uint32_t kInitialP[kRounds + 2];
  static const std::uint32_t kInitialS[4][256];

  std::uint32_t p_[kRounds + 2];
  std::uint32_t s_[4][256];
  Block chain_;  // calls start from it; no call advances it
};

// Value of the first two characters; reading stops at the first character
// that is not "0"-"9" or "A"-"F" (lower case is not hex here) or at the end
// of the text, keeping the value read so far.
void HexPairToByte(std::string_view text, unsigned char& out);

// Sets out to two upper-case hex characters per byte.
void BytesToHexUpper(const unsigned char* bytes, std::string& out, std::size_t count);

// Byte i is HexPairToByte of characters 2i and 2i + 1 (missing characters
// read as the end of the text), for count bytes.
void HexToBytes(std::string_view text, unsigned char* out, std::size_t count);

// The text padded with 8 - (n mod 8) blanks, enciphered in ECB mode under
// the key text, as upper-case hex. Throws std::invalid_argument for an
// empty key.
std::string BlowfishEncipherToHex(std::string_view text, std::string_view keyText);

// The bytes of the hex text (a trailing odd digit ignored) deciphered in ECB
// mode; the padding is left in place. Throws std::invalid_argument for an
// empty key or when the byte count is not a non-zero multiple of 8.
std::string BlowfishDecipherHex(std::string_view hexText, std::string_view keyText);
