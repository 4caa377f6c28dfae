/*
 * Runs the Blowfish code against fixed published answers first, then against its own inverse and
 * its error cases. Test data is written as upper-case hex, turned into bytes, encrypted or
 * decrypted in place, and turned back into hex for comparison, so the hex routines take part in
 * nearly every vector check. The chaining tests share one key, start block and clear text through
 * a fixture. The later tests cover the hex routines by themselves and the text functions, which
 * pad with blanks, encrypt and return hex.
 */
#include "shared/BlowfishCipher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Two digits make one byte, and the division drops an odd last digit. The digits must be upper
// case: HexPairToByte stops at a lower-case one, so "ff" would become 0 without an error.
Bytes FromHex(std::string_view hex) {
  Bytes bytes(hex.size() / 2);
  HexToBytes(hex, bytes.data(), bytes.size());
  return bytes;
}

// The digits come out in upper case, so the result can be compared with the literals as plain
// text.
std::string ToHex(const Bytes& bytes) {
  std::string hex;
  BytesToHexUpper(bytes.data(), hex, bytes.size());
  return hex;
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// The cipher's author's published ECB vectors (key bytes, clear, cipher).
const Vector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The author's variable key length vectors: keys of 1 to 24 bytes taken from
// the front of one key, one clear block.
const char kSetKeyKey[] = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
const char kSetKeyPlain[] = "FEDCBA9876543210";
// Entry n - 1 belongs to the key made of the first n bytes of kSetKeyKey: the first entry is for
// the single byte F0, the last for all 24 bytes.
const char* const kSetKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
    "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
    "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
    "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

TEST(BlowfishCipherTest, EcbVectorsEncryptAndDecrypt) {
  for (const Vector& v : kEcbVectors) {
    const Bytes key = FromHex(v.key);
    const BlowfishCipher cipher(key.data(), key.size());
    Bytes data = FromHex(v.plain);
    // Encrypt overwrites its input, so the Decrypt below starts from the ciphertext just checked
    // and must bring back the clear block.
    cipher.Encrypt(data.data(), data.size(), BlowfishCipher::kECB);
    EXPECT_EQ(ToHex(data), v.cipher) << "key " << v.key;
    cipher.Decrypt(data.data(), data.size(), BlowfishCipher::kECB);
    EXPECT_EQ(ToHex(data), v.plain) << "key " << v.key;
  }
}

TEST(BlowfishCipherTest, VariableKeyLengthVectors) {
  const Bytes fullKey = FromHex(kSetKeyKey);
  // n is both the key length and the one-based place in the table. It starts at 1 because an empty
  // key is rejected.
  for (std::size_t n = 1; n <= 24; ++n) {
    const BlowfishCipher cipher(fullKey.data(), n);
    Bytes data = FromHex(kSetKeyPlain);
    // No mode is given, so this also checks that the default encrypts a single block as the
    // vectors expect.
    cipher.Encrypt(data.data(), data.size());
    EXPECT_EQ(ToHex(data), kSetKeyCiphers[n - 1]) << "key length " << n;
  }
}

// The author's chaining vectors: the 29 bytes "7654321 Now is the time for "
// with its terminating zero, zero-filled to 32 for CBC; CFB is a stream, so
// its first 24 bytes are three whole blocks of the published 29.
class BlowfishChainTest : public ::testing::Test {
protected:
  const Bytes key_ = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
  // The start block is given as two 32-bit halves, the first half first.
  const BlowfishCipher::Block iv_{0xFEDCBA98, 0x76543210};
  const std::string plainHex_ = "37363534333231204E6F77206973207468652074696D6520666F722000000000";
};

TEST_F(BlowfishChainTest, CbcVector) {
  const BlowfishCipher cipher(key_.data(), key_.size(), iv_);
  Bytes data = FromHex(plainHex_);
  cipher.Encrypt(data.data(), data.size(), BlowfishCipher::kCBC);
  EXPECT_EQ(ToHex(data), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
  // The same cipher object decrypts after encrypting, so the first call must leave the start block
  // as it was; otherwise the first clear block would come back wrong.
  cipher.Decrypt(data.data(), data.size(), BlowfishCipher::kCBC);
  EXPECT_EQ(ToHex(data), plainHex_);
}

TEST_F(BlowfishChainTest, CfbVector) {
  const BlowfishCipher cipher(key_.data(), key_.size(), iv_);
  Bytes data = FromHex(plainHex_.substr(0, 48));
  cipher.Encrypt(data.data(), data.size(), BlowfishCipher::kCFB);
  EXPECT_EQ(ToHex(data), "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200");
  cipher.Decrypt(data.data(), data.size(), BlowfishCipher::kCFB);
  EXPECT_EQ(ToHex(data), plainHex_.substr(0, 48));
}

// If a call left its last cipher block behind as the next start, the second buffer would differ
// from the first in both modes.
TEST_F(BlowfishChainTest, EveryCallStartsFromTheSameChain) {
  const BlowfishCipher cipher(key_.data(), key_.size(), iv_);
  for (int mode : {BlowfishCipher::kCBC, BlowfishCipher::kCFB}) {
    Bytes first = FromHex(plainHex_), second = FromHex(plainHex_);
    cipher.Encrypt(first.data(), first.size(), mode);
    cipher.Encrypt(second.data(), second.size(), mode);
    EXPECT_EQ(first, second) << "mode " << mode;
  }
}

TEST(BlowfishCipherTest, RejectsEmptyKeyAndBadLengths) {
  try {
    BlowfishCipher cipher("");
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // cannot swallow it.
    FAIL() << "an empty key was accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Incorrect key length");
  }
  const BlowfishCipher cipher("key");
  for (std::size_t length : {0u, 7u, 9u, 15u}) {
    // The buffer is longer than the lengths tried, so even 15 stays within it.
    Bytes data(16, 0x41);
    try {
      cipher.Encrypt(data.data(), length);
      FAIL() << "length " << length << " was accepted";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Incorrect buffer length");
    }
    // Lengths 9 and 15 contain one whole block. The length must therefore be checked before the
    // first block is encrypted, or the caller would be left with a half-changed buffer.
    EXPECT_EQ(data, Bytes(16, 0x41)) << "buffer touched at length " << length;
    EXPECT_THROW(cipher.Decrypt(data.data(), length), std::invalid_argument);
  }
}

TEST(BlowfishCipherTest, KeyLongerThan56BytesCountsOnlyItsFirst56) {
  std::string longKey;
  // The letters repeat every 26, so character 56 is 'D' (55 % 26 = 3). A 55-byte key wraps round
  // to its first letter, 'A', at that place, which makes the last comparison below meaningful.
  for (int i = 0; i < 70; ++i) longKey += char('A' + i % 26);
  const Bytes plain = FromHex("0123456789ABCDEF");
  Bytes a = plain, b = plain, c = plain;
  BlowfishCipher(longKey).Encrypt(a.data(), 8);
  BlowfishCipher(longKey.substr(0, 56)).Encrypt(b.data(), 8);
  BlowfishCipher(longKey.substr(0, 55)).Encrypt(c.data(), 8);
  EXPECT_EQ(a, b);
  // Shows that byte 56 still counts; a limit set one too low would make a and c equal.
  EXPECT_NE(a, c);
}

TEST(BlowfishHexTest, PairStopsAtFirstNonUpperHexCharacter) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"00", 0}, {"7F", 0x7F}, {"FF", 0xFF}, {"A9", 0xA9}, {"1z", 1},
               {"z1", 0}, {"ff", 0},    {"1f", 1},    {"F", 0x0F},  {"", 0}};
  for (const Case& c : cases) {
    // The start value 0x55 is not among the expected results, so a 0 shows that the routine wrote
    // it and did not leave the byte alone.
    unsigned char out = 0x55;
    // A lone digit counts as the low half: "F" gives 0x0F, not 0xF0. "1z" keeps the 1 read before
    // the stop, while "z1" stops at once and gives 0.
    HexPairToByte(c.text, out);
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
}

TEST(BlowfishHexTest, BytesToHexUpperReplacesTheOutput) {
  const unsigned char bytes[] = {0x00, 0x0A, 0xF0, 0xFF};
  std::string out = "old text";
  BytesToHexUpper(bytes, out, 4);
  EXPECT_EQ(out, "000AF0FF");
  // A length of 0 must still clear the text left by the call before.
  BytesToHexUpper(bytes, out, 0);
  EXPECT_EQ(out, "");
}

TEST(BlowfishHexTest, HexToBytesReadsNoFurtherThanTheText) {
  unsigned char out[4] = {9, 9, 9, 9};
  // Starting from nines shows that the bytes beyond the text are set to 0 and not skipped.
  HexToBytes("0AB", out, 4);  // the second pair is one digit, then nothing
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0x0B);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
}

TEST(BlowfishTextTest, RoundTripsEveryLengthWithBlankPadding) {
  const std::string key = "0123456789ABCDEF0123";  // 20 characters, 20 key bytes
  std::string text;
  for (std::size_t n = 0; n <= 600; ++n) {
    const std::string hex = BlowfishEncipherToHex(text, key);
    // One to eight blanks are added, never none: 5 characters become 8, 8 become 16, and an empty
    // text becomes one block of blanks. Each byte then takes two hex digits.
    const std::size_t padded = n + (8 - n % 8);
    ASSERT_EQ(hex.size(), 2 * padded) << "length " << n;
    const std::string plain = BlowfishDecipherHex(hex, key);
    // Deciphering keeps the padding, so a caller gets the trailing blanks along with the text.
    ASSERT_EQ(plain, text + std::string(padded - n, ' ')) << "length " << n;
    // Appending at the end of the pass keeps the text n characters long at the top of the next.
    // The characters run from 0x21 to 0x7E, so none is a blank that could be taken for padding.
    text += char(0x21 + (n * 7) % 0x5E);
  }
}

TEST(BlowfishTextTest, KeyTextCharactersAreTheKeyBytes) {
  // A key text of hex digits is not decoded: "F0E1" is four key bytes.
  const std::string hex = BlowfishEncipherToHex("1234567", "F0E1");
  Bytes data = FromHex(hex);
  const Bytes key = {'F', '0', 'E', '1'};
  // Deciphers with the raw cipher and a key built by hand. Had the text function decoded "F0E1"
  // into two bytes, this would not give the clear text back.
  BlowfishCipher(key.data(), key.size()).Decrypt(data.data(), data.size());
  EXPECT_EQ(std::string(data.begin(), data.end()), "1234567 ");
}

TEST(BlowfishTextTest, DecipherRejectsWrongLengths) {
  const std::string hex = BlowfishEncipherToHex("abc", "key");
  // "abc" fills one block, 16 digits. The seventeenth makes no whole byte and is dropped by the
  // halving.
  EXPECT_EQ(BlowfishDecipherHex(hex + "7", "key"), "abc     ");  // odd digit ignored
  // These are 0, 1 and 7 bytes, none of them a whole number of blocks; an empty text is refused
  // too.
  for (std::size_t digits : {0u, 2u, 14u})
    EXPECT_THROW(BlowfishDecipherHex(hex.substr(0, digits), "key"), std::invalid_argument);
  // 20 digits are 10 bytes, one block and a remainder.
  EXPECT_THROW(BlowfishDecipherHex(hex + "1234", "key"), std::invalid_argument);
  EXPECT_THROW(BlowfishDecipherHex(hex, ""), std::invalid_argument);
}

}  // namespace
