/*
 * Checks how a slide's timeline is written to disk as SWF movies, working on the real files rather
 * than on objects in memory. A fixture holds a presentation and a slide; a test fills the slide's
 * timeline, publishes it into a scratch folder, then inspects the folder's file names or the bytes
 * of the movie. Byte checks go through the swfread helpers, which split the tag stream and read
 * bit-packed fields. The last case gives an export path that cannot hold files and expects the
 * error to surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "converter/base/WException.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/timeline/InstanceInfo.h"
#include "converter/timeline/SlideAnimation.h"
#include "converter/timeline/SlideTimeline.h"
#include "converter/timeline/TimelineFrame.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;

namespace {

namespace fs = std::filesystem;
using swfread::Bytes;

constexpr int kShowFrame = 1, kSetBackgroundColor = 9, kPlaceObject2 = 26, kDefineSprite = 39;

// Empties the folder as well as creating it, since the tests compare full directory listings and a
// file left by an earlier run or table row would show up in them.
std::string Scratch(const std::string& name) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

Bytes ReadAll(const std::string& path) {
  // Stream buffer iterators keep every byte, including those that look like whitespace. A file
  // that cannot be opened gives an empty result, which the caller's size check catches.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The name of a PlaceObject2 without a colour transform.
std::string PlacedName(const Bytes& body) {
  const uint8_t flags = body.at(0);
  // The flags byte and the two-byte depth come first, so optional fields start at offset 3: a
  // two-byte character id, then a bit-packed matrix that ends on a byte boundary.
  size_t pos = 3;
  if (flags & 0x02) pos += 2;
  if (flags & 0x04) {
    swfread::BitReader r(body, pos);
    swfread::ReadMatrix(r);
    r.Align();
    pos = r.Pos();
  }
  // A colour transform (0x08) or ratio (0x10) would sit between the matrix and the name and is not
  // skipped here, so such a tag yields an empty string, as does one without a name (0x20).
  if (!(flags & 0x20) || (flags & 0x18)) return "";
  return std::string(reinterpret_cast<const char*>(body.data() + pos));
}

struct Published {
  Published() {
    SlidePersistRef ref;
    // This id appears in the expected file names, padded to eight digits: 00000257.
    ref.slideId = 257;
    slide = std::make_unique<NormalSlide>(ref, 0, nullptr);
  }
  void Parts(size_t parts, size_t frames) {
    for (size_t i = 0; i < parts; ++i) {
      slide->timeline.push_back(MakeExportOwned(std::make_unique<TimelinePart>()));
      for (size_t f = 0; f < frames; ++f)
        slide->timeline.back()->frames.push_back(std::make_unique<TimelineFrame>());
    }
  }
  std::vector<std::string> Publish(const std::string& folder) {
    p.SetExportFolder(fs::path(folder).u16string());
    PublishTimeline(*slide, p);
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  Presentation p;
  std::unique_ptr<NormalSlide> slide;
};

TEST(SlideMovies, OneFilePerPartNamedBySlideAndPart) {
  struct Row {
    size_t parts;
    std::vector<std::string> names;
  };
  // No parts write no file, and a single part gets no part suffix; with several, each carries a
  // three-digit index from 000.
  const Row rows[] = {
      {0, {}},
      {1, {"slide_00000257.swf"}},
      {3, {"slide_00000257_000.swf", "slide_00000257_001.swf", "slide_00000257_002.swf"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parts);
    Published m;
    m.Parts(row.parts, 1);
    EXPECT_EQ(m.Publish(Scratch("slide-movies")), row.names);
  }
}

// A part of three frames: a white stage, the holders of the placement frame
// named "h" + instance name at their depths, a move, three ShowFrames.
TEST(SlideMovies, FramesBecomeTagsInOrder) {
  Published m;
  auto add = [&](const std::string& name, int32_t depth) {
    auto info = std::make_unique<InstanceInfo>(SwfRect(0, 0, 200, 100));
    info->name = name;
    info->depth = depth;
    AddInstance(*m.slide, std::move(info));
  };
  add("0000000004", 16);
  add("sb_00000101", 1);
  m.slide->timeline.push_back(MakeExportOwned(std::make_unique<TimelinePart>()));
  auto& frames = m.slide->timeline.back()->frames;
  frames.push_back(BuildPlacementFrame(*m.slide, m.p));
  frames.push_back(std::make_unique<TimelineFrame>());
  frames.back()->placements.push_back(std::make_unique<SwfPlaceObject2>(
      false, false, false, true, 16, 0, SwfMatrix::Translation(40, 60), std::nullopt, 0, std::nullopt, 0));
  frames.push_back(std::make_unique<TimelineFrame>());
  const std::string folder = Scratch("slide-movie-tags");
  ASSERT_EQ(m.Publish(folder), std::vector<std::string>{"slide_00000257.swf"});

  const Bytes b = ReadAll(folder + "/slide_00000257.swf");
  // Guards the fixed offsets below: 8 bytes of signature, version and length, a 9-byte stage
  // rectangle, then frame rate at 17, frame count at 19 and tags from 21.
  ASSERT_GE(b.size(), 21u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
  EXPECT_EQ(b[3], 6);
  EXPECT_EQ(Le16(b.data() + 17), 25 << 8);  // 25 frames per second
  EXPECT_EQ(Le16(b.data() + 19), 3);
  swfread::BitReader r(b, 8);
  // The rectangle stores a 5-bit field width, then x min, x max, y min and y max. 16520 needs 16
  // signed bits, so it takes 5 + 4 x 16 = 69 bits, padded to 9 bytes.
  const int bits = int(r.UB(5));
  EXPECT_EQ(r.SB(bits), 0);
  EXPECT_EQ(r.SB(bits), 16520);
  EXPECT_EQ(r.SB(bits), 0);
  EXPECT_EQ(r.SB(bits), 12400);

  std::vector<int> codes;
  std::vector<std::pair<int, std::string>> holders;
  for (const auto& [code, body] : swfread::SplitTags(b, 21)) {
    codes.push_back(code);
    // Flag 0x02 means the tag brings a character, so it places a holder; without it the tag is the
    // move from the second frame.
    if (code == kSetBackgroundColor) {
      EXPECT_EQ(body, (Bytes{255, 255, 255}));
    } else if (code == kPlaceObject2 && (body[0] & 0x02)) {
      holders.emplace_back(swfread::ReadPlace(body).depth, PlacedName(body));
    } else if (code == kPlaceObject2) {
      EXPECT_EQ(swfread::ReadPlace(body).matrix.tx, 40);
    }
  }
  EXPECT_EQ(codes, (std::vector<int>{kSetBackgroundColor, kDefineSprite, kDefineSprite, kPlaceObject2,
                                     kPlaceObject2, kShowFrame, kPlaceObject2, kShowFrame, kShowFrame, 0}));
  // Holders come in the order the instances were added, not by depth: 16 before 1.
  EXPECT_EQ(holders, (std::vector<std::pair<int, std::string>>{{16, "h0000000004"}, {1, "hsb_00000101"}}));
}

TEST(SlideMovies, AMovieThatCannotBeWrittenIsAnError) {
  const std::string folder = Scratch("slide-movie-blocked");
  // A regular file stands where the export folder should be, so no movie can be created beneath
  // it.
  std::ofstream(folder + "/file") << "x";
  Published m;
  m.Parts(1, 1);
  m.p.SetExportFolder(fs::path(folder + "/file").u16string());
  try {
    PublishTimeline(*m.slide, m.p);
    ADD_FAILURE() << "no error";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetStack(), "Slide::PublishTimeline");
  }
}

}  // namespace
