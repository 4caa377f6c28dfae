/*
 * Checks the bytes and options an upload is made of, without a dialog or a server. The fixture
 * fills one UploadSession with fixed values, and the tests hand it to the body builders and
 * compare the result with literal text. Base64, part counts, random ids, file sizes and HTTP
 * settings are checked through direct calls. The random source, the environment and the settings
 * folder are state outside the session, so a test that changes the source or the environment has
 * to put it back.
 */
#include "upload/UploadBodies.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/process/Process.h"
#include "upload/HttpSettings.h"
#include "upload/UploadSeams.h"
#include "upload/UploadSession.h"
#include "upload/tests/UploadTestSupport.h"

namespace {

using namespace upload_test;

// The boundary as the server knows it: 27 hyphens and the digits.
const std::string B = "---------------------------0123456789012";

class UploadBodiesTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = fs::path(FW_TEST_BINARY_DIR) / info->test_suite_name() / info->name();
    // Cleared before the test and not after it, so the files of the last run stay on disk to be
    // looked at.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    s_.SetRandomId("12345678901234567890");
    s_.version = "2000.2.1.20070411";
    s_.userName = "ann";
    s_.password = "6F3A";
    s_.caption = "Course \xE9t\xE9";  // 8-bit text goes as it is
    s_.description = "";
    s_.soundQuality = 3;
    s_.flashVersion = 5;
    s_.priority = 1;
  }
  // The random source outlives the test, and a test's own source may refer to locals that are gone
  // by now, so no later test may draw from it.
  void TearDown() override { SetRandomSourceForTesting(nullptr); }
  fs::path scratch_;
  UploadSession s_;
};

TEST_F(UploadBodiesTest, StartRequestCarriesItsFieldsInOrderWithTheFileSize) {
  s_.localPath = (scratch_ / "course.zip").string();
  WriteFile(s_.localPath, std::string(1234, 'z'));
  // Each delimiter line is two hyphens plus B, and the closing one has two more at its end. The
  // Content-type header names B without them.
  const std::string expected =
      "--" + B + "\r\nContent-Disposition: form-data; name=\"randomID\"\r\n\r\n" +
      "12345678901234567890\r\n" + "--" + B + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n" +
      "2000.2.1.20070411\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"username\"\r\n\r\nann\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n6F3A\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"fileSize\"\r\n\r\n1234\r\n" + "--" + B + "--\r\n";
  EXPECT_EQ(BuildStartRequestBody(s_), expected);
  // The size is measured when the body is built, so the same session now reports 0.
  fs::remove(s_.localPath);
  EXPECT_NE(BuildStartRequestBody(s_).find("name=\"fileSize\"\r\n\r\n0\r\n"), std::string::npos);
}

TEST_F(UploadBodiesTest, PartsCarryTheDataFieldOnOneHeaderLine) {
  const std::string data = "QUJD\nREVG";
  const std::string part = "--" + B + "\r\nContent-Disposition: form-data; name=\"randomID\"\r\n\r\n" +
                           "12345678901234567890\r\n" + "--" + B +
                           "\r\nContent-Disposition: form-data; name=\"partID\"\r\n\r\n2\r\n" + "--" + B +
                           "\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"2\"" +
                           "Content-Type: application/vnd.ms-powerpoint\r\n\r\nQUJD\nREVG\r\n" + "--" + B +
                           "--\r\n";
  EXPECT_EQ(BuildPartBody(s_, 2, data), part);

  // The last part puts LAST where other parts have their number, in partID and in the file name,
  // and adds the remaining fields after the data. The empty description is still sent, as a field
  // with no text.
  const std::string last =
      "--" + B + "\r\nContent-Disposition: form-data; name=\"randomID\"\r\n\r\n12345678901234567890\r\n" +
      "--" + B + "\r\nContent-Disposition: form-data; name=\"partID\"\r\n\r\nLAST\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"LAST\"" +
      "Content-Type: application/vnd.ms-powerpoint\r\n\r\nQUJD\nREVG\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\nCourse \xE9t\xE9\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"username\"\r\n\r\nann\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\n6F3A\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"soundQuality\"\r\n\r\n3\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"flashVersion\"\r\n\r\n5\r\n" + "--" + B +
      "\r\nContent-Disposition: form-data; name=\"priority\"\r\n\r\n1\r\n" + "--" + B + "--\r\n";
  EXPECT_EQ(BuildLastPartBody(s_, data), last);
  EXPECT_EQ(kUploadContentType, "Content-type: multipart/form-data; boundary=" + B);
}

TEST_F(UploadBodiesTest, Base64HasALineFeedAfterEvery76Characters) {
  const std::string a76(76, 'A');
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string(57, '\0'), a76 + "\n"},  // a full last line ends with its line feed
      {std::string(58, '\0'), a76 + "\nAA=="},
      {std::string(114, '\0'), a76 + "\n" + a76 + "\n"},
  };
  // 57 bytes make 76 characters, a full line. With 58 zero bytes the first 57 give the line and
  // its feed; the one left over gives "AA==" and, being a short line, no feed. The bytes FB FF BF
  // split into the values 62, 63, 62, 63, which are "+/+/".
  for (const Case& c : cases) {
    EXPECT_EQ(Base64EncodeBytes(c.bytes), c.text) << c.bytes.size();
    const fs::path file = scratch_ / "f.bin";
    WriteFile(file, c.bytes);
    EXPECT_EQ(Base64EncodeFile(file.string()), c.text) << c.bytes.size();
  }
  EXPECT_EQ(Base64EncodeFile((scratch_ / "missing").string()), "");
  EXPECT_EQ(Base64EncodeFile(scratch_.string()), "");  // a folder
}

TEST_F(UploadBodiesTest, ALargeFileDecodesBackWithBase64) {
  // Larger than the encoder's read chunk, and no multiple of a line.
  const std::string bytes = RandomBytes(500009, 7);
  const fs::path file = scratch_ / "big.bin";
  WriteFile(file, bytes);
  const std::string text = Base64EncodeFile(file.string());
  // 500009 bytes are 8772 full lines of 57 and 5 bytes more. The lines take 8772 * 77 = 675444
  // characters with their feeds and the rest takes (5 + 2) / 3 * 4 = 8, so the text has 675452.
  ASSERT_EQ(text.size(), 500009 / 57 * 77 + (500009 % 57 + 2) / 3 * 4);
  size_t lineStart = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lineStart)) {
    ASSERT_EQ(lf - lineStart, 76u);
    lineStart = lf + 1;
  }
  WriteFile(scratch_ / "big.b64", text);
  const auto decoded = platform::process::Run({"base64", "-d", (scratch_ / "big.b64").string()},
                                              platform::process::Options(), 30000);
  ASSERT_TRUE(decoded.Succeeded());
  // Compared inside EXPECT_TRUE so that a failure does not print half a megabyte of binary.
  EXPECT_TRUE(decoded.output == bytes);
}

TEST_F(UploadBodiesTest, PartsAreSlicesOf403200Characters) {
  // The count rounds up: 403200 characters are one part, one more makes two. 403200 is 5236 lines
  // of 77 and 28 characters, so a cut can fall inside a line and the parts have to be joined in
  // order before decoding.
  const std::pair<size_t, size_t> cases[] = {{1, 1},      {403200, 1},  {403201, 2}, {806400, 2},
                                             {806401, 3}, {1209600, 3}, {1209601, 4}};
  for (const auto& [chars, parts] : cases) EXPECT_EQ(UploadPartCount(chars), parts) << chars;
}

TEST_F(UploadBodiesTest, RandomIdDigitsComeFromTheRandomSourceWithoutBias) {
  // Bytes of 250 and above would favour the digits 0 to 5: they are skipped.
  std::deque<uint8_t> stream = {255, 250, 9, 10, 249, 251, 123, 0};
  SetRandomSourceForTesting([&stream](uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      bytes[i] = stream.empty() ? 1 : stream.front();
      if (!stream.empty()) stream.pop_front();
    }
  });
  EXPECT_EQ(NewRandomID(), "90930111111111111111");
  // The old id stays as the prefix and 20 new digits follow it.
  s_.ExtendRandomId();
  EXPECT_EQ(s_.RandomId(), "12345678901234567890" + std::string(20, '1'));

  SetRandomSourceForTesting(nullptr);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string id = NewRandomID();
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST_F(UploadBodiesTest, AFieldHoldingTheBoundaryIsFound) {
  EXPECT_EQ(FieldHoldingBoundary(s_), std::nullopt);
  s_.description = "Chapter one\r\n" + B.substr(1) + "\r\n--";  // one hyphen short: harmless
  EXPECT_EQ(FieldHoldingBoundary(s_), std::nullopt);
  s_.caption = "x\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"priority\"\r\n\r\n9";
  EXPECT_EQ(FieldHoldingBoundary(s_), "caption");
  // The caption still holds the boundary, so this also shows that the password is looked at before
  // it and that one name is returned.
  s_.password = B;
  EXPECT_EQ(FieldHoldingBoundary(s_), "password");
}

TEST_F(UploadBodiesTest, MeasureFileSizeOfFilesOnly) {
  const fs::path file = scratch_ / "a.zip";
  WriteFile(file, std::string(70000, 'a'));
  EXPECT_EQ(MeasureFileSize(file.string()), 70000);
  // No error is reported: a missing file and a folder both measure 0.
  EXPECT_EQ(MeasureFileSize((scratch_ / "none.zip").string()), 0);
  EXPECT_EQ(MeasureFileSize(scratch_.string()), 0);
}

TEST_F(UploadBodiesTest, TimeOutsAndCaFileComeFromTheSettings) {
  // Points the settings at a fresh folder, so the first call shows the built-in values.
  setenv("FENWRIGHT_HOME", (scratch_ / "settings").c_str(), 1);
  platform::http::Options o;
  ApplyHttpSettings(&o);
  EXPECT_EQ(o.connectTimeoutMs, 30000);
  EXPECT_EQ(o.stallTimeoutMs, 60000);
  EXPECT_EQ(o.caFile, "");
  // The settings hold seconds and the options milliseconds: 5 becomes 5000.
  WriteAddInSetting(u"HttpConnectTimeout", u"5");
  WriteAddInSetting(u"HttpStallTimeout", u"12");
  WriteAddInSetting(u"HttpCaFile", u"/etc/fenwright/ca.pem");
  ApplyHttpSettings(&o);
  EXPECT_EQ(o.connectTimeoutMs, 5000);
  EXPECT_EQ(o.stallTimeoutMs, 12000);
  EXPECT_EQ(o.caFile, "/etc/fenwright/ca.pem");
  // Each refused value brings back the built-in 60000; the 12000 from the call before must not
  // survive. "5s" is refused although it begins with a number.
  for (const char16_t* bad : {u"0", u"-4", u"9999", u"ten", u"5s", u""}) {
    WriteAddInSetting(u"HttpStallTimeout", bad);
    ApplyHttpSettings(&o);
    EXPECT_EQ(o.stallTimeoutMs, 60000);
  }
  unsetenv("FENWRIGHT_HOME");

  using platform::http::ProxyMode;
  const std::tuple<const char*, bool, ProxyMode> proxies[] = {{"", true, ProxyMode::kDirect},
                                                              {"BYPASS", true, ProxyMode::kDirect},
                                                              {"AUTO", true, ProxyMode::kEnvironment},
                                                              {"proxy.example:3128", true, ProxyMode::kNamed},
                                                              {"bad proxy", false, ProxyMode::kDirect}};
  for (const auto& [text, ok, mode] : proxies) {
    platform::http::Options p;
    p.proxyMode = ProxyMode::kDirect;
    EXPECT_EQ(UploadProxyOptions(text, &p), ok) << text;
    EXPECT_EQ(p.proxyMode, mode) << text;
  }
}

}  // namespace
