/*
 * Runs real child programs, mostly small /bin/sh scripts, and checks what comes back through Run,
 * Process and ShellOpen. The first group covers arguments, output routing, exit codes,
 * environment, time-outs and killing; files go into a fresh folder from Scratch. The ShellOpen
 * group puts a recording script in place of the desktop's opener, so no real application starts.
 * That script is set process-wide in SetUp and must be taken back in TearDown. Several checks
 * depend on timing, so they poll with generous limits instead of sleeping once.
 */
#include "platform/process/Process.h"

#include "platform/fs/Fs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>

namespace proc = platform::process;
namespace fs = platform::fs;

namespace {

// Gives an empty folder under the build tree. What an earlier run left is removed first, because
// tests here check that a file does not exist.
std::string Scratch(const std::string& name) {
  std::string dir = std::string(FW_TEST_BINARY_DIR) + "/" + name;
  fs::RemoveTree(dir);
  fs::MakeFolders(dir);
  return dir;
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
  std::string dir = Scratch("args");
  std::string marker = dir + "/made-by-a-shell";
  // The two touch commands would create the marker if a shell read them. The quote, the wildcard
  // and the empty text would be changed or lost by a shell's word splitting.
  const std::string args[] = {"a b", "$(touch " + marker + ")", "; touch " + marker, "'\"*?", ""};
  // printf repeats its format for each remaining argument, so five arguments give five bracketed
  // lines and the empty one shows as "[]". The doubled backslash leaves the newline escape for
  // printf to read.
  std::vector<std::string> argv = {"printf", "[%s]\\n"};
  std::string expected;
  for (const std::string& a : args) {
    argv.push_back(a);
    expected += "[" + a + "]\n";
  }
  proc::RunResult r = proc::Run(argv);
  EXPECT_TRUE(r.Succeeded()) << r.error;
  EXPECT_EQ(r.output, expected);
  EXPECT_FALSE(fs::Exists(marker));
}

TEST(Process, ExitCodesAndOutputModes) {
  struct Row {
    proc::ErrorMode errors;
    std::string output, errorsText;
  } rows[] = {
      {proc::ErrorMode::ToOutput, "out\nerr\n", ""},
      {proc::ErrorMode::Capture, "out\n", "err\n"},
      {proc::ErrorMode::Discard, "out\n", ""},
  };
  for (const Row& row : rows) {
    proc::Options options;
    options.errors = row.errors;
    proc::RunResult r =
        proc::Run({"/bin/sh", "-c", "echo out; sleep 0.05; echo err >&2; exit 3"}, options, 10000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    // An exit code other than 0 is no success even though the child started and ended in time.
    EXPECT_FALSE(r.Succeeded());
    EXPECT_EQ(r.output, row.output);
    EXPECT_EQ(r.errors, row.errorsText);
  }
}

TEST(Process, MissingProgram) {
  for (const char* program : {"no-such-program-anywhere", "/no/such/program"}) {
    proc::RunResult r = proc::Run({program});
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find(program), std::string::npos);
  }
  // An empty argument vector names no program and must be reported as not started.
  EXPECT_FALSE(proc::Run({}).started);
}

TEST(Process, WorkingFolderEnvironmentAndInput) {
  std::string dir = Scratch("cwd");
  proc::Options options;
  options.workingFolder = dir;
  // One entry is new and one replaces a variable the caller normally has, so both ways of merging
  // are covered.
  options.environment = {"FW_TEST_VALUE=x y", "HOME=/nowhere"};
  proc::RunResult r = proc::Run({"/bin/sh", "-c", "pwd; echo \"$FW_TEST_VALUE|$HOME\"; cat"}, options, 10000);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(r.output, dir + "\nx y|/nowhere\n");  // cat ends at once: input is /dev/null
}

TEST(Process, TimeOutKillsTheChildAndWhatItStarted) {
  // The grandchild keeps the pipe open; only the kill of the group ends it.
  proc::RunResult r = proc::Run({"/bin/sh", "-c", "sleep 60 & echo $!; wait"}, proc::Options(), 3000);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  // atoi stops at the newline after the number. It gives 0 when nothing was captured, which the
  // next check catches before the number is used as a process id.
  pid_t grandchild = static_cast<pid_t>(std::atoi(r.output.c_str()));
  ASSERT_GT(grandchild, 0);
  // Gone, or a zombie waiting for its new parent (the kill may take a moment
  // to land).
  bool dead = false;
  // At most 500 rounds of 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !dead; ++i) {
    std::string stat;
    if (!fs::ReadFile("/proc/" + std::to_string(grandchild) + "/stat", &stat)) {
      dead = true;
      break;
    }
    // The line looks like "1234 (sleep) Z 1 ...". The name in brackets may itself hold brackets or
    // spaces, so the state letter is found two characters after the last closing bracket.
    size_t close = stat.rfind(')');
    dead = close != std::string::npos && stat.substr(close + 2, 1) == "Z";
    if (!dead) usleep(10000);
  }
  EXPECT_TRUE(dead);
}

TEST(Process, StreamsOutputAndWaits) {
  auto p = proc::Process::Start({"/bin/sh", "-c", "echo one; sleep 0.1; echo two; exit 7"}, proc::Options());
  ASSERT_TRUE(p);
  std::string all, chunk;
  for (;;) {
    auto r = p->ReadOutput(&chunk, 10000);
    // A time-out ends the test here; otherwise the loop would go on for as long as the child
    // hangs.
    ASSERT_NE(r, proc::Process::ReadResult::Timeout);
    if (r == proc::Process::ReadResult::End) break;
    all += chunk;
  }
  EXPECT_EQ(all, "one\ntwo\n");
  // Closed pipes do not mean that the child has ended, so the exit code is read only after Wait.
  EXPECT_TRUE(p->Wait(10000));
  EXPECT_EQ(p->ExitCode(), 7);
}

TEST(Process, KillAndDestroy) {
  auto p = proc::Process::Start({"sleep", "60"}, proc::Options());
  ASSERT_TRUE(p);
  // A limit of 0 only asks for the state and returns at once.
  EXPECT_FALSE(p->Wait(0));
  p->Kill();
  EXPECT_TRUE(p->Ended());
  EXPECT_EQ(p->TermSignal(), SIGKILL);
  EXPECT_EQ(p->ExitCode(), -1);
  // Destroying a running child kills it.
  auto q = proc::Process::Start({"sleep", "60"}, proc::Options());
  ASSERT_TRUE(q);
  // The id is taken while the object still exists; it is needed after the reset.
  pid_t pid = q->Id();
  q.reset();
  // Signal 0 only tests whether the process exists. A zombie would still count, so a failure here
  // shows that the destructor also reaped the child.
  EXPECT_NE(kill(pid, 0), 0);
}

// The opener is a program of the test's own that records its arguments.
class ShellOpenTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ =
        Scratch(std::string("shellopen-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    opener_ = dir_ + "/opener";
    record_ = dir_ + "/record";
    // Writes the argument count and the first argument on two lines, then exits with
    // FW_OPENER_EXIT or 0. The temporary stream closes at the end of the statement, so the script
    // is complete before it is run.
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record_
                           << "\"\nexit ${FW_OPENER_EXIT:-0}\n";
    fs::SetMode(opener_, 0755);
    proc::SetShellOpenProgram(opener_);
    doc_ = dir_ + "/index.html";
    std::ofstream(doc_) << "<html></html>";
  }
  void TearDown() override {
    proc::SetShellOpenProgram("");
    unsetenv("FW_OPENER_EXIT");
  }
  // The opener may still be running when ShellOpen answers (a slow opener
  // counts as having taken the target), so wait for its two lines.
  std::string Recorded() {
    std::string text;
    for (int i = 0; i < 600; ++i) {
      text.clear();
      // The shell creates the record before printf fills it, so an existing file may still be
      // empty; two newlines mark it as complete.
      if (fs::ReadFile(record_, &text) && std::count(text.begin(), text.end(), '\n') >= 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Removed so that the next row cannot read this row's record.
    fs::RemoveFile(record_);
    return text;
  }
  std::string dir_, opener_, record_, doc_;
};

TEST_F(ShellOpenTest, OpensAddressesAndDocumentsAsOneArgument) {
  // Left is the target given, right the argument the opener must get. Web and mail addresses pass
  // unchanged, while file addresses become plain paths, with %2E decoded to a dot.
  const std::pair<std::string, std::string> rows[] = {
      {"http://example.com/a?b=1&c=2", "http://example.com/a?b=1&c=2"},
      {"HTTPS://example.com/x;$(rm)`y`", "HTTPS://example.com/x;$(rm)`y`"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"\"file://" + doc_ + "\"", doc_},
      {"file://" + dir_ + "/index%2Ehtml", doc_},
      {doc_, doc_},
      {dir_, dir_},
  };
  for (const auto& [target, argument] : rows) {
    EXPECT_TRUE(proc::IsShellOpenable(target)) << target;
    std::string error;
    EXPECT_TRUE(proc::ShellOpen(target, &error)) << target << ": " << error;
    EXPECT_EQ(Recorded(), "1\n" + argument + "\n") << target;
  }
}

TEST_F(ShellOpenTest, RefusesProgramsAndOtherSchemes) {
  std::string script = dir_ + "/tool.sh", desktop = dir_ + "/app.desktop", exe = dir_ + "/run-me";
  std::ofstream(script) << "echo hi";
  std::ofstream(desktop) << "[Desktop Entry]";
  std::ofstream(exe) << "data";
  // The name has no telling extension, so only the permission bit can cause the refusal. The
  // script and the desktop file have no such bit and are refused for their type.
  fs::SetMode(exe, 0700);
  const std::string rows[] = {
      "javascript:alert(1)",
      "ftp://example.com/x",
      "http://a b",
      "http://a\nb",
      "-e",
      "",
      script,
      desktop,
      exe,
      opener_,
      "/bin/ls",
      dir_ + "/missing.html",
      "file:///bin/ls",
  };
  for (const std::string& target : rows) {
    EXPECT_FALSE(proc::IsShellOpenable(target)) << target;
    EXPECT_FALSE(proc::ShellOpen(target)) << target;
  }
  EXPECT_FALSE(fs::Exists(record_));
}

TEST_F(ShellOpenTest, ReportsTheOpenersFailure) {
  // The opener inherits this variable from the test process and exits with 4, which the error text
  // must mention.
  setenv("FW_OPENER_EXIT", "4", 1);
  std::string error;
  EXPECT_FALSE(proc::ShellOpen(doc_, &error));
  EXPECT_NE(error.find("4"), std::string::npos);
  proc::SetShellOpenProgram(dir_ + "/no-such-opener");
  EXPECT_FALSE(proc::ShellOpen(doc_));
}

}  // namespace
