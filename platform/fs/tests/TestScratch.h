#pragma once
// A scratch folder of the running test's own, for every test binary: ctest
// runs the tests of one binary side by side, each in a process of its own,
// and a file name two tests share, or one a test left behind in an earlier
// run, would let them see each other's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fw_test {

// <binary's scratch folder>/<suite>/<test>, emptied the first time the
// running test asks for it and kept for the rest of the test.
inline std::filesystem::path ScratchFolder() {
  namespace fs = std::filesystem;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(FW_TEST_BINARY_DIR) / (info ? info->test_suite_name() : "outside-a-test");
  if (info) folder /= info->name();
  static const ::testing::TestInfo* prepared = nullptr;
  if (prepared != info || !fs::is_directory(folder)) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    prepared = info;
  }
  return folder;
}

// A path inside the running test's scratch folder.
inline std::string ScratchPath(const std::string& name) { return (ScratchFolder() / name).string(); }

}  // namespace fw_test
