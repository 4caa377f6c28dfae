/*
 * Runs the compressFolder export on small trees in a scratch folder and examines the archives with
 * unzip and zipinfo or byte by byte. SetUp finds the export and only names the source and archive
 * paths; each test creates what it needs, often with MakeTree's four files and one empty folder.
 * The failure tests also count what lies in the scratch folder afterwards, which reveals a work
 * file left behind.
 */
#include "tools/QvTools.h"
#include "tools/tests/ToolsTestSupport.h"
#include "platform/testing/TestSupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>

namespace {

using namespace tools_test;

// An array rather than a pointer, so that sizeof gives the length plus the terminating zero.
const char kComment[] = "Vandrelite Fenwright ZIP";

struct CommandResult {
  int status;
  std::string output;
};

// Error output is merged into the text, so a failed check can show it. The status is -1 when the
// command could not be started or did not exit normally.
CommandResult RunCommand(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code, which has to be taken out of it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Keeps blanks and other special characters from the shell; the path itself must not contain a
// single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The line break at the end of the text adds no empty last line, so the size is the number of
// lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// 2021-03-04 05:06:08 in the test's time zone (UTC).
void SetModified(const fs::path& path) {
  // Access and modification time. The second is even, since the two-second steps of a DOS time
  // would round an odd one down.
  const timeval times[2] = {{1614834368, 0}, {1614834368, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Widens byte by byte, which is right for ASCII only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// While it lives, file permissions bind this thread even when it runs as
// root: the capabilities that override them leave its effective set (the
// permitted set keeps them, so they come back at the end).
class PermissionsBind {
public:
  PermissionsBind() {
    // Version 3 of the interface spreads the capabilities over two 32-bit sets, hence the arrays
    // of two; pid 0 means the calling thread.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    lowered_ = syscall(SYS_capget, &header_, saved_) == 0;
    if (!lowered_) return;
    // Changes go into a copy, because the destructor needs saved_ as it was read.
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // The number picks the word and the bit: CAP_DAC_READ_SEARCH is 2, so word 0, bit 2.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    // Stays true only when the change took effect, so the destructor never restores what was not
    // lowered.
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionsBind() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  // With two copies, the first one destroyed would give the capabilities back too early.
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

class CompressFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Entry times are local times, so the zone must be fixed before anything is packed; tzset
    // makes the change known, as localtime_r need not look at TZ itself.
    setenv("TZ", "UTC", 1);
    tzset();
    compress_ = module_.Find<CompressFolderFunction>("compressFolder");
    ASSERT_NE(compress_, nullptr) << "QvTools.so or its export compressFolder is missing";
    scratch_ = ScratchFolder();
    source_ = scratch_ / "published";
    archive_ = scratch_ / "course.zip";
  }

  // Passes 8-bit texts (wide is 0) and the usual comment; the default level is the strongest
  // compression.
  int Compress(const fs::path& source, const fs::path& archive, int recurse, int level = 9) {
    return compress_(source.c_str(), archive.c_str(), level, kComment, recurse, 0);
  }

  void MakeTree() {
    WriteFile(source_ / "start.html", "<html></html>\n");
    std::string binary;
    // 100000 bytes are more than one copy buffer of 16384: six full reads and a last one of 1696
    // bytes.
    for (int i = 0; i < 100000; ++i) binary += char((i * 7919) % 251);
    WriteFile(source_ / "movie.swf", binary);
    WriteFile(source_ / "Presentation_Files" / "index.html", "index\n");
    WriteFile(source_ / "Presentation_Files" / "media" / "slide_001.swf", "FWS slide\n");
    // Has no files, so no entry for it may appear in the archive.
    fs::create_directories(source_ / "empty");
    // Done after all the writing, which would set the times anew.
    for (const auto& entry : fs::recursive_directory_iterator(source_))
      if (entry.is_regular_file()) SetModified(entry.path());
  }

  std::set<std::string> Names(const fs::path& archive) {
    const CommandResult listed = RunCommand("zipinfo -1 " + Quoted(archive));
    EXPECT_EQ(listed.status, 0) << listed.output;
    // A set makes the comparison independent of the entry order; it also hides a name that occurs
    // twice.
    const auto lines = Lines(listed.output);
    return std::set<std::string>(lines.begin(), lines.end());
  }

  std::vector<fs::path> FolderContent(const fs::path& folder) {
    std::vector<fs::path> content;
    for (const auto& entry : fs::directory_iterator(folder)) content.push_back(entry.path());
    return content;
  }

  ToolsModule module_;
  CompressFolderFunction compress_ = nullptr;
  fs::path scratch_, source_, archive_;
};

TEST_F(CompressFolderTest, ZippedTreeTestsCleanWithSlashNamesDosTimesAndComment) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  MakeTree();
  ASSERT_EQ(Compress(source_, archive_, 1), 0);

  const CommandResult tested = RunCommand("unzip -t " + Quoted(archive_));
  EXPECT_EQ(tested.status, 0) << tested.output;
  EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;

  EXPECT_EQ(Names(archive_),
            (std::set<std::string>{"Presentation_Files/index.html", "Presentation_Files/media/slide_001.swf",
                                   "movie.swf", "start.html"}));

  const CommandResult details = RunCommand("zipinfo -T " + Quoted(archive_));
  int entries = 0;
  for (const std::string& line : Lines(details.output)) {
    // Only the lines of deflated entries hold this mark, so the head and foot lines are passed
    // over.
    if (line.find(" def") == std::string::npos) continue;
    ++entries;
    // The -T option prints times as yyyymmdd.hhmmss, which makes them comparable as text.
    EXPECT_NE(line.find(" 20210304.050608 "), std::string::npos) << line;
  }
  EXPECT_EQ(entries, 4) << details.output;

  const CommandResult comment = RunCommand("unzip -z " + Quoted(archive_));
  EXPECT_NE(comment.output.find(kComment), std::string::npos) << comment.output;
  // Compares the unpacked bytes with the source, across the borders of the copy buffer.
  EXPECT_EQ(RunCommand("unzip -p " + Quoted(archive_) + " movie.swf").output,
            ReadFile(source_ / "movie.swf"));
}

TEST_F(CompressFolderTest, WideTextsAndLevelZeroStoreTheFiles) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  MakeTree();
  const std::u16string source = Wide(source_.string()), archive = Wide(archive_.string()),
                       comment = Wide(kComment);
  // The last three arguments are the UTF-16 comment, recurse and the wide flag, which covers all
  // three texts.
  ASSERT_EQ(compress_(source.c_str(), archive.c_str(), 0, comment.c_str(), 1, 1), 0);
  const CommandResult details = RunCommand("zipinfo " + Quoted(archive_));
  EXPECT_EQ(Lines(details.output).size(), 4u + 3u) << details.output;  // head, 4 entries, foot
  // No deflated entry is listed, so level 0 stored them all.
  EXPECT_EQ(details.output.find("defN"), std::string::npos) << details.output;
  EXPECT_EQ(RunCommand("unzip -t " + Quoted(archive_)).status, 0);
  EXPECT_NE(RunCommand("unzip -z " + Quoted(archive_)).output.find(kComment), std::string::npos);
}

TEST_F(CompressFolderTest, WithoutRecurseOnlyTheFolderItselfIsPacked) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  MakeTree();
  ASSERT_EQ(Compress(source_, archive_, 0x100), 0);  // only the low 8 bits count
  EXPECT_EQ(Names(archive_), (std::set<std::string>{"movie.swf", "start.html"}));
}

TEST_F(CompressFolderTest, EmptyFolderGivesAnArchiveWithOnlyTheComment) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  fs::create_directories(source_);
  ASSERT_EQ(Compress(source_, archive_, 1), 0);
  const std::string bytes = ReadFile(archive_);
  // Only the end record: signature, no entries, the comment.
  ASSERT_EQ(bytes.size(), 22 + sizeof kComment - 1);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x05\x06", 4));
  // Two 16-bit counts, the entries on this disk and in the whole archive, both zero.
  EXPECT_EQ(bytes.substr(8, 4), std::string(4, '\0'));
  EXPECT_EQ(bytes.substr(22), kComment);
  EXPECT_NE(RunCommand("unzip -z " + Quoted(archive_)).output.find(kComment), std::string::npos);
}

TEST_F(CompressFolderTest, MissingSourceFolderCreatesNothing) {
  EXPECT_EQ(Compress(scratch_ / "absent", archive_, 1), 2);
  // Neither the archive nor a work file may have been created.
  EXPECT_TRUE(FolderContent(scratch_).empty());
}

TEST_F(CompressFolderTest, ArchiveThatCannotBeCreatedGivesOne) {
  MakeTree();
  // The work file is made beside the target, so a missing target folder already stops the run
  // there.
  EXPECT_EQ(Compress(source_, scratch_ / "no such folder" / "course.zip", 1), 1);
}

TEST_F(CompressFolderTest, ExistingArchiveIsReplaced) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  MakeTree();
  // The old content is no archive, so the checks below would notice any of it that remained.
  WriteFile(archive_, std::string(5000, 'x'));
  ASSERT_EQ(Compress(source_, archive_, 1), 0);
  EXPECT_EQ(RunCommand("unzip -t " + Quoted(archive_)).status, 0);
  EXPECT_EQ(Names(archive_).size(), 4u);
}

TEST_F(CompressFolderTest, UnreadableFileFailsAndLeavesNoHalfWrittenArchive) {
  MakeTree();
  // Opening works, reading fails: the process's memory at address 0.
  fs::create_symlink("/proc/self/mem", source_ / "Presentation_Files" / "broken.bin");
  const std::string older = "an older archive";
  WriteFile(archive_, older);
  // WZip has its own code 10 for a failed read; the export is expected to report 3, as for a file
  // that does not open.
  EXPECT_EQ(Compress(source_, archive_, 1), 3);
  EXPECT_EQ(ReadFile(archive_), older);
  // The source folder and the older archive are all that may be there.
  EXPECT_EQ(FolderContent(scratch_).size(), 2u) << "a partial archive was left behind";
}

TEST_F(CompressFolderTest, FileThatCannotBeOpenedFails) {
  MakeTree();
  const fs::path locked = source_ / "locked.txt";
  WriteFile(locked, "secret");
  fs::permissions(locked, fs::perms::none);
  // The file is listed (its kind and size are there to see) but refuses to
  // open, for the super-user too.
  PermissionsBind bind;
  const int fd = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  ASSERT_LT(fd, 0) << "the test cannot make a file this process is refused";
  // close was not called after the refused open, so errno is still the one open set.
  ASSERT_EQ(errno, EACCES);
  EXPECT_EQ(Compress(source_, archive_, 1), 3);
  EXPECT_FALSE(fs::exists(archive_));
  // Only the source folder is left.
  EXPECT_EQ(FolderContent(scratch_).size(), 1u) << "no scratch archive is left behind";
}

TEST_F(CompressFolderTest, ArchiveInsideTheSourceFolderIsNotPackedIntoItself) {
  FW_NEED_TOOL(fw_test::Installed("unzip") && fw_test::Installed("zipinfo"), "needs unzip and zipinfo");
  MakeTree();
  const fs::path inside = source_ / "course.zip";
  // The older archive already lies in the folder being packed, and the work file joins it there,
  // so both have to be skipped.
  WriteFile(inside, "stale archive");
  ASSERT_EQ(Compress(source_, inside, 1), 0);
  const auto names = Names(inside);
  EXPECT_EQ(names.count("course.zip"), 0u);
  EXPECT_EQ(names.size(), 4u);
  // The second run meets a real archive from the first; the count would grow to 5 if it were
  // packed.
  ASSERT_EQ(Compress(source_, inside, 1), 0);
  EXPECT_EQ(Names(inside).size(), 4u);
}

TEST_F(CompressFolderTest, NonAsciiNamesAreMarkedAsUtf8) {
  WriteFile(source_ / "caf\xC3\xA9.txt", "menu");
  ASSERT_EQ(Compress(source_, archive_, 1), 0);
  const std::string bytes = ReadFile(archive_);
  // A local file header has 30 bytes, followed by the name, which is 9 bytes long because the
  // accented letter takes two.
  ASSERT_GT(bytes.size(), 30u + 9u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  // The flags are a little-endian word at bytes 6 and 7, so bit 11 is bit 3 of byte 7.
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]) & 0x08, 0x08);  // flag bit 11
  EXPECT_EQ(bytes.substr(30, 9), "caf\xC3\xA9.txt");
}

}  // namespace
