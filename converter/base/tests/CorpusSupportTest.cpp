/*
 * Checks the rule for the corpus folder case by case: an existing folder is used whatever CI
 * holds, and without one only the exact value "true" turns the skip into a failure.
 */
#include "converter/base/tests/CorpusSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/tests/TestScratch.h"

namespace {

TEST(CorpusRule, AMissingCorpusSkipsExceptUnderCi) {
  const std::filesystem::path there = fw_test::ScratchFolder();
  const std::filesystem::path missing = there / "no-corpus";
  const std::filesystem::path file = there / "a-file";
  // The temporary stream closes at the end of this statement, so the file is there before the
  // cases run; a plain file at the path must count as no corpus.
  std::ofstream(file) << "not a folder";
  using fw_test::CorpusState;
  struct {
    std::filesystem::path folder;
    const char* ci;
    CorpusState expected;
  } cases[] = {
      {there, nullptr, CorpusState::kPresent}, {there, "true", CorpusState::kPresent},
      {missing, nullptr, CorpusState::kSkip},  {missing, "", CorpusState::kSkip},
      {missing, "false", CorpusState::kSkip},  {missing, "true", CorpusState::kFail},
      {file, nullptr, CorpusState::kSkip},     {file, "true", CorpusState::kFail},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fw_test::CorpusRule(c.folder, c.ci), c.expected)
        << c.folder << " CI=" << (c.ci ? c.ci : "(unset)");
}

}  // namespace
