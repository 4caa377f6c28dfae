/*
 * Drives help-topic references of the form "<help file>::/topic_files/<page>" through resolving,
 * opening and the exported GoToHelpTopic. The fixture lays out an installation with a help file
 * and one loose topic page, and replaces the opener with one that records its argument, so the
 * tests compare recorded paths and no viewer starts.
 */
#include "tools/HelpTopic.h"
#include "tools/QvTools.h"
#include "shared/SafeOpen.h"
#include "tools/tests/ToolsTestSupport.h"

namespace {

using namespace tools_test;

class HelpTopicTest : public ::testing::Test {
protected:
  void SetUp() override {
    install_ = fs::canonical(ScratchFolder());
    helpFile_ = install_ / "FenwrightHelp.chm";
    WriteFile(helpFile_, "ITSF");
    page_ = install_ / "FenwrightHelp" / "topic_files" / "LMS Details.htm";
    WriteFile(page_, "<html></html>");
    // Returning true reports a successful launch to the calling code.
    SetOpener([this](const std::string& argument) {
      opened_.push_back(argument);
      return true;
    });
  }
  // The recording opener captures this fixture, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { SetOpener(nullptr); }

  std::string Reference(const std::string& topic, char separator = '/') {
    std::string reference = helpFile_.string() + "::" + separator + "topic_files" + separator;
    return reference + topic;
  }

  fs::path install_, helpFile_, page_;
  std::vector<std::string> opened_;
};

TEST_F(HelpTopicTest, TopicPageInTheHelpFolderIsPreferred) {
  EXPECT_EQ(ResolveHelpTopic(Reference("LMS Details.htm")), page_.string());
  EXPECT_EQ(ResolveHelpTopic(Reference("LMS Details.htm", '\\')), page_.string());
  OpenHelpTopicReference(Reference("LMS Details.htm"));
  EXPECT_EQ(opened_, std::vector<std::string>{page_.string()});
}

TEST_F(HelpTopicTest, WithoutTheTopicPageTheHelpFileOpens) {
  // The second reference climbs out of the topic folder and back to the page that does exist; the
  // help file is still expected, so a path with ".." must not reach the page.
  const std::string cases[] = {Reference("Welcome to fenwright.htm"),
                               Reference("../../FenwrightHelp/topic_files/LMS Details.htm"),
                               helpFile_.string() + "::"};
  for (const std::string& reference : cases)
    EXPECT_EQ(ResolveHelpTopic(reference), helpFile_.string()) << reference;
  OpenHelpTopicReference(cases[0]);
  EXPECT_EQ(opened_, std::vector<std::string>{helpFile_.string()});
}

TEST_F(HelpTopicTest, MissingHelpOpensNothing) {
  fs::remove(helpFile_);
  OpenHelpTopicReference(Reference("Welcome to fenwright.htm"));
  OpenHelpTopicReference("ftp://example.com/help");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(HelpTopicTest, ExportAlwaysAnswersZero) {
  ToolsModule module;
  const auto goTo = module.Find<GoToHelpTopicFunction>("GoToHelpTopic");
  ASSERT_NE(goTo, nullptr);
  EXPECT_EQ(goTo(nullptr, 1), 0);
  // Refused before anything is launched: the help file is missing.
  fs::remove(helpFile_);
  const std::string reference = Reference("Welcome to fenwright.htm");
  // Copies byte by byte into 16-bit units, which is right for ASCII paths.
  const std::u16string wide(reference.begin(), reference.end());
  EXPECT_EQ(goTo(wide.c_str(), 1), 0);
  EXPECT_EQ(goTo(reference.c_str(), 0), 0);
}

}  // namespace
