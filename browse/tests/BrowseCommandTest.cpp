/*
 * Checks which texts the browse command hands over for opening and which it refuses. The fixture
 * installs an opener that records its argument in opened_ and launches nothing, so a test can
 * compare that list with the text it passed to Browse. Two tests do without the fixture: one joins
 * arguments, the other runs the built program through a shell and reads its output and exit code.
 */
#include "browse/BrowseCommand.h"
#include "shared/SafeOpen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BrowseCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetOpener([this](const std::string& argument) {
      opened_.push_back(argument);
      return true;
    });
    // One folder a test: the tests run side by side and each clears its own.
    folder_ = fs::path(FW_TEST_BINARY_DIR) / "browse" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Links in the path are resolved because the tests expect the full path to match exactly. The
    // folder has to exist by now, or canonical throws.
    folder_ = fs::canonical(folder_);
  }
  // The recording opener holds this fixture's address, so it must not stay installed after the
  // test.
  void TearDown() override { SetOpener(nullptr); }

  // Returns what was written to err, and checks on every call that the exit code is 0.
  std::string Browse(const std::string& text) {
    std::ostringstream err;
    EXPECT_EQ(RunBrowse(text, err), 0);
    return err.str();
  }

  fs::path Document(const std::string& name) {
    const fs::path path = folder_ / name;
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // path is returned.
    std::ofstream(path) << "<html></html>";
    return path;
  }

  std::vector<std::string> opened_;
  fs::path folder_;
};

TEST_F(BrowseCommandTest, WebAddressesAreHandedOverAsTheyStand) {
  for (const char* address : {"http://example.com/course/index.html?a=1&b=2", "https://example.com/",
                              "HTTP://EXAMPLE.COM/", "Https://x/a b"}) {
    opened_.clear();
    EXPECT_EQ(Browse(address), "");
    EXPECT_EQ(opened_, std::vector<std::string>{address});
  }
}

TEST_F(BrowseCommandTest, DocumentsOpenByTheirFullPath) {
  const fs::path page = Document("start page.html");
  const std::string path = page.string();
  const std::string relative = fs::relative(page).string();
  // Five spellings of one file: plain, in quotes, as a file address, the same with an escaped
  // blank, and relative to the working folder. Each must reach the opener as the same path.
  for (const std::string& text : {path, '"' + path + '"', "file://" + path,
                                  "file://" + folder_.string() + "/start%20page.html", relative}) {
    opened_.clear();
    EXPECT_EQ(Browse(text), "") << text;
    EXPECT_EQ(opened_, std::vector<std::string>{path}) << text;
  }
}

TEST_F(BrowseCommandTest, AnythingElseIsRefusedWithAMessage) {
  const fs::path script = Document("run.html");
  // The executable bit alone makes this page differ from one that opens.
  fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
  const fs::path launcher = Document("app.desktop");
  const fs::path noExtension = Document("README");
  // The last case, a bare pair of quotes, is not an empty text, so it is refused instead of
  // ignored.
  const std::string cases[] = {"http://",
                               "https://",
                               "ftp://example.com/file",
                               "javascript:alert(1)",
                               "mailto:someone@example.com",
                               "http://example.com/\nsecond line",
                               (folder_ / "absent.html").string(),
                               folder_.string(),
                               script.string(),
                               launcher.string(),
                               noExtension.string(),
                               "--help",
                               "\"\""};
  for (const std::string& text : cases) {
    const std::string message = Browse(text);
    EXPECT_NE(message.find("QvBrowse: Refused to open"), std::string::npos) << text;
    EXPECT_NE(message.find("Only http and https addresses and existing document files"), std::string::npos)
        << text;
  }
  // The list is not cleared between cases, so this one check covers the whole loop.
  EXPECT_TRUE(opened_.empty());
}

TEST_F(BrowseCommandTest, EmptyCommandLineDoesNothing) {
  EXPECT_EQ(Browse(""), "");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(BrowseCommandTest, FailingOpenerIsReported) {
  SetOpener([](const std::string&) { return false; });
  EXPECT_NE(Browse("https://example.com/").find("Could not open"), std::string::npos);
}

TEST(BrowseCommandTextTest, ArgumentsAreJoinedWithOneBlank) {
  const char* argv[] = {"QvBrowse", "/tmp/My", "Course/start.html"};
  EXPECT_EQ(BrowseCommandText(3, argv), "/tmp/My Course/start.html");
  EXPECT_EQ(BrowseCommandText(1, argv), "");
}

// The program itself: a refused text gives the message on standard error and
// exit code 0; nothing is launched.
TEST(QvBrowseProgramTest, RefusesAndExitsWithZero) {
  // popen reads standard output only; 2>&1 brings the message from standard error into it.
  const std::string command = std::string("'") + FW_TEST_TREE + "/bin/QvBrowse' 'ftp://example.com/x' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[1024];
  std::string output;
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose gives a wait status, which has to be taken apart before the exit code can be compared.
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output.find("Refused to open \"ftp://example.com/x\""), std::string::npos) << output;
}

}  // namespace
