/*
 * Checks the exported GetSWFSize, which reads a movie's stage rectangle from the file header and
 * gives width and height in pixels. MovieHead packs synthetic headers bit by bit for chosen field
 * widths, and Size writes the bytes to a file and returns the result code together with both
 * outputs. A result of 0 means success; -1 must leave the outputs alone.
 */
#include "tools/QvTools.h"
#include "tools/tests/ToolsTestSupport.h"

#include <cstdint>

namespace {

using namespace tools_test;

// "FWS", version, length, then the frame rectangle with the given field
// width, Xmin = Ymin = 0; the rest of the header is left out.
std::string MovieHead(unsigned nbits, std::uint32_t xMax, std::uint32_t yMax) {
  std::string bytes = std::string("FWS\x06", 4) + std::string(4, '\0');
  std::vector<bool> bits;
  auto put = [&bits](std::uint32_t value, unsigned count) {
    // Pushes the highest bit first, so 16 in 5 bits becomes 10000. A count of 0 pushes nothing, as
    // the test comes before the decrement.
    for (unsigned i = count; i-- > 0;) bits.push_back((value >> i) & 1u);
  };
  // The width field has 5 bits, so nbits may be at most 31. The rectangle's order is Xmin, Xmax,
  // Ymin, Ymax.
  put(nbits, 5);
  put(0, nbits);
  put(xMax, nbits);
  put(0, nbits);
  put(yMax, nbits);
  while (bits.size() % 8) bits.push_back(false);
  // The padding above made the bit count a multiple of 8, so bits[i + j] stays in range.
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned byte = 0;
    for (std::size_t j = 0; j < 8; ++j) byte = byte << 1 | unsigned(bits[i + j]);
    bytes += char(byte);
  }
  return bytes;
}

class SwfSizeTest : public ::testing::Test {
protected:
  void SetUp() override {
    size_ = module_.Find<GetSWFSizeFunction>("GetSWFSize");
    ASSERT_NE(size_, nullptr) << "QvTools.so or its export GetSWFSize is missing";
    movie_ = ScratchFolder() / "movie.swf";
  }

  // The result, width and height; the outputs start at -7 to show when they
  // are left alone.
  std::tuple<int, int, int> Size(const std::string& bytes) {
    WriteFile(movie_, bytes);
    int width = -7, height = -7;
    const int result = size_(movie_.c_str(), &width, &height, 0);
    return {result, width, height};
  }

  ToolsModule module_;
  GetSWFSizeFunction size_ = nullptr;
  fs::path movie_;
};

TEST_F(SwfSizeTest, RealMovieGivesItsStageInPixels) {
  EXPECT_EQ(Size(ReadFile(DataFile("blue-550x400.swf"))), std::make_tuple(0, 550, 400));
}

TEST_F(SwfSizeTest, TwipsAreCutToWholePixels) {
  // A pixel is 20 twips and the remainder is dropped: 11019 / 20 = 550.95 gives 550. In the 23-bit
  // row both values have the top bit of their field set and still count as positive: 0x400000 / 20
  // gives 209715.
  struct Case {
    unsigned nbits;
    std::uint32_t xMax, yMax;
    int width, height;
  } cases[] = {{16, 11019, 8001, 550, 400},
               {0, 0, 0, 0, 0},
               {31, 0x7FFFFFFF, 40, 107374182, 2},
               {23, 0x7FFFFF, 0x400000, 419430, 209715}};
  for (const Case& c : cases)
    EXPECT_EQ(Size(MovieHead(c.nbits, c.xMax, c.yMax)), std::make_tuple(0, c.width, c.height))
        << "field width " << c.nbits;
}

TEST_F(SwfSizeTest, TruncatedOrOtherFilesGiveMinusOneAndLeaveTheOutputs) {
  const std::string real = ReadFile(DataFile("blue-550x400.swf"));
  // The rectangle takes 5 + 4 * 31 = 129 bits, thus 17 bytes after the 8 leading ones. The last
  // byte carries a single bit of Ymax, so cutting it off is the smallest possible loss.
  const std::string wide = MovieHead(31, 1000, 1000);  // 25 bytes in all
  ASSERT_EQ(wide.size(), 25u);
  std::string compressed = real;
  compressed[0] = 'C';
  const std::pair<std::string, std::string> cases[] = {
      {"empty file", ""},
      {"signature only", "FWS"},
      {"header without rectangle", real.substr(0, 8)},
      {"rectangle cut short", real.substr(0, 15)},
      {"31-bit fields cut short", wide.substr(0, 24)},
      {"compressed movie", compressed},
      {"not a movie", "GIF89a" + std::string(30, '\0')},
  };
  for (const auto& [what, bytes] : cases) EXPECT_EQ(Size(bytes), std::make_tuple(-1, -7, -7)) << what;
  // The rectangle ends within the first 17 bytes, so a file cut there must still succeed.
  EXPECT_EQ(Size(real.substr(0, 17)), std::make_tuple(0, 550, 400));
}

TEST_F(SwfSizeTest, MissingFileGivesMinusOneReadOnlyFileIsRead) {
  int width = -7, height = -7;
  EXPECT_EQ(size_((movie_.string() + ".absent").c_str(), &width, &height, 0), -1);
  EXPECT_EQ(size_(movie_.c_str(), nullptr, &height, 0), -1);
  WriteFile(movie_, ReadFile(DataFile("blue-550x400.swf")));
  // Takes away write permission, so an export that opened the movie for writing as well could fail
  // here.
  fs::permissions(movie_, fs::perms::owner_read | fs::perms::group_read);
  const std::string path = movie_.string();
  const std::u16string widePath(path.begin(), path.end());
  EXPECT_EQ(size_(widePath.c_str(), &width, &height, 1), 0);
  EXPECT_EQ(width, 550);
  EXPECT_EQ(height, 400);
}

}  // namespace
