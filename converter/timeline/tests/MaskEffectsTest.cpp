// Mask effects: the names of the mask movies by preset and sub-type, the
// frame count of a mask effect and the copy of a mask movie into an export
// folder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "converter/timeline/MaskEffects.h"
#include "platform/fs/Fs.h"

namespace {

namespace fs = platform::fs;

// The class sits above the low byte and the preset in it, so a preset must stay within 0..255; 256
// would carry into the class.
constexpr std::int32_t Entrance(int preset) { return kMaskEntranceClass * 256 + preset; }
constexpr std::int32_t Exit(int preset) { return kMaskExitClass * 256 + preset; }

// One row gives the two inputs of MaskForEffect and the choice it must return for them.
struct MaskCase {
  std::int32_t type;
  std::int32_t subType;
  const char* name;  // "" when the effect has no mask
  MaskMovement movement;
};

// The sub-type picks a direction, a shape variant or a spoke count, and some presets accept 0 for
// a default: diamond gives "out", wheel gives 8 spokes. Dissolve yields its one movie per class
// for the sub-types listed. Preset 12 borrows the wipe movies of preset 22 from the opposite side:
// sub-type 8 is wipe_left for 22 but wipe_right for 12, and its exit row still reports SlideIn.
const MaskCase kCases[] = {
    {Entrance(3), 5, "blinds_v_entrance", MaskMovement::None},
    {Exit(3), 10, "blinds_h_exit", MaskMovement::None},
    {Entrance(4), 32, "box_out_entrance", MaskMovement::None},
    {Entrance(4), 16, "box_in_entrance", MaskMovement::None},
    {Entrance(5), 10, "checkerboard_h_entrance", MaskMovement::None},
    {Exit(5), 5, "checkerboard_v_exit", MaskMovement::None},
    {Entrance(6), 16, "circle_in_entrance", MaskMovement::None},
    {Exit(6), 32, "circle_out_exit", MaskMovement::None},
    {Entrance(8), 16, "diamond_in_entrance", MaskMovement::None},
    {Entrance(8), 0, "diamond_out_entrance", MaskMovement::None},
    {Entrance(9), 0, "dissolve_in", MaskMovement::None},
    {Exit(9), 7, "dissolve_out", MaskMovement::None},
    {Entrance(13), 16, "plus_in_entrance", MaskMovement::None},
    {Exit(13), 32, "plus_out_exit", MaskMovement::None},
    {Entrance(14), 10, "random_bars_h_entrance", MaskMovement::None},
    {Entrance(14), 5, "random_bars_v_entrance", MaskMovement::None},
    {Entrance(16), 21, "split_v_in_entrance", MaskMovement::None},
    {Entrance(16), 26, "split_h_in_entrance", MaskMovement::None},
    {Exit(16), 42, "split_h_out_exit", MaskMovement::None},
    {Entrance(16), 37, "split_v_out_entrance", MaskMovement::None},
    {Entrance(18), 3, "strips_ru_entrance", MaskMovement::None},
    {Entrance(18), 9, "strips_lu_entrance", MaskMovement::None},
    {Exit(18), 12, "strips_ld_exit", MaskMovement::None},
    {Entrance(18), 6, "strips_rd_entrance", MaskMovement::None},
    {Exit(20), 0, "wedge_exit", MaskMovement::None},
    {Entrance(21), 1, "wheel_1spoke_entrance", MaskMovement::None},
    {Entrance(21), 2, "wheel_2spoke_entrance", MaskMovement::None},
    {Entrance(21), 3, "wheel_3spoke_entrance", MaskMovement::None},
    {Exit(21), 4, "wheel_4spoke_exit", MaskMovement::None},
    {Entrance(21), 8, "wheel_8spoke_entrance", MaskMovement::None},
    {Entrance(21), 0, "wheel_8spoke_entrance", MaskMovement::None},
    {Exit(22), 2, "wipe_right_exit", MaskMovement::None},
    {Entrance(22), 4, "wipe_bottom_entrance", MaskMovement::None},
    {Entrance(22), 8, "wipe_left_entrance", MaskMovement::None},
    {Entrance(22), 1, "wipe_top_entrance", MaskMovement::None},
    // With a movement.
    {Entrance(12), 2, "wipe_left_entrance", MaskMovement::SlideIn},
    {Entrance(12), 4, "wipe_top_entrance", MaskMovement::SlideIn},
    {Exit(12), 8, "wipe_right_exit", MaskMovement::SlideIn},
    {Entrance(12), 1, "wipe_bottom_entrance", MaskMovement::SlideIn},
    {Entrance(29), 0, "wipe_right_entrance", MaskMovement::FlyInLeft},
    {Entrance(26), 0, "wipe_bottom_entrance", MaskMovement::Bounce},
    {Exit(26), 0, "wipe_bottom_exit", MaskMovement::Bounce},
    // No mask: the exit of 29, presets without one, other classes.
    {Exit(29), 0, "", MaskMovement::None},
    {Entrance(1), 0, "", MaskMovement::None},
    {Entrance(10), 0, "", MaskMovement::None},
    {3 * 256 + 22, 2, "", MaskMovement::None},
    {4 * 256 + 21, 1, "", MaskMovement::None},
    {22, 2, "", MaskMovement::None},
};

TEST(MaskEffects, NameAndMovementByPresetAndSubType) {
  for (const MaskCase& c : kCases) {
    const MaskChoice choice = MaskForEffect(c.type, c.subType);
    // A row with an empty name also checks that the movement stays None. To find a failing row,
    // divide the printed type by 256: the quotient is the class, the remainder the preset.
    EXPECT_EQ(choice.name, c.name) << "type " << c.type << " sub-type " << c.subType;
    EXPECT_EQ(choice.movement, c.movement) << "type " << c.type << " sub-type " << c.subType;
  }
}

// Every name any effect can record is one of the 66 movies, and every movie
// is recorded by some effect.
TEST(MaskEffects, TheSixtySixMovieNames) {
  const auto& names = AllMaskMovieNames();
  ASSERT_EQ(names.size(), 66u);
  // Duplicates are ruled out here because the set comparison further down would hide them.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 66u);
  std::set<std::string> recorded;
  // The presets run through the whole low byte, so a mask given to a preset that is not in the
  // table of cases shows up too. The -1 stands for a sub-type outside the usual values.
  for (int cls : {kMaskEntranceClass, kMaskExitClass})
    for (int preset = 0; preset < 256; ++preset)
      for (int subType : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 16, 21, 26, 32, 42, -1})
        if (auto c = MaskForEffect(cls * 256 + preset, subType); !c.name.empty()) recorded.insert(c.name);
  // Equality works both ways: a recorded name without a movie fails, and so does a movie that no
  // effect reaches.
  EXPECT_EQ(recorded, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& n : names) {
    EXPECT_TRUE(IsMaskMovieName(n));
    // The names become file names, so a dot, a slash or a capital letter must not slip into the
    // table.
    EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << n;
  }
  // Near misses show that the whole name must match exactly: no missing direction or class, no
  // extension, no path part, no other case.
  for (const char* n : {"", "wipe_right", "dissolve", "wipe_right_entrance.swf", "../wipe_right_entrance",
                        "WIPE_RIGHT_ENTRANCE", "wipe_right_entrance/"})
    EXPECT_FALSE(IsMaskMovieName(n)) << n;
}

TEST(MaskEffects, DurationFrames) {
  EXPECT_EQ(MaskDurationFrames(0.5), 13);  // floor(12.5 + 0.5)
  EXPECT_EQ(MaskDurationFramesMs(500), 13);
  EXPECT_EQ(MaskDurationFrames(0.02), 1);  // floor(0.5 + 0.5)
  // 0.019 x 25 + 0.5 is 0.975, whose floor is 0; the count is raised to 1, as it is for zero,
  // negative and NaN durations.
  EXPECT_EQ(MaskDurationFrames(0.019), 1);
  EXPECT_EQ(MaskDurationFrames(0.0), 1);
  EXPECT_EQ(MaskDurationFrames(-3.0), 1);
  EXPECT_EQ(MaskDurationFrames(std::nan("")), 1);
  // The product is far beyond 32 bits, so the count is held at the largest value instead of being
  // converted out of range.
  EXPECT_EQ(MaskDurationFrames(1e30), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(MaskDurationFramesMs(0), 1);
  EXPECT_EQ(MaskDurationFramesMs(-500), 1);
  // 2147483.647 s x 25 + 0.5 is about 53687091.7, so the longest duration in milliseconds still
  // fits without being held.
  EXPECT_EQ(MaskDurationFramesMs(std::numeric_limits<std::int32_t>::max()), 53687091);
  EXPECT_EQ(MaskDurationFramesMs(std::numeric_limits<std::int32_t>::min()), 1);
  // 0.58 s x 25 + 0.5 comes out just below 15 in doubles: 14 frames, the
  // count every duration of the timeline that is reckoned in seconds gets.
  EXPECT_EQ(MaskDurationFramesMs(580), 14);
  // 1.02 s x 25 + 0.5 reaches 26 in doubles, so this halfway case rounds up where 580 ms does not.
  EXPECT_EQ(MaskDurationFramesMs(1020), 26);
}

// Each test gets a source folder with a single movie in it and an empty export folder, both under
// one root that is removed afterwards.
class MaskCopy : public ::testing::Test {
protected:
  void SetUp() override {
    // A folder per test: CTest runs the tests side by side.
    root_ = std::string(FW_TEST_BINARY_DIR) + "/maskcopy_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an interrupted run must go first: an old export copy would turn the expected
    // Copied into AlreadyThere.
    fs::RemoveTree(root_);
    masks_ = root_ + "/install/masks";
    export_ = root_ + "/export";
    ASSERT_TRUE(fs::MakeFolders(masks_));
    ASSERT_TRUE(fs::MakeFolders(export_));
    // The content is plain text, not a real movie; the tests only compare bytes.
    ASSERT_TRUE(fs::WriteFileAtomic(masks_ + "/wipe_right_exit.swf", "movie"));
  }
  void TearDown() override { fs::RemoveTree(root_); }
  std::string root_, masks_, export_;
};

TEST_F(MaskCopy, CopiesOnceAndKeepsAnEarlierCopy) {
  EXPECT_EQ(CopyMaskMovie(masks_, export_, "wipe_right_exit"), MaskCopyResult::Copied);
  std::string data;
  ASSERT_TRUE(fs::ReadFile(export_ + "/wipe_right_exit.swf", &data));
  EXPECT_EQ(data, "movie");
  // Changing the source makes a second copy visible: the export must still hold "movie", not
  // "newer".
  ASSERT_TRUE(fs::WriteFileAtomic(masks_ + "/wipe_right_exit.swf", "newer"));
  EXPECT_EQ(CopyMaskMovie(masks_, export_, "wipe_right_exit"), MaskCopyResult::AlreadyThere);
  ASSERT_TRUE(fs::ReadFile(export_ + "/wipe_right_exit.swf", &data));
  EXPECT_EQ(data, "movie");
  // This name is in the table but has no file in the source folder, which is reported apart from
  // an unknown name.
  EXPECT_EQ(CopyMaskMovie(masks_, export_, "wipe_left_exit"), MaskCopyResult::Missing);
  EXPECT_FALSE(fs::Exists(export_ + "/wipe_left_exit.swf"));
  // Here the source exists and the target folder does not, so the copy itself fails.
  EXPECT_EQ(CopyMaskMovie(masks_, root_ + "/no/such/folder", "wipe_right_exit"), MaskCopyResult::Failed);
}

// A name that is not a mask name is never turned into a path, even when a
// file of that name is there to be copied.
TEST_F(MaskCopy, RefusesNamesOutsideTheTable) {
  // This is where "../secret" leads from the masks folder, so a path built from that name would
  // find a file.
  ASSERT_TRUE(fs::WriteFileAtomic(root_ + "/install/secret.swf", "secret"));
  ASSERT_TRUE(fs::WriteFileAtomic(masks_ + "/wipe_right.swf", "half a name"));
  // The last name begins with a valid one, so matching only the start would let it through.
  for (const char* name : {"../secret", "wipe_right", "", "wipe_right_exit/../../secret"})
    EXPECT_EQ(CopyMaskMovie(masks_, export_, name), MaskCopyResult::UnknownName) << name;
  std::vector<fs::Entry> entries;
  ASSERT_TRUE(fs::ListFolder(export_, &entries));
  EXPECT_TRUE(entries.empty());
  // From the export folder "../secret" would land here, outside the folder just listed, so it
  // needs a check of its own.
  EXPECT_FALSE(fs::Exists(root_ + "/secret.swf"));
}

TEST(MaskEffects, MaskFolderIsBesideTheProgram) {
  const std::string folder = MaskFolderBesideProgram();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.ends_with("/masks"));
  // Six is the length of "/masks". Only the parent has to exist; the masks folder itself is not
  // required here.
  const std::string parent = folder.substr(0, folder.size() - 6);
  EXPECT_TRUE(fs::IsFolder(parent)) << parent;
}

}  // namespace
