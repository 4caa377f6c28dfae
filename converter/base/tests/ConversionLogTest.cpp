/*
 * Checks the log, the exception type with its guards, and the text helpers, mainly by comparing
 * the files a log leaves behind. The log tests share a fixture with a stepping clock, which makes
 * the conversion time predictable. They typically build a log in an inner scope, feed it messages
 * and counts, and read the page back after the scope has ended. Counters are read while the log is
 * still open, because closing it frees the statistics.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "converter/base/tests/TestFiles.h"
#include "platform/testing/TestSupport.h"

namespace {

class ConversionLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    long long t = 1000;
    // The stored function keeps its own t, so each read moves the time on by 5 seconds. The two
    // reads give 1010 - 1005 = 5; a further read in between would make it 10.
    SetStatisticsClock([t]() mutable { return t += 5; });  // 1005 at start, 1010 at close
  }
  // An empty function brings the real clock back, so the stepping one does not reach later tests.
  void TearDown() override { SetStatisticsClock(nullptr); }
};

TEST(WExceptionTest, StackGrowsOutwards) {
  WException e("msg", "why", "Shape::Export2SWF", 2);
  e.AddToStack("Slide::Export2SWF");
  e.AddToStack("WinMain");
  EXPECT_EQ(e.GetStack(), "WinMain->Slide::Export2SWF->Shape::Export2SWF");
  EXPECT_EQ(e.GetSeverity(), 2);
  // U+00E9 becomes the two UTF-8 bytes C3 A9.
  WException w(u"caf\u00e9", u"", u"Wave::Resample", 0);
  EXPECT_EQ(w.GetMessage(), "caf\xc3\xa9");
}

TEST(WExceptionTest, GuardedAddsTheLocationOrMakesASystemError) {
  try {
    Guarded("Outer::Run", [] { Guarded("Inner::Run", [] { throw WException("m", "r", "Leaf::Do"); }); });
    FAIL();
  } catch (WException& e) {
    EXPECT_EQ(e.GetStack(), "Outer::Run->Inner::Run->Leaf::Do");
  }
  try {
    // at(3) on an empty vector throws std::out_of_range. The inner guard turns it into a
    // WException whose stack is just "Inner::Run"; the outer guard then sees a WException and only
    // adds its location.
    Guarded("Outer::Run", [] { Guarded("Inner::Run", [] { std::vector<int>().at(3); }); });
    FAIL();
  } catch (WException& e) {
    EXPECT_EQ(e.GetMessage(), "System error occurred!");
    EXPECT_EQ(e.GetReason(), "");
    EXPECT_EQ(e.GetStack(), "Outer::Run->Inner::Run");
    EXPECT_EQ(e.GetSeverity(), 0);
  }
  // Guarded hands back the body's own result when nothing is thrown.
  EXPECT_EQ(Guarded("X::Y", [] { return 7; }), 7);
}

TEST_F(ConversionLogTest, LevelsFilterMessages) {
  struct Case {
    int debugLevel;
    std::string present, absent;
  };
  // Each row has a text that must be on the page and one that must not. At level 3 no message is
  // held back, so the absent text there is one that no call logs.
  const Case cases[] = {
      {0, "INFO:info", "DEBUG (Level 1)"},
      {1, "DEBUG (Level 1):one.", "DEBUG (Level 2)"},
      {3, "DEBUG (Level 3):three</font>", "Parsing information:never"},
  };
  for (const Case& c : cases) {
    std::string path = Scratch("levels.html");
    {
      // Every pass uses the same path, which works because opening the log empties the file.
      // Parsing and assert levels are both 1, so these two are off only in the first row.
      ConversionLog log(path, ConversionLog::kOutputHtml, c.debugLevel, 1, 1);
      log.Debug("info", 0);
      log.Debug("one", 1);
      log.Debug("two", 2);
      log.DebugW(u"three", 3);
      EXPECT_EQ(log.ParsingInfo("parse"), c.debugLevel >= 1);
      EXPECT_EQ(log.Assert("x > 0", "File.cpp", 12), c.debugLevel >= 1);
      EXPECT_EQ(log.GetAssertCount(), c.debugLevel >= 1 ? 1 : 0);
    }
    std::string page = ReadAll(path);
    EXPECT_NE(page.find(c.present), std::string::npos) << c.debugLevel;
    EXPECT_EQ(page.find(c.absent), std::string::npos) << c.debugLevel;
    EXPECT_EQ(page.find("Parsing information:parse") != std::string::npos, c.debugLevel >= 1);
    // The number in brackets is the count before this assert, hence 0 for the first, and the
    // expression's ">" arrives escaped.
    EXPECT_EQ(page.find("ASSERT:[0]x &gt; 0</b>") != std::string::npos, c.debugLevel >= 1);
  }
}

TEST_F(ConversionLogTest, NonHtmlOutputCountsButWritesOnlyParsingInfo) {
  std::string path = Scratch("plain.log");
  {
    // Output type 1 is not HTML. Debug level 2 would let the level 0 message through, so only the
    // output type can hold it back.
    ConversionLog log(path, 1, 2, 1, 1);
    log.Debug("hidden", 0);
    log.Error("hidden error", 1);
    EXPECT_EQ(log.GetErrorCount(), 1);
    EXPECT_TRUE(log.ParsingInfo("shown"));
  }
  // Comparing the whole file also proves that the page head, the level message and the statistics
  // block are left out.
  EXPECT_EQ(ReadAll(path), "    <br><font color='#FF6600'> Parsing information:shown</font>");
}

TEST_F(ConversionLogTest, ErrorsAreNumberedFromZeroAndExceptionsEscaped) {
  std::string path = Scratch("errors.html");
  {
    ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
    // The three errors share one counter whatever their severity: they are numbered 0, 1 and 2,
    // and the total is 3.
    log.Error("plain", 0);
    log.Error("small", 1);
    WException e("Cannot open <a&b>.ppt", "Reason", "Presentation::Import", 2);
    e.AddToStack("Converter::normalMode");
    log.LogException(e);
    EXPECT_EQ(log.GetErrorCount(), 3);
    log.Close();
    EXPECT_EQ(log.GetErrorCount(), 0);  // no statistics after close
  }
  std::string page = ReadAll(path);
  EXPECT_NE(page.find("<br><font color='#990000'><b>ERROR (normal):[0]</b>plain</font>"), std::string::npos);
  EXPECT_NE(page.find("<br><font color='#CC0000'><b>ERROR (minor):[1]</b>small</font>"), std::string::npos);
  // The whole exception text is escaped, so even the arrow between two stack locations ends in an
  // entity.
  EXPECT_NE(page.find("<br><font color='#FF0000'><b>ERROR (major):[2]</b> Stack=Converter::normalMode-&gt;"
                      "Presentation::Import:Cannot open &lt;a&amp;b&gt;.ppt. Reason=Reason</font>"),
            std::string::npos);
  EXPECT_NE(page.find("Number of errors = 3</font></li>"), std::string::npos);
}

TEST_F(ConversionLogTest, PageHeadStatisticsBlockAndStatisticsFile) {
  FW_NEED_TOOL(fw_test::Installed("xmllint"), "needs xmllint");
  std::string path = Scratch("full.html");
  std::string stats = Scratch("Statistics.xml");
  {
    ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
    // Stops the test at once on failure, since the later checks read this file.
    ASSERT_TRUE(log.OpenStatisticsFile(stats));
    // The pointer is good only until Close, which frees the statistics.
    ConversionStatistics* s = log.GetStatistics();
    // The name holds a CDATA end mark as well as "&" and "<", which must stay unescaped inside the
    // section.
    s->SetFileName("we]]>ird & <name>.ppt");
    s->fileSizeKB = 12;
    s->totalSlides = 4;
    s->totalNotes = 2;
    log.CountProcessedSlide();
    log.CountShape();
    log.CountShape();
    log.AddWarning("Font substitution", "Font 'A\"&<' replaced with 'B'.");
    log.AddWarning(u"Shape substitution", u"\u00e9\u0001");
    log.Debug("Conversion successfully done.", 0);
    log.Close();
    log.Close();  // nothing more
  }
  std::string page = ReadAll(path);
  // rfind with position 0 can match only at the very start, so this is a prefix check.
  EXPECT_EQ(
      page.rfind("<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">  <head>", 0),
      0u);
  EXPECT_NE(page.find("INFO:Debug level switched to 0.</font>"), std::string::npos);
  EXPECT_LT(page.find("Conversion successfully done."), page.find("Statistics:"));
  EXPECT_NE(page.find("<li><font face='Arial, Helvetica, sans-serif'>Conversion time = 5</font></li>"),
            std::string::npos);
  // The "<" after the 2 keeps a larger number such as 20 from matching.
  EXPECT_NE(page.find("Total number of shapes = 2<"), std::string::npos);
  // The exact count would also show a statistics block written twice by the second Close.
  EXPECT_EQ(Occurrences(page, "<li>"), 16);
  EXPECT_EQ(page.find('\n'), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 7), "</html>");

  std::string xml = ReadAll(stats);
  EXPECT_EQ(
      xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!-- File Name: Statistics.xml -->\r\n", 0),
      0u);
  EXPECT_NE(xml.find("<filename><![CDATA[we]]]]><![CDATA[>ird & <name>.ppt]]></filename>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<filesize>12</filesize>\r\n<conversiontime>5</conversiontime>\r\n<warnings>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<attribute name=\"Font substitution\" value=\"Font &apos;A&quot;&amp;&lt;&apos; "
                     "replaced with &apos;B&apos;.\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<attribute name=\"Shape substitution\" value=\"\xc3\xa9\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<attribute name=\"Converted slides\" value=\"1\"/>\r\n"
                     "<attribute name=\"Total number of slides (including hidden slides)\" value=\"4\"/>\r\n"
                     "<attribute name=\"Number of slides with notes\" value=\"2\"/>"),
            std::string::npos);
  // The expected ending is 7 + 2 + 13 = 22 characters long, counting the line break as two.
  EXPECT_EQ(xml.substr(xml.size() - 22), "</info>\r\n</statistics>");
  // xmllint parses the file and exits with 0 only if it is well-formed; the quotes keep the shell
  // from splitting the path.
  EXPECT_EQ(std::system(("xmllint --noout '" + stats + "'").c_str()), 0);
}

TEST_F(ConversionLogTest, NoWarningsMeansNoWarningsElementAndFatalSkipsTheBlock) {
  std::string path = Scratch("fatal.html");
  std::string stats = Scratch("Statistics-nowarn.xml");
  {
    ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
    log.OpenStatisticsFile(stats);
    // Must come before Close, which is where the block would be written.
    log.SetFatal();
    log.Close();
  }
  EXPECT_EQ(ReadAll(stats).find("warnings"), std::string::npos);
  EXPECT_EQ(ReadAll(path).find("Statistics:"), std::string::npos);
}

TEST_F(ConversionLogTest, MissingFolderSkipsWritesButStillCounts) {
  // The folder does not exist, so the log has no file to write to. The error is still counted
  // because the counter lives in the statistics, not in the file.
  ConversionLog log("/nonexistent-folder/x/convertLog.html", ConversionLog::kOutputHtml, 0, 1, 1);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.OpenStatisticsFile("/nonexistent-folder/x/Statistics.xml"));
  log.Error("counted", 0);
  EXPECT_EQ(log.GetErrorCount(), 1);
  log.Close();
}

TEST(LogTextTest, Utf8AndEscapes) {
  // E9 would need two continuation bytes but a space follows, so the text is not UTF-8 and is read
  // in the code page, where 80 is the euro sign.
  EXPECT_EQ(ToUtf8("caf\xe9 \x80"), "caf\xc3\xa9 \xe2\x82\xac");  // code page text
  EXPECT_EQ(ToUtf8("caf\xc3\xa9"), "caf\xc3\xa9");                // already UTF-8
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));                      // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xc3"));                              // cut short
  // The pair D83D DE00 joins to U+1F600, four bytes in UTF-8, while the lone D800 becomes U+FFFD,
  // the bytes EF BF BD.
  EXPECT_EQ(Utf16ToUtf8(u"\xd83d\xde00|\xd800"), "\xf0\x9f\x98\x80|\xef\xbf\xbd");
  // The apostrophes stay because HtmlEscape switches their escaping off.
  EXPECT_EQ(HtmlEscape("<a href='x'>&\""), "&lt;a href='x'&gt;&amp;&quot;");
  EXPECT_EQ(CdataEscape("a]]>b]]>"), "a]]]]><![CDATA[>b]]]]><![CDATA[>");
}

TEST(LogPointerTest, ProcessWideLogIsClearedWithTheLog) {
  {
    ConversionLog log(Scratch("ptr.html"), ConversionLog::kOutputHtml, 0, 1, 1);
    SetConversionLog(&log);
    EXPECT_EQ(GetConversionLog(), &log);
  }
  // Nothing here resets the pointer, so the end of the log itself must clear it, or later callers
  // would reach a destroyed object.
  EXPECT_EQ(GetConversionLog(), nullptr);
}

}  // namespace
