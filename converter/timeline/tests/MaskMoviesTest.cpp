// The mask movies: the generator writes one valid movie per mask name, and
// the shapes of the movies, read back from their bytes, cover the regions
// each mask promises frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <numbers>
#include <string>
#include <vector>

#include "converter/swf/SwfMovie.h"
#include "converter/swf/tests/SwfTagReader.h"
#include "converter/timeline/MaskEffects.h"
#include "converter/timeline/MaskMovies.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/Fs.h"
#include "platform/fs/tests/TestScratch.h"
#include "platform/process/Process.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

namespace fs = platform::fs;
using swfread::Bytes;

struct Segment {
  double x0, y0, x1, y1;
};

// The edges of one frame's shape, in absolute twips.
std::vector<Segment> Edges(const swfread::Shape& shape) {
  std::vector<Segment> out;
  int x = 0, y = 0;
  for (const auto& r : shape.records) {
    if (r.kind == 's') {
      if (r.moves) x = r.x, y = r.y;
    } else if (r.kind == 'l') {
      out.push_back({double(x), double(y), double(x + r.x), double(y + r.y)});
      x += r.x, y += r.y;
    } else {
      ADD_FAILURE() << "a mask shape has only straight edges";
    }
  }
  return out;
}

// Even-odd: the fill of a shape whose contours all carry the one fill style.
bool Covers(const std::vector<Segment>& edges, double px, double py) {
  bool inside = false;
  for (const Segment& e : edges) {
    if ((e.y0 > py) == (e.y1 > py)) continue;
    const double x = e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
    if (x > px) inside = !inside;
  }
  return inside;
}

struct ReadMovie {
  int version = 0, frameCount = 0, frameRate = 0, width = 0, height = 0;
  std::vector<std::vector<Segment>> frames;  // the shape shown in each frame
  std::vector<int> codes;
  int fills = 0;
};

// Header and tags of an uncompressed movie; each frame's shape is the last
// one placed before its ShowFrame.
ReadMovie Read(const Bytes& b) {
  ReadMovie m;
  if (b.size() < 21 || b[0] != 'F' || b[1] != 'W' || b[2] != 'S')
    throw std::runtime_error("not an FWS movie");
  if (Le32(b.data() + 4) != b.size())
    throw std::runtime_error("length field differs from the file");
  m.version = b[3];
  swfread::BitReader r(b, 8);
  const int n = static_cast<int>(r.UB(5));
  const int xmin = r.SB(n), xmax = r.SB(n), ymin = r.SB(n), ymax = r.SB(n);
  m.width = xmax - xmin, m.height = ymax - ymin;
  r.Align();
  const std::size_t pos = r.Pos();
  m.frameRate = b[pos + 1];  // 8.8: the whole part
  m.frameCount = Le16(b.data() + pos + 2);
  std::map<int, std::vector<Segment>> shapes;
  std::vector<Segment> shown;
  for (const auto& [code, body] : swfread::SplitTags(b, pos + 4)) {
    m.codes.push_back(code);
    if (code == static_cast<int>(SwfTagCode::DefineShape)) {
      const auto s = swfread::ReadShape(body, false);
      m.fills = static_cast<int>(s.fills.size());
      shapes[s.id] = Edges(s);
    } else if (code == static_cast<int>(SwfTagCode::PlaceObject2)) {
      const auto p = swfread::ReadPlace(body);
      if (!shapes.count(p.id)) throw std::runtime_error("placed an undefined shape");
      shown = shapes[p.id];
    } else if (code == static_cast<int>(SwfTagCode::ShowFrame)) {
      m.frames.push_back(shown);
    }
  }
  return m;
}

Bytes FileBytes(const std::string& path) {
  std::string data;
  if (!fs::ReadFile(path, &data)) return {};
  return Bytes(data.begin(), data.end());
}

// Sample points of the box, off every whole-twip line.
constexpr int kSamples = 40;
double SampleAt(int i) { return (i + 0.37) * kMaskBox / kSamples; }

std::vector<bool> Coverage(const std::vector<Segment>& edges) {
  std::vector<bool> out;
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i) out.push_back(Covers(edges, SampleAt(i), SampleAt(j)));
  return out;
}

int Count(const std::vector<bool>& v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); }

std::string Scratch(const char* leaf) {
  const std::string dir = std::string(FW_TEST_BINARY_DIR) + "/" + leaf;
  fs::RemoveTree(dir);
  return dir;
}

// The program the build runs writes the 66 movies and nothing else.
TEST(MaskMovies, GeneratorWritesEveryMovie) {
  const std::string dir = Scratch("makemasks");
  const auto run = platform::process::Run({FW_MAKEMASKS, dir}, {}, 120000);
  ASSERT_TRUE(run.Succeeded()) << run.error << run.errors << run.output;
  std::vector<fs::Entry> entries;
  ASSERT_TRUE(fs::ListFolder(dir, &entries));
  std::set<std::string> files;
  for (const auto& e : entries) files.insert(e.name);
  std::set<std::string> expected;
  for (const std::string& n : AllMaskMovieNames()) expected.insert(n + ".swf");
  EXPECT_EQ(files, expected);
  for (const std::string& n : AllMaskMovieNames()) {
    SCOPED_TRACE(n);
    const ReadMovie m = Read(FileBytes(dir + "/" + n + ".swf"));
    EXPECT_EQ(m.version, 6);
    EXPECT_EQ(m.frameCount, kMaskMovieFrames);
    EXPECT_EQ(m.frameRate, 25);
    EXPECT_EQ(m.width, kMaskBox);
    EXPECT_EQ(m.height, kMaskBox);
    EXPECT_EQ(m.frames.size(), std::size_t(kMaskMovieFrames));
    EXPECT_EQ(std::count(m.codes.begin(), m.codes.end(), int(SwfTagCode::DoAction)), 1);
    ASSERT_GE(m.codes.size(), 3u);
    EXPECT_EQ(m.codes.back(), 0);                                       // End
    EXPECT_EQ(m.codes[m.codes.size() - 3], int(SwfTagCode::DoAction));  // stop, last frame
  }
  const auto again = platform::process::Run({FW_MAKEMASKS}, {}, 120000);
  EXPECT_EQ(again.exitCode, 2);
  fs::RemoveTree(dir);
}

// The build drew the movies into the installation tree.
TEST(MaskMovies, InstallationTreeHoldsEveryMovie) {
  const std::string dir = std::string(FW_TEST_TREE) + "/pptconversion/masks";
  for (const std::string& n : AllMaskMovieNames()) EXPECT_TRUE(fs::IsFile(dir + "/" + n + ".swf")) << n;
}

// Over its frames an entrance opens steadily from a little to the whole box,
// and the exit of the same name shows exactly what the entrance hides.
TEST(MaskMovies, EntrancesOpenAndExitsAreTheirComplement) {
  for (const std::string& name : AllMaskMovieNames()) {
    const bool exit = name.ends_with("_exit") || name == "dissolve_out";
    if (exit) continue;
    std::string exitName = name == "dissolve_in" ? "dissolve_out" : name.substr(0, name.size() - 9) + "_exit";
    SCOPED_TRACE(name);
    const ReadMovie in = Read(BuildMaskMovie(name)->ToBytes());
    const ReadMovie out = Read(BuildMaskMovie(exitName)->ToBytes());
    ASSERT_EQ(in.frames.size(), std::size_t(kMaskMovieFrames));
    ASSERT_EQ(out.frames.size(), std::size_t(kMaskMovieFrames));
    EXPECT_EQ(in.fills, 1);
    int before = 0;
    for (int f = 0; f < kMaskMovieFrames; ++f) {
      const auto a = Coverage(in.frames[f]), b = Coverage(out.frames[f]);
      const int shown = Count(a);
      EXPECT_GE(shown, before) << "frame " << f + 1;
      before = shown;
      int mismatched = 0;
      for (std::size_t k = 0; k < a.size(); ++k) mismatched += a[k] == b[k];
      // Round shapes are polygons: a sample may sit between two of them.
      EXPECT_LE(mismatched, 8) << "frame " << f + 1;
      for (const Segment& e : in.frames[f]) {
        EXPECT_TRUE(e.x0 >= 0 && e.x0 <= kMaskBox && e.y0 >= 0 && e.y0 <= kMaskBox) << "frame " << f + 1;
      }
    }
    EXPECT_FALSE(in.frames.front().empty());
    EXPECT_LT(Count(Coverage(in.frames.front())), kSamples * kSamples / 2);
    EXPECT_EQ(Count(Coverage(in.frames.back())), kSamples * kSamples);
    EXPECT_EQ(Count(Coverage(out.frames.back())), 0);
    EXPECT_EQ(Count(Coverage(out.frames.front())), kSamples * kSamples - Count(Coverage(in.frames.front())));
  }
}

// What a mask should show at a point: > 0 inside, < 0 outside, near 0 on the
// edge (those points are not checked).
using Expectation = std::function<double(double x, double y)>;

double Degrees(double x, double y) {  // clockwise from the top
  double a = std::atan2(x - kMaskBox / 2.0, kMaskBox / 2.0 - y) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}

struct RegionCase {
  const char* name;
  int frame;
  Expectation inside;
};

TEST(MaskMovies, ShapesCoverTheExpectedRegion) {
  const double R = 1000 * std::numbers::sqrt2;
  const RegionCase cases[] = {
      // Opens from the right edge: at 10 of 25 frames the right 40 %.
      {"wipe_right_entrance", 10, [](double x, double) { return x - 1200; }},
      // Wiped away from the bottom edge: at 5 of 25 the lowest 20 % is gone.
      {"wipe_bottom_exit", 5, [](double, double y) { return 1600 - y; }},
      {"split_h_out_entrance", 15, [](double, double y) { return 600 - std::fabs(y - 1000); }},
      // The box closes in on a hole of radius 0.2 x the half diagonal.
      {"circle_in_entrance", 20,
       [R](double x, double y) { return std::hypot(x - 1000, y - 1000) - 0.2 * R; }},
      // ... and at frame 5 only the corners are left.
      {"circle_in_entrance", 5, [R](double x, double y) { return std::hypot(x - 1000, y - 1000) - 0.8 * R; }},
      {"diamond_out_entrance", 10,
       [](double x, double y) { return 800 - std::fabs(x - 1000) - std::fabs(y - 1000); }},
      // A hole opens from the centre.
      {"box_out_exit", 10,
       [](double x, double y) { return std::max(std::fabs(x - 1000), std::fabs(y - 1000)) - 400; }},
      {"plus_out_entrance", 5,
       [](double x, double y) {
         const double dx = std::fabs(x - 1000), dy = std::fabs(y - 1000);
         return std::max(std::min(200 - dy, 400 - dx), std::min(200 - dx, 400 - dy));
       }},
      // Two spokes turn clockwise from the top and the bottom: 72 degrees each.
      {"wheel_2spoke_entrance", 10,
       [](double x, double y) {
         const double a = std::fmod(Degrees(x, y), 180.0);
         return std::hypot(x - 1000, y - 1000) < 30 ? 0 : std::min(a, 72 - a) * 10;
       }},
      // Two edges from the top: 72 degrees to each side.
      {"wedge_entrance", 10,
       [](double x, double y) {
         const double a = Degrees(x, y), off = std::min(a, 360 - a);
         return std::hypot(x - 1000, y - 1000) < 30 ? 0 : (72 - off) * 10;
       }},
      // Six slats, each open at its top to 40 % of its height.
      {"blinds_h_entrance", 10,
       [](double, double y) {
         const double slat = 2000.0 / 6, in = std::fmod(y, slat);
         return std::min(0.4 * slat - in, in);
       }},
      // Rows of 125 twips filling along the row in cells of 250, every
      // other row shifted by half a cell: at 12 of 25 frames 48 % of each.
      {"checkerboard_h_entrance", 12,
       [](double x, double y) {
         const double shift = static_cast<int>(y / 125) % 2 ? 125 : 0, in = std::fmod(x - shift + 250, 250);
         return std::min(0.48 * 250 - in, in);
       }},
      // Cells of 200 twips open from the top left corner: at 10 of 25
      // frames those whose column and row add up to 7 or less.
      {"strips_rd_entrance", 10,
       [](double x, double y) {
         const double edge = std::min(
             {std::fmod(x, 200), 200 - std::fmod(x, 200), std::fmod(y, 200), 200 - std::fmod(y, 200)});
         const int diagonal = static_cast<int>(x / 200) + static_cast<int>(y / 200);
         return (diagonal <= 7 ? 1 : -1) * edge;
       }},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(c.frame));
    const ReadMovie m = Read(BuildMaskMovie(c.name)->ToBytes());
    const auto& edges = m.frames.at(static_cast<std::size_t>(c.frame - 1));
    int checked = 0;
    for (int j = 0; j < kSamples; ++j)
      for (int i = 0; i < kSamples; ++i) {
        const double x = SampleAt(i), y = SampleAt(j), v = c.inside(x, y);
        if (std::fabs(v) < 6) continue;
        ++checked;
        EXPECT_EQ(Covers(edges, x, y), v > 0) << "at " << x << ", " << y;
      }
    EXPECT_GT(checked, kSamples * kSamples * 8 / 10);
  }
}

// Dissolve and random bars open whole cells in a fixed order.
TEST(MaskMovies, RandomMasksOpenWholeCells) {
  const ReadMovie d = Read(BuildMaskMovie("dissolve_in")->ToBytes());
  // 16 x 16 cells of 125 twips: at frame 13, 133 of 256 are open.
  int open = 0;
  for (int cy = 0; cy < 16; ++cy)
    for (int cx = 0; cx < 16; ++cx) {
      const auto& e = d.frames[12];
      const bool c = Covers(e, cx * 125 + 62.3, cy * 125 + 62.3);
      EXPECT_EQ(Covers(e, cx * 125 + 10.3, cy * 125 + 110.3), c);
      EXPECT_EQ(Covers(e, cx * 125 + 110.3, cy * 125 + 10.3), c);
      open += c;
    }
  EXPECT_EQ(open, 133);
  const ReadMovie bars = Read(BuildMaskMovie("random_bars_v_entrance")->ToBytes());
  for (int f = 0; f < kMaskMovieFrames; ++f) {
    int columns = 0;
    for (int k = 0; k < 32; ++k) {
      const double x = k * 62.5 + 31.3;
      const bool top = Covers(bars.frames[f], x, 5.3);
      EXPECT_EQ(Covers(bars.frames[f], x, 1994.7), top);
      columns += top;
    }
    EXPECT_EQ(columns, static_cast<int>(std::lround((f + 1) * 32.0 / kMaskMovieFrames)));
  }
}

TEST(MaskMovies, UnknownNamesDrawNothing) {
  std::vector<MaskPolygon> region{{{1, 2}}};
  EXPECT_FALSE(MaskRegion("wipe_right", 0.5, &region));
  EXPECT_EQ(BuildMaskMovie("../wipe_right_entrance"), nullptr);
  // Progress outside 0..1 is held at its ends.
  ASSERT_TRUE(MaskRegion("wipe_left_entrance", 7, &region));
  ASSERT_EQ(region.size(), 1u);
  EXPECT_EQ(region[0][1].x, kMaskBox);
  ASSERT_TRUE(MaskRegion("wipe_left_entrance", std::nan(""), &region));
  EXPECT_TRUE(region.empty());
}

// Movies that rest at chosen frames, for the player check of
// scripts/checks.d/masks.sh, which names the folder in FW_MASKS_CHECK_OUT
// (else they go to the test's scratch folder). Each file read back stops on
// the frame it rests on, showing there what the whole movie shows then.
TEST(MaskCheckMovie, WritesMoviesForThePlayerCheck) {
  const char* out = std::getenv("FW_MASKS_CHECK_OUT");
  const std::string folder = out && *out ? std::string(out) : fw_test::ScratchFolder().string();
  const std::pair<const char*, int> movies[] = {{"wipe_right_entrance", 10},
                                                {"wipe_right_entrance", 20},
                                                {"circle_in_entrance", 20},
                                                {"circle_in_entrance", 5}};
  for (const auto& [name, frame] : movies) {
    SCOPED_TRACE(std::string(name) + " " + std::to_string(frame));
    auto movie = BuildMaskMovie(name, frame);
    const std::string file = folder + "/" + name + "_" + std::to_string(frame) + ".swf";
    ASSERT_TRUE(movie->Save(file, kMaskBox, kMaskBox, kMaskFrameRate)) << movie->SaveError();
    ASSERT_TRUE(fs::IsFile(file));
    const ReadMovie m = Read(FileBytes(file));
    EXPECT_EQ(m.width, kMaskBox);
    EXPECT_EQ(m.height, kMaskBox);
    EXPECT_EQ(m.frameCount, frame);
    ASSERT_EQ(m.frames.size(), std::size_t(frame));
    EXPECT_EQ(std::count(m.codes.begin(), m.codes.end(), int(SwfTagCode::DoAction)), 1);
    ASSERT_GE(m.codes.size(), 3u);
    EXPECT_EQ(m.codes[m.codes.size() - 3], int(SwfTagCode::DoAction)) << "the stop is on the last frame";
    const ReadMovie whole = Read(BuildMaskMovie(name)->ToBytes());
    ASSERT_EQ(whole.frames.size(), std::size_t(kMaskMovieFrames));
    const std::vector<bool> shown = Coverage(m.frames.back());
    EXPECT_EQ(shown, Coverage(whole.frames[std::size_t(frame - 1)]));
    EXPECT_GT(Count(shown), 0);
    EXPECT_LT(Count(shown), kSamples * kSamples) << "the mask covers part of the stage at that frame";
  }
}

}  // namespace
