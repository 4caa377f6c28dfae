/*
 * Checks the message box from the outside: its buttons, captions, return value, registry entry,
 * sounds and timers. A test queues its steps with Script().Then and then calls XMessageBox, which
 * returns once a step, a timer or a stored answer has settled the result. The recording driver
 * takes a snapshot before it hands out a step, so snapshot n shows the effect of steps 0 to n-1.
 * Most tests end with ExpectScriptUsedUp, which catches a box that closed too early and left steps
 * over.
 */
#include "shared/XMessageBox.h"

#include <sstream>

#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "shared/tests/UiTestSupport.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// Adds nothing to the fixture and just names the suite; settings home, clock and driver are set up
// anew for each test.
class XMessageBoxTest : public UiTest {};

// The low bits of the style choose the button set and the flag bits add to it. With 3 plus both
// to-all flags, 19 comes right after Yes (6) and 20 right after No (7), giving 6, 19, 7, 20, 2.
// Style 12 shows a lone OK.
TEST_F(XMessageBoxTest, ButtonSets) {
  struct Case {
    uint32_t style;
    std::vector<int> ids;
    std::vector<std::u16string> captions;
  } cases[] = {
      {0, {1}, {u"OK"}},
      {1, {1, 2}, {u"OK", u"Cancel"}},
      {2, {3, 4, 5}, {u"&Abort", u"&Retry", u"&Ignore"}},
      {3, {6, 7, 2}, {u"&Yes", u"&No", u"Cancel"}},
      {3 | kMbYesToAll | kMbNoToAll,
       {6, 19, 7, 20, 2},
       {u"&Yes", u"Y&es to All", u"&No", u"N&o to All", u"Cancel"}},
      {4 | kMbNoToAll, {6, 7, 20}, {u"&Yes", u"&No", u"N&o to All"}},
      {5, {4, 2}, {u"&Retry", u"Cancel"}},
      {6, {2, 10, 11}, {u"Cancel", u"&Try Again", u"&Continue"}},
      {7, {11, 3}, {u"&Continue", u"&Abort"}},
      {8, {14, 15, 2}, {u"&Skip", u"S&kip All", u"Cancel"}},
      {9, {5, 16, 2}, {u"&Ignore", u"I&gnore All", u"Cancel"}},
      {12, {1}, {u"OK"}},
      {1 | kMbHelp, {1, 2, 300}, {u"OK", u"Cancel", u"&Help"}},
  };
  for (const Case& c : cases) {
    // The click has to be queued first, because the call below does not return until a step ends
    // the box.
    Script().Then(UiStep::Click(c.ids.back() == 300 ? 1 : c.ids.front()));
    uint32_t r = XMessageBox(nullptr, u"Text", u"Caption", c.style | kMbNoResources);
    // A fatal check, since back() on an empty vector would be undefined.
    ASSERT_FALSE(Script().snapshots.empty());
    const auto& shot = Script().snapshots.back();
    EXPECT_EQ(shot.PushButtonIds(), c.ids) << c.style;
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(shot.Find(c.ids[i])->text, c.captions[i]) << c.style;
    EXPECT_EQ(r, static_cast<uint32_t>(c.ids.back() == 300 ? 1 : c.ids.front()));
  }
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, CaptionsComeFromStringResourcesUnlessTheBuiltInOnesAreAsked) {
  // Declared before the parameters that point to it, so it outlives both boxes. String 9007 is the
  // caption of the Yes button (id 6); No is left out on purpose to show the fallback.
  Module strings(u"strings");
  strings.AddString(9007, u"&Ja");
  strings.AddString(500, u"Weiter?");
  strings.AddString(501, u"Frage");
  XMessageBoxParams p;
  p.stringsInstance = &strings;
  Script().Then(UiStep::Click(6)).Then(UiStep::Click(6));
  XMessageBox(nullptr, XText::Resource(500), XText::Resource(501), kMbYesNo, &p);
  EXPECT_EQ(Script().snapshots[0].Find(6)->text, u"&Ja");
  EXPECT_EQ(Script().snapshots[0].Find(7)->text, u"&No");  // no resource: built-in text
  EXPECT_EQ(Script().snapshots[0].caption, u"Frage");
  EXPECT_EQ(Script().snapshots[0].texts.at(kIdXmbText), u"Weiter?");
  // Same parameters and module as before, yet the style bit makes the box pass over string 9007.
  XMessageBox(nullptr, u"t", u"c", kMbYesNo | kMbNoResources, &p);
  EXPECT_EQ(Script().snapshots[1].Find(6)->text, u"&Yes");
  // Caller captions win; an empty Report caption keeps the record's one.
  XMessageBoxParams q;
  // The captions array counts only with this flag set. The Report button needs no style bit: the
  // style below is plain kMbOk, and the report function brings the button up.
  q.useCallerCaptions = 1;
  q.captions[static_cast<int>(XmbCaption::kOk)] = u"Fine";
  q.reportCaption = u"Send";
  q.reportFunction = [](const std::u16string&, uint32_t) {};
  Script().Then(UiStep::Click(1));
  XMessageBox(nullptr, u"t", u"c", kMbOk, &q);
  EXPECT_EQ(Script().snapshots[2].Find(1)->text, u"Fine");
  EXPECT_EQ(Script().snapshots[2].Find(kIdXmbReport)->text, u"Send");
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, RememberedAnswerIsAskedOnceThenTakenFromTheStore) {
  XMessageBoxParams p;
  // Text and number together make the key under which an answer is kept.
  p.answerKeyText = u"Export";
  p.answerKeyNumber = 12;
  const uint32_t style = kMbYesNo | kMbDontAskAgain | kMbNoResources;
  // Unchecked: the answer is not kept and the box comes again.
  Script().Then(UiStep::Click(kIdYes));
  EXPECT_EQ(XMessageBox(nullptr, u"Export now?", u"Export", style, &p), 6u);
  EXPECT_EQ(Script().snapshots.back().Find(kIdXmbCheckBox)->text, u"Don't ask me again");
  // Ticking the check box does not end the box, so both steps go to the same one. That is why
  // three steps so far make two opened boxes. The tick adds 0x01000000 to the answer, giving
  // 0x01000006 for Yes.
  Script().Then(UiStep::Click(kIdXmbCheckBox)).Then(UiStep::Click(kIdYes));
  EXPECT_EQ(XMessageBox(nullptr, u"Export now?", u"Export", style, &p), 6u + 0x01000000u);
  size_t shown = Script().Opened().size();
  EXPECT_EQ(shown, 2u);

  // The encoding works in place and keeps the length, so "Export" stays six characters; the number
  // is appended as plain digits afterwards.
  std::u16string name = u"Export";
  EncodeAnswerKey(name);
  EXPECT_EQ(name.size(), 6u);
  name += u"12";
  EXPECT_EQ(RememberedAnswerName(u"Export", 12), name);
  // The key path contains the file name of the program path that the fixture sets. The stored
  // value includes the check box bit, so a later call can return it unchanged.
  auto stored = platform::registry::ReadValue(platform::registry::Hive::CurrentUser,
                                              u"Software\\POWERPNT.EXE\\XMessageBox", name);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, platform::registry::Value::Dword(6u + 0x01000000u));

  // The count runs on from the earlier boxes, so it is compared with a value taken just before the
  // call.
  int beeps = BeepCount();
  EXPECT_EQ(XMessageBox(nullptr, u"Export now?", u"Export", style, &p), 6u + 0x01000000u);
  EXPECT_EQ(Script().Opened().size(), shown);  // nothing shown
  EXPECT_EQ(BeepCount(), beeps);               // and no sound
  // Another key number, or a company name, is another answer.
  p.companyName = u"Vandrelite";
  // Key text and number are the same as before, so the company name alone keeps the stored Yes
  // from being used. The box is left unticked this time and returns a plain 7.
  Script().Then(UiStep::Click(kIdNo));
  EXPECT_EQ(XMessageBox(nullptr, u"Export now?", u"Export", style, &p), 7u);
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, CheckBoxWithoutAnswerKeyAddsItsBitButStoresNothing) {
  Script().Then(UiStep::Click(kIdXmbCheckBox)).Then(UiStep::Click(kIdOk));
  // This check box wording has its own bit, 0x04000000, and not the 0x01000000 of the
  // don't-ask-again one.
  EXPECT_EQ(XMessageBox(nullptr, u"Done.", u"Info", kMbOk | kMbDontShowAgain), 1u + 0x04000000u);
  EXPECT_TRUE(platform::registry::ValueNames(platform::registry::Hive::CurrentUser,
                                             u"Software\\POWERPNT.EXE\\XMessageBox")
                  .empty());
  // Cancel ends the box without looking at the check box.
  Script().Then(UiStep::Click(kIdXmbCheckBox)).Then(UiStep::Click(kIdCancel));
  XMessageBoxParams p;
  p.answerKeyText = u"Q";
  // The box is ticked and a key is given, but the result is a bare 2 without any check box bit.
  EXPECT_EQ(XMessageBox(nullptr, u"Go?", u"Q", kMbOkCancel | kMbDontTellAgain, &p), 2u);
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, EscapeRule) {
  // A lone OK takes Escape as its own answer; with a Cancel button present, Escape means Cancel.
  Script().Then(UiStep::Escape());
  EXPECT_EQ(XMessageBox(nullptr, u"Done.", u"Info", kMbOk), static_cast<uint32_t>(kIdOk));
  Script().Then(UiStep::Escape());
  EXPECT_EQ(XMessageBox(nullptr, u"Go?", u"Q", kMbRetryCancel), static_cast<uint32_t>(kIdCancel));
  // Yes/No: Escape does nothing and Close is greyed.
  Script().Then(UiStep::Escape()).Then(UiStep::Close()).Then(UiStep::Click(kIdNo));
  // Escape goes by without effect and without being listed as ignored, so of the three steps Close
  // alone is counted below.
  EXPECT_EQ(XMessageBox(nullptr, u"Go?", u"Q", kMbYesNo), static_cast<uint32_t>(kIdNo));
  EXPECT_FALSE(Script().snapshots.back().closeEnabled);
  EXPECT_EQ(Script().Ignored().size(), 1u);  // the Close step
  // Custom buttons cannot be escaped either.
  XMessageBoxParams p;
  // One caption per line, with ids counting up from 23: Save 23, Discard 24, Later 25. They
  // replace the OK and Cancel of the style.
  p.customButtons = u"Save\nDiscard\nLater";
  Script().Then(UiStep::Escape()).Then(UiStep::Click(24));
  EXPECT_EQ(XMessageBox(nullptr, u"Save changes?", u"Q", kMbOkCancel, &p), 24u);
  EXPECT_EQ(Script().snapshots.back().PushButtonIds(), (std::vector<int>{23, 24, 25}));
  EXPECT_EQ(Script().snapshots.back().Find(25)->text, u"Later");
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, CountdownPressesTheDefaultButton) {
  XMessageBoxParams p;
  p.countdownSeconds = 5;
  // Five seconds need six ticks: the first brings up "= 5", the fifth "= 1", and the sixth presses
  // the button. Style bit 0x100 makes the second button, Cancel, the default, and the added
  // countdown bit tells this result from a real click.
  for (int i = 0; i < 6; ++i) Script().Then(UiStep::Advance(1000));
  uint32_t r = XMessageBox(nullptr, u"Continue?", u"Q", kMbOkCancel | 0x100 | kMbNoResources, &p);
  EXPECT_EQ(r, 2u + kXmbCountdownBit);
  std::vector<std::u16string> shown;
  for (const auto& s : Script().snapshots) shown.push_back(s.Find(2)->text);
  EXPECT_EQ(Script().snapshots[0].focus, 2);  // the default button has the focus
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Cancel", u"Cancel = 5", u"Cancel = 4", u"Cancel = 3",
                                                u"Cancel = 2", u"Cancel = 1"}));
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, CaptionClickStopsTheCountdownAndAThousandSecondsCountAsTen) {
  XMessageBoxParams p;
  p.countdownSeconds = 1000;
  // The 20 seconds after the caption click would outlast the ten that were left. The box still
  // waits for the click, and the result carries no countdown bit.
  Script().Then(UiStep::Advance(1000)).Then(UiStep::CaptionClick()).Then(UiStep::Advance(20000));
  Script().Then(UiStep::Click(kIdOk));
  EXPECT_EQ(XMessageBox(nullptr, u"Continue?", u"Q", kMbOkCancel | kMbNoResources, &p), 1u);
  ASSERT_EQ(Script().snapshots.size(), 4u);
  EXPECT_EQ(Script().snapshots[1].Find(1)->text, u"OK = 10");
  EXPECT_EQ(Script().snapshots[2].Find(1)->text, u"OK");  // caption given back
  EXPECT_EQ(Script().snapshots[3].Find(1)->text, u"OK");  // and no more counting
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, DisabledSecondsKeepEveryButtonFromBeingPressed) {
  XMessageBoxParams p;
  p.disabledSeconds = 3;
  // 2999 ms and then 1 ms more meet the three-second limit exactly: the click before the last
  // millisecond is ignored and the one after it ends the box. Escape has no effect either but is
  // not counted as ignored.
  Script().Then(UiStep::Click(kIdOk)).Then(UiStep::Escape()).Then(UiStep::Close());
  Script().Then(UiStep::Advance(2999)).Then(UiStep::Click(kIdOk));
  Script().Then(UiStep::Advance(1)).Then(UiStep::Click(kIdOk));
  EXPECT_EQ(XMessageBox(nullptr, u"Read this first.", u"Info", kMbOk | kMbNoResources, &p), 1u);
  const auto& first = Script().snapshots.front();
  EXPECT_FALSE(first.Find(kIdOk)->enabled);
  EXPECT_FALSE(first.closeEnabled);
  EXPECT_TRUE(Script().snapshots.back().Find(kIdOk)->enabled);
  EXPECT_TRUE(Script().snapshots.back().closeEnabled);
  EXPECT_EQ(Script().Ignored().size(), 3u);  // the early click, Close and the click at 2999 ms
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, SystemModalErrorsUseThePlatformBox) {
  // The system-modal bit alone is not enough. With the hand icon the platform's box comes up, with
  // the question icon the usual one does.
  Script().Then(UiStep::Click(kIdOk)).Then(UiStep::Click(kIdYes));
  XMessageBox(nullptr, u"Disk full", u"Error", kMbOk | kMbIconHand | kMbSystemModal);
  EXPECT_EQ(Script().snapshots[0].name, u"MessageBox");
  XMessageBox(nullptr, u"Go?", u"Q", kMbYesNo | kMbIconQuestion | kMbSystemModal);
  EXPECT_EQ(Script().snapshots[1].name, u"XMessageBox");
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, NullCaptionSaysErrorAndSoundFollowsTheIcon) {
  // Baseline for both calls: the first adds one sound, and the second, with kMbNoSound, must leave
  // the count where it is.
  int beeps = BeepCount();
  Script().Then(UiStep::Click(kIdOk)).Then(UiStep::Click(kIdOk));
  XMessageBox(nullptr, u"Something failed.", nullptr, kMbOk | kMbIconAsterisk);
  EXPECT_EQ(Script().snapshots[0].caption, u"Error");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(LastBeep(), kMbIconAsterisk);
  EXPECT_EQ(Script().snapshots[0].texts.count(kIdXmbIcon), 1u);
  XMessageBox(nullptr, u"Quiet.", u"", kMbOk | kMbNoSound);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(Script().snapshots[1].texts.count(kIdXmbIcon), 0u);  // no icon bits, no icon
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, ReportAndHelpButtonsKeepTheBoxOpen) {
  std::vector<std::pair<std::u16string, uint32_t>> reports;
  std::vector<std::pair<std::u16string, uint32_t>> helps;
  // The handler refers to a local vector, so it has to be taken off again before the test returns.
  // No fatal check stands between here and that call.
  SetHelpHandler([&](const std::u16string& f, unsigned cmd, uint32_t data) {
    helps.emplace_back(f, data);
    (void)cmd;
  });
  XMessageBoxParams p;
  p.reportUserData = 77;
  p.reportFunction = [&](const std::u16string& t, uint32_t u) { reports.emplace_back(t, u); };
  p.helpContextId = 4711;
  // All three steps go to one box: Report and Help run their callbacks and leave it open, and No
  // ends it.
  Script().Then(UiStep::Click(kIdXmbReport)).Then(UiStep::Click(kIdXmbHelp)).Then(UiStep::Click(kIdNo));
  EXPECT_EQ(XMessageBox(nullptr, u"Send a report?", u"Q", kMbYesNoCancel | kMbHelp | kMbNoResources, &p), 7u);
  SetHelpHandler(nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(std::u16string(u"Send a report?"), 77u));
  ASSERT_EQ(helps.size(), 1u);
  // The help file is the program path with its extension changed to .hlp.
  EXPECT_EQ(helps[0], std::make_pair(std::u16string(u"/opt/office/POWERPNT.hlp"), 4711u));
  EXPECT_EQ(Script().snapshots[0].PushButtonIds(), (std::vector<int>{6, 7, 2, 300, 301}));
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, EightBitTextComesFromTheActiveCodePage) {
  Script().Then(UiStep::Click(kIdOk));
  // The cast selects the 8-bit overload for a null caption. The space after \xE9 also ends the hex
  // escape, which would otherwise take in any hex digits that follow.
  XMessageBox(nullptr, "Caf\xE9 ready", static_cast<const char*>(nullptr), kMbOk);
  EXPECT_EQ(Script().snapshots.at(0).texts.at(kIdXmbText), u"Caf\u00E9 ready");
  EXPECT_EQ(Script().snapshots.at(0).caption, u"Error");
  ExpectScriptUsedUp();
}

TEST_F(XMessageBoxTest, CommandLineRunWithoutScriptTakesTheDefaultAndSaysSo) {
  std::ostringstream report;
  // Stands in for the fixture's driver while in scope. Nobody can click here, so the box takes its
  // default, which 0x100 moves to the second button, No (7); the report prints "&No" without its
  // ampersand.
  ScopedDriver scope(std::make_unique<CommandLineDriver>(&report));
  EXPECT_EQ(XMessageBox(nullptr, u"Overwrite the file?", u"Vandrelite Fenwright",
                        kMbYesNo | 0x100 | kMbNoResources),
            7u);
  EXPECT_EQ(
      report.str(),
      "Message box \"Vandrelite Fenwright\": Overwrite the file?: took the default answer \"No\" (7)\n");
}

}  // namespace
