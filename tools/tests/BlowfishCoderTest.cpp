/*
 * Calls the BlowfishCoder export through the loaded library and checks round trips, padding,
 * trimming, size limits and refusals. Most tests go through Run, which shows both the code and
 * what became of the buffer. Where an independent expectation or a text with a zero byte is
 * needed, the shared BlowfishEncipherToHex is called directly.
 */
#include "platform/base/AsciiCase.h"
#include "shared/BlowfishCipher.h"
#include "tools/QvTools.h"
#include "tools/tests/ToolsTestSupport.h"

#include <cstring>
#include <string>

namespace {

using tools_test::ToolsModule;

class BlowfishCoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    coder_ = module_.Find<BlowfishCoderFunction>("BlowfishCoder");
    // ASSERT stops the test here, before a null pointer could be called.
    ASSERT_NE(coder_, nullptr) << "QvTools.so or its export BlowfishCoder is missing";
  }

  // Runs the export with a large output buffer; the result is the code and
  // the output text.
  std::pair<int, std::string> Run(const std::string& text, const std::string& key, int mode,
                                  std::size_t outputSize = 4096) {
    // The filler shows whether the export wrote anything: an untouched buffer reads back as
    // outputSize times '#', ended by the zero placed just past the room the export is told of.
    std::string output(outputSize + 1, '#');
    output[outputSize] = '\0';
    const int code = coder_(text.c_str(), output.data(), outputSize, key.c_str(), mode);
    return {code, output.c_str()};
  }

  ToolsModule module_;
  BlowfishCoderFunction coder_ = nullptr;
  const std::string key_ = "5A3F00C1D2E4B6A79810";
};

TEST_F(BlowfishCoderTest, EmptyTextIsOneBlockOfBlanks) {
  const auto [code, hex] = Run("", key_, 0);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(hex, BlowfishEncipherToHex("", key_));
  ASSERT_EQ(hex.size(), 16u);
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(Run(hex, key_, 1), std::make_pair(0, std::string()));
}

TEST_F(BlowfishCoderTest, RoundTripsEveryLengthTo600) {
  std::string text;
  for (std::size_t n = 0; n <= 600; ++n) {
    const auto [code, hex] = Run(text, key_, 0);
    ASSERT_EQ(code, 0) << "length " << n;
    // Padding is always added, so a full block gains another: 7 characters give 16 digits, 8 give
    // 32.
    ASSERT_EQ(hex.size(), 2 * (n + 8 - n % 8)) << "length " << n;
    ASSERT_EQ(Run(hex, key_, 1), std::make_pair(0, text)) << "length " << n;
    // The characters run from '!' to 'z' and are never white space, which deciphering would strip
    // from the end.
    text += char('!' + (n * 13) % 90);
  }
}

TEST_F(BlowfishCoderTest, TrailingWhiteSpaceIsLostLeadingBlanksKept) {
  using namespace std::string_view_literals;
  // A string_view carries its length, so the zero bytes inside the cases survive; back is what
  // remains after trimming and then cutting at the zero.
  struct Case {
    std::string_view plain;
    const char* back;
  } cases[] = {{"  secret \r\n\t"sv, "  secret"},
               {"pass\v\f"sv, "pass"},
               {"   "sv, ""},
               {"a b"sv, "a b"},
               {"ab \0cd  "sv, "ab "},
               {"\0x"sv, ""}};
  for (const Case& c : cases) {
    // The text may hold a zero byte: encipher through the shared helper.
    const std::string hex = BlowfishEncipherToHex(c.plain, key_);
    EXPECT_EQ(Run(hex, key_, 1), std::make_pair(0, std::string(c.back))) << c.back;
  }
}

TEST_F(BlowfishCoderTest, OnlyTheLow16BitsOfTheModeCount) {
  // Masked to 16 bits, 0x10000 becomes 0, -1 becomes 0xFFFF and 0x20001 becomes 1.
  const std::string hex = Run("text", key_, 0).second;
  EXPECT_EQ(Run("text", key_, 0x10000).second, hex);  // enciphers
  EXPECT_EQ(Run(hex, key_, -1).second, "text");       // deciphers
  EXPECT_EQ(Run(hex, key_, 0x20001).second, "text");
}

TEST_F(BlowfishCoderTest, FailuresReturnOneAndLeaveTheOutput) {
  const std::string hex = Run("0123456789", key_, 0).second;  // 32 digits
  const std::string lower = platform::base::AsciiLower(hex);
  // Hex text must hold at least one block and only whole blocks of 16 digits, which 0, 2, 14 and
  // 20 digits do not. The last two cases have an empty key and run as enciphering.
  const std::pair<std::string, std::string> cases[] = {
      {"", key_},    {"AB", key_}, {hex.substr(0, 14), key_}, {hex.substr(0, 20), key_},
      {"plain", ""}, {hex, ""}};
  for (const auto& [text, key] : cases) {
    char output[64] = "untouched";
    EXPECT_EQ(coder_(text.c_str(), output, sizeof output, key.c_str(), key == "" ? 0 : 1), 1)
        << "text \"" << text << "\" key \"" << key << '"';
    EXPECT_STREQ(output, "untouched");
  }
  // Lower-case letters are no hex digits: the text deciphers to other bytes.
  const auto [code, back] = Run(lower, key_, 1);
  EXPECT_EQ(code, 0);
  EXPECT_NE(back, "0123456789");
}

TEST_F(BlowfishCoderTest, ResultThatDoesNotFitTheOutputIsRefused) {
  const std::string hex = Run("12345678", key_, 0).second;  // 32 digits
  ASSERT_EQ(hex.size(), 32u);
  EXPECT_EQ(Run("12345678", key_, 0, 33), std::make_pair(0, hex));  // exact fit
  EXPECT_EQ(Run("12345678", key_, 0, 32), std::make_pair(1, std::string(32, '#')));
  // The limit applies to the trimmed text: the two blocks decipher to 16 bytes, but 8 characters
  // and the zero fit into 9.
  EXPECT_EQ(Run(hex, key_, 1, 9), std::make_pair(0, std::string("12345678")));
  EXPECT_EQ(Run(hex, key_, 1, 8), std::make_pair(1, std::string(8, '#')));
  EXPECT_EQ(coder_(hex.c_str(), nullptr, 100, key_.c_str(), 1), 1);
}

TEST_F(BlowfishCoderTest, KeyBeyond56CharactersIsIgnored) {
  std::string key56;
  for (int i = 0; i < 56; ++i) key56 += char('a' + i % 26);
  EXPECT_EQ(Run("text", key56 + "extra", 0).second, Run("text", key56, 0).second);
  // The 56th character still counts, which places the limit at exactly 56.
  EXPECT_NE(Run("text", key56.substr(0, 55), 0).second, Run("text", key56, 0).second);
}

}  // namespace
