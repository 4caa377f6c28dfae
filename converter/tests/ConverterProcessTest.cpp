// Runs QvSwfMaker as the publishing library does: a parameter text built and
// enciphered under a fresh key, passed as two arguments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "shared/ConverterParameters.h"
#include "platform/testing/TestSupport.h"
#include "converter/base/tests/TestFiles.h"
#include "converter/tests/data/DriverDecks.h"
#include "shared/TextConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kStart = ":wstart:converter:start:wend:\n";
const std::string kDone = ":wstart:converter:done:wend:\n";

struct Result {
  std::string out;
  int status = -1;
};

// Runs a program of the installation tree's converter folder.
Result RunProgram(const std::string& name, const std::vector<std::string>& args, const std::string& cwd) {
  std::string program = std::string(FW_TEST_TREE) + "/pptconversion/" + name;
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  Result r;
  if (rc == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, n);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  return r;
}

Result RunConverter(const std::vector<std::string>& args, const std::string& cwd) {
  return RunProgram("QvSwfMaker", args, cwd);
}

// The path as the parameter text carries it.
std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

const std::string kDeck = std::string(FW_TEST_DATA_DIR) + "/one-sound.ppt";

// A run into a folder it cannot write in stops after the import.
const std::string kUnwritableExport =
    " Stack=Converter::normalMode-&gt;Converter::Convert:The export folder cannot be written in. Reason=";

// The log's messages at the information level: the start, the errors and the
// final message, without the lines that announce the export steps.
std::vector<std::string> WithoutStepLines(std::vector<std::string> m) {
  std::erase_if(m, [](const std::string& line) {
    return line.rfind(" INFO:", 0) == 0 && line.rfind(" INFO:Debug level", 0) != 0 &&
           line.rfind(" INFO:Conversion ", 0) != 0;
  });
  return m;
}

// What the converter writes for a deck of the given slide ids, beside the
// log and the statistics.
void ExpectWholeExport(const std::string& out, const std::vector<int>& slideIds) {
  for (const char* name : {"presentation.xml", "Statistics.xml"}) {
    const std::string path = out + "/" + name;
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
  }
  for (size_t k = 1; k <= slideIds.size(); ++k) {
    EXPECT_TRUE(fs::exists(out + "/slide_" + std::to_string(k) + ".xml")) << k;
    char movie[32];
    std::snprintf(movie, sizeof movie, "/slide_%08d.swf", slideIds[k - 1]);
    EXPECT_TRUE(fs::exists(out + movie)) << movie;
  }
  bool fontMovie = false;
  for (const auto& e : fs::directory_iterator(out + "/fonts")) fontMovie |= e.path().extension() == ".swf";
  EXPECT_TRUE(fontMovie);
}

// The two arguments for a parameter text.
std::vector<std::string> Enciphered(const std::string& text) {
  std::string key = MakeRunKey(1234);
  return {EncipherConverterParameters(text, key), key};
}

class ConverterProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = Scratch(std::string("proc-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ + "/cwd");
    fs::create_directories(root_ + "/cfg");
    WriteAll(root_ + "/cfg/pptconversion_config.xml", "<xml><mode>normal</mode></xml>");
    // The forms without a configuration folder read the application-data
    // folders: keep them inside the test's own folder.
    setenv("XDG_DATA_HOME", (root_ + "/user-data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root_ + "/common-data").c_str(), 1);
  }
  // The parameter text of the publishing library for these paths.
  std::string Parameters(const std::string& presentation, const std::string& output) {
    ConverterParameterFields f;
    f.presentation = Utf8ToWide(presentation);
    f.output = Utf8ToWide(output);
    f.configFolder = Utf8ToWide(root_ + "/cfg");
    f.soundQuality = u"13";
    return FormatConverterParameters(f);
  }
  // The log's messages in order, each without its markup.
  static std::vector<std::string> Messages(const std::string& page) {
    std::vector<std::string> out;
    for (size_t p = page.find("<br><font"); p != std::string::npos; p = page.find("<br><font", p + 1)) {
      size_t s = page.find('>', page.find('>', p) + 1) + 1;
      out.push_back(page.substr(s, page.find("</font>", s) - s));
    }
    return out;
  }
  // A run that stopped at the import: the start line, exactly one error
  // (the import's, as the run's last message before the final one),
  // the final message with the error count, the statistics block, and a
  // well-formed Statistics.xml in the output folder.
  void ExpectFailedRun(const std::string& out, const std::string& shownName, const std::string& fileName,
                       int sizeKB) {
    std::string page = ReadAll(out + "/convertLog.html");
    std::vector<std::string> m = WithoutStepLines(Messages(page));
    ASSERT_EQ(m.size(), 4u) << page;
    EXPECT_EQ(m[0], " INFO:Debug level switched to 0.");
    EXPECT_EQ(m[1], " INFO:Conversion of the file=<B>" + shownName + "</B> started...");
    const int errors = static_cast<int>(m.size()) - 3;
    for (int i = 0; i < errors; ++i)
      EXPECT_EQ(m[2 + i].rfind("<b>ERROR (major):[" + std::to_string(i) + "]</b> Stack=", 0), 0u) << m[2 + i];
    EXPECT_EQ(
        m[m.size() - 2].rfind(
            "<b>ERROR (major):[" + std::to_string(errors - 1) + "]</b> Stack=Converter::normalMode-&gt;", 0),
        0u)
        << m[m.size() - 2];
    EXPECT_EQ(m.back(),
              " INFO:Conversion finished with errors! Number of errors=" + std::to_string(errors) + ".");
    EXPECT_NE(page.find("Number of errors = " + std::to_string(errors) +
                        "</font></li>    </ul>    <hr>  </body></html>"),
              std::string::npos);
    std::string stats = out + "/Statistics.xml";
    EXPECT_EQ(std::system(("xmllint --noout '" + stats + "'").c_str()), 0);
    std::string xml = ReadAll(stats);
    EXPECT_NE(xml.find("<filename><![CDATA[" + fileName + "]]></filename>\r\n<filesize>" +
                       std::to_string(sizeKB) + "</filesize>"),
              std::string::npos)
        << xml;
  }
  std::string root_;
};

TEST_F(ConverterProcessTest, NoArgumentsSayEmptyArgs) {
  Result r = RunConverter({}, root_ + "/cwd");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kStart + ":wstart:converter:emptyargs:wend:\n" + kDone);
  EXPECT_FALSE(fs::exists(root_ + "/cwd/convertLog.html"));
}

TEST_F(ConverterProcessTest, UndecipherableArgumentsEndAfterTheStartLine) {
  std::vector<std::string> good = Enciphered(Parameters(root_ + "/a.ppt", root_ + "/cwd"));
  const std::vector<std::vector<std::string>> cases = {
      {good[0].substr(0, 20), good[1]},                   // 10 bytes: not a multiple of 8
      {good[0]},                                          // no key
      {good[0], ""},                                      // empty key
      {"", good[1]},                                      // nothing to decipher
      {good[0], MakeRunKey(99)},                          // the wrong key: no parameter text comes out
      Enciphered("C:\\a.ppt/C:\\out/C:\\cfg\\/0/0/0/5"),  // no closing ">"
  };
  for (const auto& args : cases) {
    Result r = RunConverter(args, root_ + "/cwd");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kStart);
    EXPECT_TRUE(fs::is_empty(root_ + "/cwd"));
  }
}

TEST_F(ConverterProcessTest, MissingInput) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  std::string out = root_ + "/out";  // made by the run
  std::string input = root_ + "/x]]>y<missing>.ppt";
  Result r = RunConverter(Enciphered(Parameters(input, out)), root_ + "/cwd");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kStart + kDone);
  ExpectFailedRun(out, root_ + "/x]]&gt;y&lt;missing&gt;.ppt", "x]]]]><![CDATA[>y<missing>.ppt", 0);
}

TEST_F(ConverterProcessTest, FileThatIsNotAPresentation) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  // A non-ASCII name travels as UTF-8 and comes out as it went in.
  std::string out = root_ + "/out caf\xc3\xa9";
  fs::create_directories(out);
  std::string input = root_ + "/notes & caf\xc3\xa9.ppt";
  WriteAll(input, std::string(3000, 'x'));
  Result r = RunConverter(Enciphered(Parameters(input, out)), root_ + "/cwd");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kStart + kDone);
  ExpectFailedRun(out, root_ + "/notes &amp; caf\xc3\xa9.ppt", "notes & caf\xc3\xa9.ppt", 2);
}

TEST_F(ConverterProcessTest, OneCommandLineTextWithBothQuotedArguments) {
  std::vector<std::string> args = Enciphered(Parameters(root_ + "/a.ppt", root_ + "/out"));
  fs::create_directories(root_ + "/out");
  Result r = RunConverter({"\"" + args[0] + "\" \"" + args[1] + "\""}, root_ + "/cwd");
  EXPECT_EQ(r.out, kStart + kDone);
  EXPECT_TRUE(fs::exists(root_ + "/out/convertLog.html"));
}

TEST_F(ConverterProcessTest, FieldCountForms) {
  const std::string cfg = root_ + "/cfg";
  const std::string batch = root_ + "/batch";
  fs::create_directories(batch);
  WriteAll(batch + "/pptconversion_config.xml", "<xml><mode>batch</mode></xml>");
  auto bs = [](std::string p) {
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  };
  const std::string in = bs(root_ + "/in.ppt");
  const std::string out = root_ + "/out";
  struct Case {
    std::string text;
    std::string logFolder;  // where convertLog.html lands
    std::string final;      // final message, or its start
    bool statistics;        // Statistics.xml beside the log
  };
  const std::string errors = "Conversion finished with errors! Number of errors=";
  const Case cases[] = {
      // One field: the log goes to the current folder.
      {in + ">", root_ + "/cwd", errors, false},
      // Two slashes in a row are one separator: two fields.
      {in + "//" + bs(out) + ">", out, errors, true},
      // A configuration folder whose file says batch: nothing is converted.
      {in + "/" + bs(out) + "/" + bs(batch) + "\\>", out, "Conversion successfully done.", false},
      {in + "/" + bs(out) + "/" + bs(batch) + "\\/4/1>", out, "Conversion successfully done.", false},
      // More than seven fields: configuration only, log still beside field 2.
      {in + "/" + bs(out) + "/" + bs(cfg) + "\\/1/0/5/5/8>", out, errors, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(out);
    fs::create_directories(out);
    fs::remove(root_ + "/cwd/convertLog.html");
    Result r = RunConverter(Enciphered(c.text), root_ + "/cwd");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, kStart.size()), kStart);
    EXPECT_EQ(r.out.substr(r.out.size() - kDone.size()), kDone);
    std::vector<std::string> m = Messages(ReadAll(c.logFolder + "/convertLog.html"));
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().rfind(" INFO:" + c.final, 0), 0u) << m.back();
    EXPECT_EQ(fs::exists(out + "/Statistics.xml"), c.statistics);
  }
}

TEST_F(ConverterProcessTest, ARealPresentationIsConvertedWhole) {
  FW_NEED_CORPUS_AND_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  std::string input = (fw_test::CorpusFolder() / "38256.ppt").string();
  ASSERT_TRUE(fs::exists(input)) << input;
  std::string out = root_ + "/out caf\xc3\xa9";  // the export folder's name survives the code page
  Result r = RunConverter(Enciphered(Parameters(input, out)), root_ + "/cwd");
  EXPECT_EQ(r.out.rfind(kStart + ":wstart:converter:numofshapes:", 0), 0u) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - kDone.size()), kDone);
  std::vector<std::string> m = WithoutStepLines(Messages(ReadAll(out + "/convertLog.html")));
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m.back(), " INFO:Conversion successfully done.");
  std::string xml = ReadAll(out + "/Statistics.xml");
  EXPECT_NE(xml.find("<filename><![CDATA[38256.ppt]]></filename>\r\n<filesize>62</filesize>"),
            std::string::npos);
  EXPECT_EQ(xml.find("(including hidden slides)\" value=\"0\""), std::string::npos) << xml;
  EXPECT_TRUE(fs::exists(out + "/presentation.xml"));
  EXPECT_EQ(std::system(("xmllint --noout '" + out + "/Statistics.xml'").c_str()), 0);
}

// The deck's sound is converted by the run: its progress lines come between
// the slides' and the multimedia's, and the statistics count it.
TEST_F(ConverterProcessTest, TheDecksSoundIsConvertedWithTheSlides) {
  FW_NEED_TOOL(fw_test::Installed("xmllint") && fw_test::Installed("lame"), "needs xmllint and lame");
  const pptfix::Bytes built = driverdecks::OneSoundDeck();
  ASSERT_EQ(ReadAll(kDeck), std::string(built.begin(), built.end())) << "run make_driver_decks";
  std::string out = root_ + "/out";
  Result r = RunConverter(Enciphered(Parameters(kDeck, out)), root_ + "/cwd");
  EXPECT_EQ(r.out, kStart +
                       ":wstart:converter:numofshapes:1:wend:\n:wstart:converter:nextshape:wend:\n"
                       ":wstart:converter:numofsounds:1:wend:\n:wstart:converter:nextsound:wend:\n"
                       ":wstart:converter:numofmultimedia:0:wend:\n"
                       ":wstart:converter:startedinstances:wend:\n:wstart:converter:nextinstance:wend:\n"
                       ":wstart:converter:startedelements:wend:\n:wstart:converter:nextelement:wend:\n" +
                       kDone);
  std::string page = ReadAll(out + "/convertLog.html");
  EXPECT_EQ(WithoutStepLines(Messages(page)).back(), " INFO:Conversion successfully done.");
  EXPECT_NE(page.find(">Total number of sounds = 1<"), std::string::npos);
  EXPECT_NE(page.find(">Number of processed sounds = 1<"), std::string::npos);
  std::string xml = ReadAll(out + "/Statistics.xml");
  EXPECT_NE(xml.find("<attribute name=\"Converted sounds\" value=\"1\"/>\r\n"
                     "<attribute name=\"Total number of sounds\" value=\"1\"/>"),
            std::string::npos)
      << xml;
  ExpectWholeExport(out, {256});
}

// Folder and file names the active code page cannot hold (here Cyrillic)
// reach the converter as they are, whether the parameters come from a
// caller or from qvconvert.
TEST_F(ConverterProcessTest, CyrillicFolderAndFileNames) {
  FW_NEED_TOOL(fw_test::Installed("xmllint") && fw_test::Installed("lame"), "needs xmllint and lame");
  const std::string folder = root_ + "/Презентация";
  const std::string input = folder + "/Звук и текст.ppt";
  fs::create_directories(folder);
  fs::copy_file(kDeck, input);
  const std::string out = folder + "/Результат";  // made by the run
  Result r = RunConverter(Enciphered(Parameters(input, out)), root_ + "/cwd");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - kDone.size()), kDone);
  std::vector<std::string> m = WithoutStepLines(Messages(ReadAll(out + "/convertLog.html")));
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1], " INFO:Conversion of the file=<B>" + input + "</B> started...");
  EXPECT_EQ(m[2], " INFO:Conversion successfully done.");
  ExpectWholeExport(out, {256});
  EXPECT_TRUE(fs::is_empty(root_ + "/cwd"));

  const std::string qvOut = folder + "/Выход";
  Result q = RunProgram("qvconvert", {input, qvOut}, root_ + "/cwd");
  EXPECT_EQ(q.status, 0) << q.out;
  EXPECT_NE(q.out.find("qvconvert: Conversion successfully done.\n"), std::string::npos) << q.out;
  EXPECT_NE(ReadAll(qvOut + "/Statistics.xml").find("<filename><![CDATA[Звук и текст.ppt]]></filename>"),
            std::string::npos);
}

// A path the run cannot use is a logged error; the log and Statistics.xml
// go where the run can write them (the current folder when the output
// folder cannot take them). Parameter texts with bytes that are not UTF-8
// come from no writer of ours but are met all the same.
TEST_F(ConverterProcessTest, PathsTheRunCannotUseAreLoggedErrors) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  const std::string cwd = root_ + "/cwd";
  WriteAll(root_ + "/a file", "x");
  fs::copy_file(kDeck, root_ + "/in\xff.ppt");
  struct Case {
    std::string input, output;
    std::string logFolder;            // convertLog.html and Statistics.xml
    std::vector<std::string> errors;  // each error's text, or its start
  };
  const std::string notUtf8 = "its name is not UTF-8 text";
  auto unusable = [](const std::string& shown, const std::string& why) {
    return std::vector<std::string>{
        "The output folder '" + shown + "' cannot be used: " + why +
            ". The log is written in the current folder.",
        "Statistics.xml cannot be written in the folder '" + shown + "': " + why + ".", kUnwritableExport};
  };
  const Case cases[] = {
      {kDeck, root_ + "/a file/out", cwd, unusable(root_ + "/a file/out", "Not a directory")},
      // The run makes one level of the output folder, not its parents.
      {kDeck, root_ + "/missing/out", cwd, unusable(root_ + "/missing/out", "No such file or directory")},
      {kDeck,
       root_ + "/out\xff",
       cwd,
       {"The output folder '" + root_ + "/out\xc3\xbf' cannot be used: " + notUtf8 +
            ". The log is written in the current folder.",
        " Stack=Converter::normalMode-&gt;Presentation::Import:The output folder cannot be used: " + notUtf8,
        "Statistics.xml cannot be written in the folder '" + root_ + "/out\xc3\xbf': " + notUtf8 + "."}},
      {root_ + "/in\xff.ppt",
       root_ + "/out",
       root_ + "/out",
       {" Stack=Converter::normalMode-&gt;Presentation::Import:The presentation path cannot be used: " +
        notUtf8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    fs::remove_all(cwd);
    fs::create_directories(cwd);
    std::string text = Backslashed(c.input) + "/" + Backslashed(c.output) + "/" +
                       Backslashed(root_ + "/cfg") + "\\/0/0/0/5>";
    Result r = RunConverter(Enciphered(text), cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kStart + kDone);
    std::vector<std::string> m = WithoutStepLines(Messages(ReadAll(c.logFolder + "/convertLog.html")));
    ASSERT_EQ(m.size(), c.errors.size() + 3);
    for (size_t i = 0; i < c.errors.size(); ++i) {
      std::string head = "<b>ERROR (major):[" + std::to_string(i) + "]</b>";
      EXPECT_EQ(m[2 + i].substr(0, head.size() + c.errors[i].size()), head + c.errors[i]);
    }
    EXPECT_EQ(m.back(), " INFO:Conversion finished with errors! Number of errors=" +
                            std::to_string(c.errors.size()) + ".");
    std::string stats = c.logFolder + "/Statistics.xml";
    EXPECT_EQ(std::system(("xmllint --noout '" + stats + "'").c_str()), 0);
  }
  EXPECT_FALSE(fs::exists(root_ + "/missing"));
}

// qvconvert with its standard output on a terminal (a pseudo-terminal):
// what a user watching it sees.
Result RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd) {
  std::string program = std::string(FW_TEST_TREE) + "/pptconversion/qvconvert";
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  Result r;
  if (rc == 0) {
    char buf[4096];
    // The terminal's end reads EIO once the last writer has gone.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) r.out.append(buf, n);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(master);
  return r;
}

// On a terminal a bar stands for the progress lines, which go only to a
// pipe; either way the end tells the log's errors. The configuration read
// is the user's, else the machine's, else the installation's own, and no
// warning names a file that is not there.
TEST_F(ConverterProcessTest, QvconvertShowsABarOnATerminalTheReasonsOfTheLogAndReadsTheConfigurationThatIsThere) {
  const std::string input = root_ + "/Not a deck.ppt";
  WriteAll(input, "this is no presentation");
  const std::string reason =
      "qvconvert:   ERROR (major):[0] Stack=Converter::normalMode->Presentation::Import->Presentation::Import:File "
      "is not a PPT presentation!";
  Result piped = RunProgram("qvconvert", {input, root_ + "/piped"}, root_ + "/cwd");
  EXPECT_EQ(piped.status, 3) << piped.out;
  EXPECT_EQ(piped.out.rfind(kStart + kDone, 0), 0u) << "the protocol lines pass to a pipe as they are\n"
                                                    << piped.out;
  EXPECT_NE(piped.out.find("qvconvert: Conversion finished with errors! Number of errors=1.\n" + reason),
            std::string::npos)
      << piped.out;
  EXPECT_NE(piped.out.find("qvconvert: log " + root_ + "/piped/convertLog.html\n"), std::string::npos);
  EXPECT_EQ(piped.out.find("Could not load configuration file"), std::string::npos) << piped.out;

  Result shown = RunOnTerminal({input, root_ + "/shown"}, root_ + "/cwd");
  EXPECT_EQ(shown.status, 3) << shown.out;
  EXPECT_EQ(shown.out.find(":wstart:"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\r\033[K[..............................]   1%  reading"), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("\r\033[K[##############################] 100%  done"), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("qvconvert: Conversion finished with errors! Number of errors=1.\r\n" + reason),
            std::string::npos)
      << shown.out;
  EXPECT_EQ(shown.out.find("Could not load configuration file"), std::string::npos) << shown.out;

  // A configuration in batch mode converts nothing: the run ends without
  // an error, which shows which file it read.
  for (const char* folder : {"/user-data", "/common-data"}) {
    SCOPED_TRACE(folder);
    const std::string config = root_ + folder + "/Vandrelite/Fenwright/4.0/pptconversion_config.xml";
    fs::create_directories(fs::path(config).parent_path());
    WriteAll(config, "<xml><mode>batch</mode></xml>");
    Result batch = RunProgram("qvconvert", {input, root_ + "/batch"}, root_ + "/cwd");
    EXPECT_EQ(batch.status, 0) << batch.out;
    fs::remove(config);
  }
}

TEST(ConverterParametersTest, PathsTravelAsUtf8OrAreRefused) {
  struct Case {
    std::u16string presentation;
    std::string text;  // empty: refused
    std::string whyNot;
  };
  const Case cases[] = {
      {u"/Доклады/отчёт.ppt", "\\Доклады\\отчёт.ppt/\\out/\\cfg\\/0/0/0/5>", ""},
      {u"/a\\b.ppt", "",
       "the presentation path holds a \"\\\", which the converter would read as a separator"},
      {u"/a\nb.ppt", "", "the presentation path holds a control character"},
      {u"/a" + std::u16string(1, char16_t(0xDC00)) + u".ppt", "",
       "the presentation path holds a broken surrogate pair"},
      {u"/" + std::u16string(4096, u'x'), "", "the paths are too long"},
  };
  for (const Case& c : cases) {
    ConverterParameterFields f;
    f.presentation = c.presentation;
    f.output = u"/out";
    f.configFolder = u"/cfg";
    std::string whyNot = "unset";
    EXPECT_EQ(FormatConverterParameters(f, &whyNot), c.text);
    EXPECT_EQ(whyNot, c.whyNot);
  }
  // A character outside the basic plane survives as its four UTF-8 bytes.
  ConverterParameterFields f;
  f.presentation = u"/\U0001F600.ppt";
  f.output = u"/o";
  f.configFolder = u"/c";
  EXPECT_EQ(FormatConverterParameters(f), "\\\xf0\x9f\x98\x80.ppt/\\o/\\c\\/0/0/0/5>");
}

}  // namespace
