#pragma once
// Tests over the corpus of real presentations beside the project
// (../shared/corpus/ppt). A fresh clone has no corpus: there such a test
// skips. Under CI (the variable CI is "true") a skip would let a run pass
// that checked nothing, so there a missing corpus fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fw_test {

enum class CorpusState { kPresent, kSkip, kFail };

// What a test does about the corpus folder, given the value of CI (null
// where it is not set).
inline CorpusState CorpusRule(const std::filesystem::path& folder, const char* ci) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return CorpusState::kPresent;
  return ci && std::strcmp(ci, "true") == 0 ? CorpusState::kFail : CorpusState::kSkip;
}

// The folder of .ppt files.
inline std::filesystem::path CorpusFolder() { return std::filesystem::path(FW_CORPUS_DIR) / "ppt"; }

}  // namespace fw_test

// First in the body of a test that needs the corpus.
#define FW_REQUIRE_CORPUS()                                                                       \
  switch (::fw_test::CorpusRule(::fw_test::CorpusFolder(), std::getenv("CI"))) {                  \
    case ::fw_test::CorpusState::kSkip:                                                           \
      GTEST_SKIP() << "no corpus at " << ::fw_test::CorpusFolder();                               \
    case ::fw_test::CorpusState::kFail:                                                           \
      FAIL() << "no corpus at " << ::fw_test::CorpusFolder() << ": under CI (CI=true) a test of " \
             << "the corpus fails rather than skips";                                             \
    case ::fw_test::CorpusState::kPresent:                                                        \
      break;                                                                                      \
  }
