/*
 * Expands a key into Blowfish's subkey tables once, in the constructor, then uses them unchanged
 * to encipher or decipher buffers in place, block by block. The text functions at the end build on
 * that: text is padded, enciphered and written as hex, or hex is read back into bytes and
 * deciphered. Encrypt and Decrypt work on a local copy of the chain block, so one object can serve
 * many calls and none of them depends on an earlier one.
 */
#include "shared/BlowfishCipher.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/base/ByteOrder.h"

using platform::base::Be32;
using platform::base::SetBe32;

namespace {

BlowfishCipher::Block LoadBlock(const unsigned char* p) { return {Be32(p), Be32(p + 4)}; }

void StoreBlock(const BlowfishCipher::Block& b, unsigned char* p) {
  SetBe32(p, b.left);
  SetBe32(p + 4, b.right);
}

BlowfishCipher::Block Xor(BlowfishCipher::Block a, BlowfishCipher::Block b) {
  return {a.left ^ b.left, a.right ^ b.right};
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

BlowfishCipher::BlowfishCipher(const unsigned char* key, std::size_t keyLength, Block chain) : chain_(chain) {
  if (keyLength == 0 || key == nullptr) throw std::invalid_argument("Incorrect key length");
  keyLength = std::min(keyLength, kMaxKeyLength);
  std::memcpy(p_, kInitialP, sizeof p_);
  std::memcpy(s_, kInitialS, sizeof s_);
  // The key bytes are reused in a cycle until all 18 words of p_ are mixed: a three-byte key ABC
  // gives the words ABCA, BCAB, CABC and so on.
  std::size_t k = 0;
  for (std::uint32_t& word : p_) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits = (bits << 8) | key[k];
      k = (k + 1) % keyLength;
    }
    word ^= bits;
  }
  // One block, zero at first, is enciphered over and over, and each result replaces the next two
  // table entries. Later passes therefore use entries already replaced, so p_ must be filled
  // before s_ and both in ascending order; another order gives a different cipher.
  Block block;
  for (int i = 0; i < kRounds + 2; i += 2) {
    EncryptBlock(block);
    p_[i] = block.left;
    p_[i + 1] = block.right;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      EncryptBlock(block);
      box[i] = block.left;
      box[i + 1] = block.right;
    }
  }
}

BlowfishCipher::BlowfishCipher(std::string_view keyText, Block chain)
    : BlowfishCipher(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), chain) {}

// Each byte of x, highest first, selects from its own table. The additions wrap modulo 2^32, which
// the unsigned type guarantees.
std::uint32_t BlowfishCipher::F(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void BlowfishCipher::EncryptBlock(Block& block) const {
  std::uint32_t l = block.left, r = block.right;
  for (int i = 0; i < kRounds; ++i) {
    l ^= p_[i];
    r ^= F(l);
    std::swap(l, r);
  }
  // Undoes the swap of the last round, which the final two subkeys must not see.
  std::swap(l, r);
  r ^= p_[kRounds];
  l ^= p_[kRounds + 1];
  block = {l, r};
}

void BlowfishCipher::DecryptBlock(Block& block) const {
  std::uint32_t l = block.left, r = block.right;
  // The same rounds as EncryptBlock with the subkeys taken from 17 down to 0. F is run forwards
  // here too, since the XOR cancels it.
  for (int i = kRounds + 1; i > 1; --i) {
    l ^= p_[i];
    r ^= F(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= p_[1];
  l ^= p_[0];
  block = {l, r};
}

void BlowfishCipher::CheckLength(std::size_t length) {
  if (length == 0 || length % kBlockSize != 0) throw std::invalid_argument("Incorrect buffer length");
}

void BlowfishCipher::Encrypt(unsigned char* buffer, std::size_t length, int mode) const {
  CheckLength(length);
  Block chain = chain_;
  for (unsigned char* p = buffer; p < buffer + length; p += kBlockSize) {
    Block block = LoadBlock(p);
    if (mode == kCBC) {
      block = Xor(block, chain);
      EncryptBlock(block);
      chain = block;
    } else if (mode == kCFB) {
      // CFB enciphers the chain, not the data, and XORs the result into the text.
      EncryptBlock(chain);
      block = Xor(block, chain);
      chain = block;
    } else {
      // Any mode value other than kCBC and kCFB lands here and is treated as ECB.
      EncryptBlock(block);
    }
    StoreBlock(block, p);
  }
}

void BlowfishCipher::Decrypt(unsigned char* buffer, std::size_t length, int mode) const {
  CheckLength(length);
  Block chain = chain_;
  for (unsigned char* p = buffer; p < buffer + length; p += kBlockSize) {
    Block block = LoadBlock(p);
    // Kept because the next block chains on the cipher text, while block is about to become plain
    // text.
    const Block cipherBlock = block;
    if (mode == kCBC) {
      DecryptBlock(block);
      block = Xor(block, chain);
      chain = cipherBlock;
    } else if (mode == kCFB) {
      // EncryptBlock is right for deciphering as well: both directions must produce the same mask
      // to XOR with.
      EncryptBlock(chain);
      block = Xor(block, chain);
      chain = cipherBlock;
    } else {
      DecryptBlock(block);
    }
    StoreBlock(block, p);
  }
}

void HexPairToByte(std::string_view text, unsigned char& out) {
  unsigned value = 0;
  // "4G" gives 4, while "G4" and an empty text give 0.
  for (std::size_t i = 0; i < 2 && i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) break;
    value = value * 16 + unsigned(digit);
  }
  out = static_cast<unsigned char>(value);
}

void BytesToHexUpper(const unsigned char* bytes, std::string& out, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  out.clear();
  out.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
}

void HexToBytes(std::string_view text, unsigned char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 2 * i;
    // The test keeps substr from throwing when the text ends before this pair; the byte then
    // becomes 0.
    HexPairToByte(at < text.size() ? text.substr(at, 2) : std::string_view(), out[i]);
  }
}

std::string BlowfishEncipherToHex(std::string_view text, std::string_view keyText) {
  const BlowfishCipher cipher(keyText);
  // At least one blank is added: 5 characters become 8, 8 become 16, and an empty text becomes one
  // block of blanks.
  const std::size_t padded = text.size() + (8 - text.size() % 8);
  std::vector<unsigned char> work(padded, ' ');
  std::copy(text.begin(), text.end(), work.begin());
  cipher.Encrypt(work.data(), work.size(), BlowfishCipher::kECB);
  std::string hex;
  BytesToHexUpper(work.data(), hex, work.size());
  return hex;
}

std::string BlowfishDecipherHex(std::string_view hexText, std::string_view keyText) {
  const BlowfishCipher cipher(keyText);
  const std::size_t n = hexText.size() / 2;
  std::vector<unsigned char> work(n);
  HexToBytes(hexText, work.data(), n);
  cipher.Decrypt(work.data(), n, BlowfishCipher::kECB);
  return std::string(work.begin(), work.end());
}
