// The test-support header's rules: what a test whose need is missing does
// on a developer's machine, under CI and under each ctest label, and how it
// finds a program.
#include "platform/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/fs/tests/TestScratch.h"

namespace {

using fw_test::Need;
using fw_test::Verdict;

TEST(TestSupport, ANeedMissingSkipsExceptUnderCiAndALabelMustAllowIt) {
  struct Case {
    Need need;
    bool have;
    const char* ci;
    const char* label;
    Verdict expected;
  } cases[] = {
      // Run by hand (no label): the machine decides.
      {Need::kCorpus, true, nullptr, nullptr, Verdict::kGoOn},
      {Need::kTool, true, "true", nullptr, Verdict::kGoOn},
      {Need::kCorpus, false, nullptr, nullptr, Verdict::kSkip},
      {Need::kTool, false, "", nullptr, Verdict::kSkip},
      {Need::kTool, false, "false", nullptr, Verdict::kSkip},
      {Need::kTool, false, "1", nullptr, Verdict::kSkip},
      {Need::kCorpus, false, "true", nullptr, Verdict::kFail},
      {Need::kTool, false, "true", "", Verdict::kFail},
      // The label tools allows both needs.
      {Need::kTool, true, "true", "tools", Verdict::kGoOn},
      {Need::kCorpus, true, nullptr, "tools", Verdict::kGoOn},
      {Need::kTool, false, nullptr, "tools", Verdict::kSkip},
      {Need::kCorpus, false, "true", "tools", Verdict::kFail},
      // The label corpus allows the corpus only.
      {Need::kCorpus, true, "true", "corpus", Verdict::kGoOn},
      {Need::kCorpus, false, nullptr, "corpus", Verdict::kSkip},
      {Need::kTool, true, nullptr, "corpus", Verdict::kFail},
      // A unit test needs neither, present or not, CI or not.
      {Need::kCorpus, true, nullptr, "unit", Verdict::kFail},
      {Need::kTool, true, nullptr, "unit", Verdict::kFail},
      {Need::kTool, false, nullptr, "unit", Verdict::kFail},
      {Need::kCorpus, false, "true", "unit", Verdict::kFail},
      // A label the header does not know allows nothing.
      {Need::kCorpus, true, nullptr, "fuzz", Verdict::kFail},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(fw_test::Decide(c.need, c.have, c.ci, c.label, &why), c.expected)
        << (c.need == Need::kTool ? "tool" : "corpus") << " have=" << c.have
        << " CI=" << (c.ci ? c.ci : "(unset)") << " label=" << (c.label ? c.label : "(unset)");
    EXPECT_EQ(why.empty(), c.expected != Verdict::kFail) << why;
  }
  // A failure for the label names the label and the list to move the test to.
  std::string why;
  fw_test::Decide(Need::kTool, true, nullptr, "corpus", &why);
  EXPECT_NE(why.find("tools tests"), std::string::npos) << why;
  EXPECT_NE(why.find("not under the label corpus"), std::string::npos) << why;
  why.clear();
  fw_test::Decide(Need::kCorpus, true, nullptr, "unit", &why);
  EXPECT_NE(why.find("corpus tests"), std::string::npos) << why;
}

// Runs with the PATH set for it and puts the old one back.
class PathScope {
public:
  explicit PathScope(const std::string& path) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathScope() {
    if (had_)
      setenv("PATH", old_.c_str(), 1);
    else
      unsetenv("PATH");
  }

private:
  bool had_ = false;
  std::string old_;
};

TEST(TestSupport, InstalledFindsExecutableFilesByPathOrOnThePath) {
  namespace fs = std::filesystem;
  const fs::path dir = fw_test::ScratchFolder();
  fs::create_directories(dir / "bin" / "a-folder");
  fs::create_directories(dir / "later");
  const fs::path program = dir / "bin" / "fw-tool", plain = dir / "bin" / "fw-text",
                 second = dir / "later" / "fw-second";
  for (const fs::path& p : {program, plain, second}) std::ofstream(p) << "#!/bin/sh\n";
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
  ASSERT_EQ(chmod(second.c_str(), 0755), 0);

  EXPECT_TRUE(fw_test::Installed(program.string()));
  EXPECT_FALSE(fw_test::Installed(plain.string())) << "not executable";
  EXPECT_FALSE(fw_test::Installed((dir / "bin" / "missing").string()));
  EXPECT_FALSE(fw_test::Installed((dir / "bin").string())) << "a folder given by its path is no program";

  PathScope path(":" + (dir / "nowhere").string() + ":" + (dir / "bin").string() + ":" +
                 (dir / "later").string());
  EXPECT_TRUE(fw_test::Installed("fw-tool"));
  EXPECT_TRUE(fw_test::Installed("fw-second")) << "a later entry of the PATH";
  EXPECT_FALSE(fw_test::Installed("fw-text")) << "not executable";
  EXPECT_FALSE(fw_test::Installed("a-folder")) << "a folder is no program";
  EXPECT_FALSE(fw_test::Installed("fw-missing"));
  EXPECT_FALSE(fw_test::Installed("sh")) << "only the PATH is searched";
}

}  // namespace
