/*
 * Checks the exported stripBack on metafiles assembled in memory from little record builders.
 * Strip writes the bytes to a source file and calls the export; the tests then compare the target,
 * byte for byte, with a second metafile built by the same helpers and holding the expected change.
 * The cases fix which record is altered, what passes through untouched, and that refused input
 * leaves the target as it was.
 */
#include "platform/base/ByteOrder.h"
#include "tools/QvTools.h"
#include "tools/tests/ToolsTestSupport.h"

#include <cstdint>

namespace {

using namespace tools_test;

constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kPatBlt = 0x061D;
constexpr std::uint16_t kDibBitBlt = 0x0940;
constexpr std::uint16_t kSetBkColor = 0x0201;

std::string U16(std::uint16_t v) {
  std::string s;
  platform::base::Put16(s, v);
  return s;
}
std::string U32(std::uint32_t v) {
  std::string s;
  platform::base::Put32(s, v);
  return s;
}

// The size field counts 16-bit words and includes its own header: two words of size and one of
// function code. Eight parameter bytes therefore give 3 + 8 / 2 = 7. The parameters must have an
// even length, as an odd byte would be lost in the division.
std::string Record(std::uint16_t function, const std::string& params) {
  return U32(std::uint32_t(3 + params.size() / 2)) + U16(function) + params;
}

// Lays out a polygon's parameters as the point count followed by x and y of each point, 16 bits
// apiece; two points take 2 + 2 * 4 = 10 bytes.
std::string Points(std::initializer_list<std::pair<int, int>> points) {
  std::string bytes = U16(std::uint16_t(points.size()));
  for (auto [x, y] : points) bytes += U16(std::uint16_t(x)) + U16(std::uint16_t(y));
  return bytes;
}

const std::string kEof = Record(0x0000, "");
const std::string kRasterCopy = U32(0x00CC0020);  // SRCCOPY
const std::string kRasterNothing = U32(0x00AA0029);

// A placeable metafile (22 + 18 header bytes) around the given records;
// without the placeable key the first 22 bytes are zero.
std::string Metafile(const std::string& records, bool placeable = true) {
  // Both forms are 22 bytes long (4 + 18 or 22 zeros), so the first record starts at byte 40
  // either way.
  std::string head = placeable ? U32(0x9AC6CDD7) + std::string(18, '\0') : std::string(22, '\0');
  const std::string all = records + kEof;
  // These fields add up to 2 + 2 + 2 + 4 + 2 + 4 + 2 = 18 bytes. The total size is in words and
  // takes in all 40 leading bytes.
  head +=
      U16(1) + U16(9) + U16(0x0300) + U32(std::uint32_t((40 + all.size()) / 2)) + U16(0) + U32(64) + U16(0);
  return head + all;
}

class StripBackTest : public ::testing::Test {
protected:
  void SetUp() override {
    strip_ = module_.Find<StripBackFunction>("stripBack");
    // A fatal failure in SetUp keeps the test body from running, so no test calls a null pointer.
    ASSERT_NE(strip_, nullptr) << "QvTools.so or its export stripBack is missing";
    scratch_ = ScratchFolder();
    source_ = scratch_ / "picture.wmf";
    target_ = scratch_ / "stripped.wmf";
  }

  // The last argument 0 marks the paths as 8-bit text. The target is not cleared between calls,
  // which lets a test see whether a failed call touched it.
  int Strip(const std::string& bytes) {
    WriteFile(source_, bytes);
    return strip_(source_.c_str(), target_.c_str(), 0);
  }

  // Owns the loaded library and must live as long as strip_, which points into it.
  ToolsModule module_;
  StripBackFunction strip_ = nullptr;
  fs::path scratch_, source_, target_;
};

TEST_F(StripBackTest, RealMetafileWithoutFillsIsCopiedUnchanged) {
  const std::string real = ReadFile(DataFile("shapes-polypolygon.wmf"));
  ASSERT_EQ(real.size(), 1738u);
  EXPECT_EQ(Strip(real), 1);
  EXPECT_EQ(ReadFile(target_), real);
}

TEST_F(StripBackTest, OnlyTheFirstFillIsChanged) {
  const std::string polygon = Points({{10, 20}, {300, 20}, {300, 200}, {10, 200}, {5, 5}});
  const std::string blt = kRasterCopy + std::string(16, '\x01');
  // A record that is no fill comes first, so the search has to step over it by its size to reach
  // the polygon.
  const std::string before = Record(kSetBkColor, U32(0xFFFFFF));
  const std::string source =
      Metafile(before + Record(kPolygon, polygon) + Record(kPolygon, polygon) + Record(kDibBitBlt, blt));
  ASSERT_EQ(Strip(source), 1);
  // The first four points collapse onto the first one, leaving a shape without area; the fifth,
  // {5, 5}, keeps its value.
  const std::string flat = Points({{10, 20}, {10, 20}, {10, 20}, {10, 20}, {5, 5}});
  EXPECT_EQ(ReadFile(target_),
            Metafile(before + Record(kPolygon, flat) + Record(kPolygon, polygon) + Record(kDibBitBlt, blt)));
}

TEST_F(StripBackTest, FirstBlockTransferLeavesTheDestinationAlone) {
  for (std::uint16_t function : {kPatBlt, kDibBitBlt}) {
    const std::string params = kRasterCopy + U16(100) + U16(200) + U16(0) + U16(0);
    const std::string polygon = Points({{1, 2}, {3, 4}});
    ASSERT_EQ(Strip(Metafile(Record(function, params) + Record(kPolygon, polygon))), 1);
    // The raster operation is the first four parameter bytes; the coordinates behind it must
    // survive.
    const std::string changed = kRasterNothing + params.substr(4);
    EXPECT_EQ(ReadFile(target_), Metafile(Record(function, changed) + Record(kPolygon, polygon)))
        << "function " << std::hex << function;
  }
}

TEST_F(StripBackTest, ShortPolygonChangesOnlyThePointsItHolds) {
  // With two points there are fewer than the four that are normally flattened, so the change must
  // stop at the record's own count.
  const std::string source = Metafile(Record(kPolygon, Points({{7, 8}, {9, 10}})));
  ASSERT_EQ(Strip(source), 1);
  EXPECT_EQ(ReadFile(target_), Metafile(Record(kPolygon, Points({{7, 8}, {7, 8}}))));
}

TEST_F(StripBackTest, MetafileWithoutPlaceableHeaderIsReadFromByte40) {
  const std::string source = Metafile(Record(kPatBlt, kRasterCopy + U32(0)), false);
  ASSERT_EQ(Strip(source), 1);
  EXPECT_EQ(ReadFile(target_), Metafile(Record(kPatBlt, kRasterNothing + U32(0)), false));
}

TEST_F(StripBackTest, BytesAfterTheEndRecordAreKept) {
  // Three odd bytes behind the end record; the records hold nothing to change, so the whole source
  // is expected back.
  const std::string source = Metafile(Record(kSetBkColor, U32(0))) + "\x01\x02\x03";
  ASSERT_EQ(Strip(source), 1);
  EXPECT_EQ(ReadFile(target_), source);
}

TEST_F(StripBackTest, TruncatedOrDamagedMetafilesWriteNothing) {
  const std::string real = ReadFile(DataFile("shapes-polypolygon.wmf"));
  std::vector<std::pair<std::string, std::string>> cases;
  // The cuts fall at boundaries: 39 is one byte short of the headers, 43 leaves three of the four
  // bytes of the first record's size, and 1737 lacks just the last byte of the file.
  for (std::size_t length : {0u, 10u, 39u, 43u, 600u, 1737u})
    cases.push_back({"real file cut to " + std::to_string(length), real.substr(0, length)});
  // A record needs at least 3 words for its header, and a size of 0 would never advance. The two
  // large sizes overflow when doubled to bytes in 32 bits: 0x7FFFFFFF as a signed value,
  // 0xFFFFFFFF even as an unsigned one.
  for (std::uint32_t words : {0u, 1u, 2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string bad = Metafile(Record(kSetBkColor, U32(0)));
    bad.replace(40, 4, U32(words));
    cases.push_back({"record of " + std::to_string(words) + " words", bad});
  }
  for (const auto& [what, bytes] : cases) {
    // Gives the target known content, so a failed call that truncates or replaces it is noticed.
    WriteFile(target_, "older picture");
    EXPECT_EQ(Strip(bytes), 0) << what;
    EXPECT_EQ(ReadFile(target_), "older picture") << what;
  }
  // The two entries are the source and the target; a leftover temporary file would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_), {}), 2) << "work files left behind";
}

TEST_F(StripBackTest, UnopenableFilesGiveZero) {
  // A valid metafile with just the end record, so the zeros below come from the paths and not from
  // the content.
  WriteFile(source_, Metafile(""));
  EXPECT_EQ(strip_((scratch_ / "absent.wmf").c_str(), target_.c_str(), 0), 0);
  EXPECT_EQ(strip_(source_.c_str(), (scratch_ / "no folder" / "x.wmf").c_str(), 0), 0);
  EXPECT_EQ(strip_(scratch_.c_str(), target_.c_str(), 0), 0);  // a folder
  EXPECT_EQ(strip_(nullptr, target_.c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(StripBackTest, SourceMayBeItsOwnTargetAndPathsMayBeWide) {
  const std::string source = Metafile(Record(kPatBlt, kRasterCopy + U32(0)));
  WriteFile(source_, source);
  const std::string s = source_.string();
  const std::u16string wide(s.begin(), s.end());
  // With one path for both, the source must be read before it is overwritten. The flag 1 says that
  // the paths are 16-bit text.
  ASSERT_EQ(strip_(wide.c_str(), wide.c_str(), 1), 1);
  EXPECT_EQ(ReadFile(source_), Metafile(Record(kPatBlt, kRasterNothing + U32(0))));
}

}  // namespace
