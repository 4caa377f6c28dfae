/*
 * Pins how failures travel through guarded code into the log. A guarded method turns a foreign
 * exception into a WException; the loop guard logs a WException and goes on to the next item,
 * while a foreign exception raised by the item itself ends the loop as a new WException. Each
 * guard passed puts its name in front of the stack text, joined by "->", which the log page shows
 * escaped.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/base/tests/TestFiles.h"
#include "platform/codepage/CodePage.h"

namespace {

TEST(WExceptionTest, WideGettersReadUtf8AndCodePageText) {
  // The code page is shared by the whole process, so it is put back at the end; the checks between
  // are EXPECTs, which do not return early and skip that.
  const int saved = platform::codepage::ActiveCodePage();
  platform::codepage::SetActiveCodePage(1252);
  struct Case {
    WException e;
    std::u16string message, stack;
  };
  // The same accented letter arrives as UTF-16, as the UTF-8 bytes C3 A9 and as the lone byte E9,
  // which is not valid UTF-8 and so is read by the code page.
  const Case cases[] = {
      {WException(u"caf\u00e9 \u65e5", u"", u"Wave::Resample", 0), u"caf\u00e9 \u65e5", u"Wave::Resample"},
      {WException("caf\xc3\xa9", "", "Sound::Export2SWF", 0), u"caf\u00e9", u"Sound::Export2SWF"},
      {WException("caf\xe9", "", "S\xe9lection::Run", 0), u"caf\u00e9", u"S\u00e9lection::Run"},  // 1252
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.e.GetMessageText(), c.message);
    EXPECT_EQ(c.e.GetStackText(), c.stack);
  }
  WException grown(u"m", u"", u"Shape::IsSound", 0);
  grown.AddToStack("Slide::Export2SWF");
  EXPECT_EQ(grown.GetStackText(), u"Slide::Export2SWF->Shape::IsSound");
  // An empty stack still gets the separator, so the text ends in "->".
  WException empty("m", "", "", 0);
  empty.AddToStack("List::Export2SWF");
  EXPECT_EQ(empty.GetStackText(), u"List::Export2SWF->");
  platform::codepage::SetActiveCodePage(saved);
}

// A loop over items that succeed (0), raise a WException (1), fail with
// anything else inside a guarded method (2) or fail with anything else
// themselves (3), each item guarded; `ran` gets the items that ran.
void RunLoop(ConversionLog* log, const std::vector<int>& items, const char* firstReason,
             const char* otherReason, std::vector<int>& ran) {
  for (size_t i = 0; i < items.size(); ++i) {
    GuardedLoopItem(log, "Slide::Export2SWFSeparately", i == 0 ? firstReason : otherReason, [&] {
      // Recorded before anything is raised, so a failing item counts as run.
      ran.push_back(int(i));
      if (items[i] == 1) throw WException("bad shape", "why", "Shape::Export2SWF", 2);
      // Guarded hands the loop a WException, so this item is survivable; the same runtime_error
      // raised directly, as for 3, is not.
      if (items[i] == 2) Guarded("Shape::IsSound", [] { throw std::runtime_error("boom"); });
      if (items[i] == 3) throw std::runtime_error("boom");
    });
  }
}

TEST(GuardedLoopTest, WExceptionsAreLoggedAndTheLoopGoesOn) {
  const std::string path = Scratch("guarded_loop.html");
  {
    // The inner block ends the log's life before its page is read back.
    ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
    std::vector<int> ran;
    RunLoop(&log, {1, 0, 1, 0}, kFirstForLoopReason, kSecondForLoopReason, ran);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(log.GetErrorCount(), 2);
  }
  const std::string text = ReadAll(path);
  EXPECT_EQ(
      Occurrences(text, "Stack=Slide::Export2SWFSeparately-&gt;Shape::Export2SWF:bad shape. Reason=why"), 2)
      << text;
  // Without a log the failed item is dropped and the loop goes on.
  std::vector<int> ran;
  // Item 0 fails and item 1 must still run, with nowhere to log.
  RunLoop(nullptr, {1, 0}, kFirstForLoopReason, kSecondForLoopReason, ran);
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

TEST(GuardedLoopTest, OtherFailuresEndTheLoopWithTheItemsReason) {
  struct Case {
    std::vector<int> items;
    const char *first, *other, *reason;
    size_t ran;
  };
  // In the second case item 0 succeeds, item 1 fails inside a guarded method and is dropped, and
  // item 2 ends the loop with the reason for later items: three ran, the fourth did not.
  const Case cases[] = {
      {{3, 0}, kFirstObjectReason, kOtherObjectsReason, "First object", 1},
      {{0, 2, 3, 0}, kFirstObjectReason, kOtherObjectsReason, "Other objects", 3},
      {{3}, kFirstForLoopReason, kFirstForLoopReason, "first for loop", 1},
      {{0, 3}, kSecondForLoopReason, kSecondForLoopReason, "second for loop", 2},
  };
  for (const Case& c : cases) {
    std::vector<int> ran;
    try {
      RunLoop(nullptr, c.items, c.first, c.other, ran);
      ADD_FAILURE() << "the loop went on";
    } catch (WException& e) {
      // The original "boom" is not carried over, and the stack holds the loop's name alone because
      // no guarded method lay between.
      EXPECT_EQ(e.GetMessage(), "System error occurred!");
      EXPECT_EQ(e.GetReason(), c.reason);
      EXPECT_EQ(e.GetStack(), "Slide::Export2SWFSeparately");
      EXPECT_EQ(e.GetSeverity(), 0);
    }
    EXPECT_EQ(ran.size(), c.ran) << c.reason;
  }
}

TEST(GuardedLoopTest, CatchAllInAGuardedMethodLogsLoopThenMethod) {
  const std::string path = Scratch("guarded_loop_catch_all.html");
  {
    ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
    std::vector<int> ran;
    // The failure passes two guards but is counted once: the inner one has no log and only passes
    // it on.
    RunLoop(&log, {2, 0}, kFirstForLoopReason, kSecondForLoopReason, ran);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(log.GetErrorCount(), 1);
  }
  // Exactly two locations, and nothing behind the empty reason.
  EXPECT_EQ(Occurrences(ReadAll(path),
                        "Stack=Slide::Export2SWFSeparately-&gt;Shape::IsSound:System error "
                        "occurred!. Reason=</font>"),
            1)
      << ReadAll(path);
}

}  // namespace
