/*
 * Starts real child processes through StartProcess and checks what a caller gets back: the return
 * value, the error number and the process held by ProcessInformation. Where a child runs, its
 * output is read first, then Wait is called and the exit code is looked at last.
 */
#include "shared/StartProcess.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "shared/TextConversion.h"

namespace {

// Collects output until the first result other than Data, so the text is whatever arrived up to
// then.
std::string ReadAll(platform::process::Process& p) {
  std::string out, chunk;
  while (p.ReadOutput(&chunk, 5000) == platform::process::Process::ReadResult::Data) out += chunk;
  return out;
}

TEST(StartProcessTest, CapturesTheChildsOutputWithAnArgumentVector) {
  // Blanks, quotes and shell characters stay inside their argument.
  std::vector<std::u16string> args = {u"printf", u"%s|%s|%s", u"a b", u"c;d $(x)", u"\"q\""};
  // Starts at -1 so that the 0 expected below has to come from StartProcess.
  int lastError = -1;
  ProcessInformation info;
  ASSERT_TRUE(StartProcess(args, u"", lastError, info));
  EXPECT_EQ(lastError, 0);
  EXPECT_GT(info.processId, 0);
  EXPECT_EQ(ReadAll(*info.process), "a b|c;d $(x)|\"q\"");
  EXPECT_TRUE(info.process->Wait(10000));
  EXPECT_EQ(info.process->ExitCode(), 0);
}

TEST(StartProcessTest, StandardErrorJoinsTheOutputAndTheFolderIsTheChildsCurrentOne) {
  std::u16string folder = Utf8ToWide(FW_TEST_BINARY_DIR);
  int lastError = -1;
  ProcessInformation info;
  ASSERT_TRUE(StartProcess({u"ls", u"--no-such-option"}, folder, lastError, info));
  EXPECT_NE(ReadAll(*info.process), "");  // the complaint arrives through the pipe
  info.process->Wait(10000);
  EXPECT_NE(info.process->ExitCode(), 0);
  ProcessInformation pwd;
  ASSERT_TRUE(StartProcess({u"pwd"}, folder, lastError, pwd));
  std::string out = ReadAll(*pwd.process);
  // The newline is the one pwd prints after the folder.
  EXPECT_EQ(out, std::string(FW_TEST_BINARY_DIR) + "\n");
}

TEST(StartProcessTest, MissingProgramGivesFileNotFound) {
  int lastError = 0;
  ProcessInformation info;
  EXPECT_FALSE(StartProcess({u"/no/such/program", u"x"}, u"", lastError, info));
  EXPECT_EQ(lastError, ENOENT);
  EXPECT_EQ(info.process, nullptr);
  EXPECT_FALSE(StartProcess({u"no-such-program-anywhere"}, u"", lastError, info));
  EXPECT_EQ(lastError, ENOENT);
  // An empty vector names no program and gives the same error as a missing one.
  EXPECT_FALSE(StartProcess({}, u"", lastError, info));
  EXPECT_EQ(lastError, ENOENT);
}

}  // namespace
