/*
 * Drives the dialog toolkit without a user: timers, text measuring, message boxes, pickers, menus,
 * bars, control state and binary dialog templates. Modal calls take their answers from the
 * installed driver, either a CommandLineDriver that falls back on defaults and reports them or a
 * ScriptedDriver that plays steps in order; other tests hand a UiStep straight to Dialog::Apply.
 * The clock and the driver are shared by the whole process, so the fixture switches the clock back
 * after each test and ScopedDriver holds a driver for one block. Results are read from return
 * codes, from the driver's report or error list and from the notifications a dialog received.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"
#include "platform/fs/tests/TestScratch.h"

using namespace platform::ui;

namespace {

// Runs each test on the manual clock, which reads 0 at the start. The exact tick times expected
// below depend on that.
class ToolkitTest : public ::testing::Test {
protected:
  void SetUp() override { UseManualClock(true); }
  void TearDown() override { UseManualClock(false); }
};

// A window that records its timer ticks with the clock time.
class TickWindow : public Window {
public:
  std::vector<std::pair<int, int64_t>> ticks;
  // Id of the timer to stop from inside its own tick; -1 matches no timer used here, so by default
  // they keep running.
  int killAfter = -1;
  void OnTimer(int id) override {
    ticks.emplace_back(id, NowMs());
    // The timer is removed while its own tick is being delivered, so the toolkit has to cope with
    // its timer set changing during the call.
    if (id == killAfter) KillTimer(id);
  }
};

TEST_F(ToolkitTest, TimersFireInDueOrderOnTheManualClock) {
  TickWindow w;
  w.SetTimer(1, 300);
  w.SetTimer(2, 200);
  w.killAfter = 1;  // timer 1 stops itself after its first tick
  // One long step has to deliver the ticks one by one, each seeing the clock at its own due time
  // and not at 650. Timer 2 is due at 200, 400 and 600; timer 1 ticks at 300, kills itself and so
  // misses 600.
  AdvanceClock(650);
  std::vector<std::pair<int, int64_t>> expected = {{2, 200}, {1, 300}, {2, 400}, {2, 600}};
  EXPECT_EQ(w.ticks, expected);
  EXPECT_EQ(NowMs(), 650);
  EXPECT_FALSE(w.HasTimer(1));
  EXPECT_TRUE(w.HasTimer(2));
}

TEST_F(ToolkitTest, ResettingATimerRestartsItsPeriodAndDestroyedWindowsLoseTheirs) {
  auto w = std::make_unique<TickWindow>();
  w->SetTimer(1, 100);
  AdvanceClock(90);
  // The first tick was due at 100. Setting the same id again at 90 moves it to 190, so nothing has
  // come at 150 and exactly one tick has come at 190.
  w->SetTimer(1, 100);  // restarts at 90
  AdvanceClock(60);
  EXPECT_TRUE(w->ticks.empty());
  AdvanceClock(40);
  ASSERT_EQ(w->ticks.size(), 1u);
  EXPECT_EQ(w->ticks[0].second, 190);
  w.reset();
  // -1 means that no timer is pending. A timer that outlived its window would tick into a
  // destroyed object.
  EXPECT_EQ(MsUntilNextTimer(), -1);
}

TEST(MetricsTest, WordWrapKeepsLinesWithinTheWidth) {
  // Built-in font: "a" is 6 pixels, a blank 4, line height 13.
  Size one = MeasureText(u"aaaa aaaa", 1000, kDtWordBreak);
  // Eight letters of 6 pixels and one blank of 4 make 52, well within 1000, so the text stays on
  // one line.
  EXPECT_EQ(one.width, 52);
  EXPECT_EQ(one.height, 13);
  // On one line this would need 80 pixels. Two words fit in 60 and the third wraps, giving two
  // lines of 13; the width stays 52 because the blank at the break is not counted.
  Size wrapped = MeasureText(u"aaaa aaaa aaaa", 60, kDtWordBreak);
  EXPECT_EQ(wrapped.width, 52);
  EXPECT_EQ(wrapped.height, 26);
  // A word wider than the line is broken inside: ten letters fill 60 pixels, so 100 letters take
  // ten lines.
  Size longWord = MeasureText(std::u16string(100, u'a'), 60, kDtWordBreak);
  EXPECT_LE(longWord.width, 60);
  EXPECT_EQ(longWord.height, 13 * 10);
  // A line feed alone and a carriage return with line feed each count as one break, so there are
  // three lines of 13. With kDtSingleLine a break starts no new line.
  EXPECT_EQ(MeasureText(u"a\nb\r\nc", 100, kDtWordBreak).height, 39);
  EXPECT_EQ(MeasureText(u"a\nb", 100, kDtSingleLine).height, 13);
  // The ampersand that marks an access key takes no width unless kDtNoPrefix makes it ordinary
  // text. A doubled one stands for one literal ampersand.
  EXPECT_EQ(MeasureText(u"&Yes", 100, 0).width, MeasureText(u"Yes", 100, 0).width);
  EXPECT_GT(MeasureText(u"&Yes", 100, kDtNoPrefix).width, MeasureText(u"Yes", 100, 0).width);
  EXPECT_EQ(StripPrefix(u"Fish && &Chips"), u"Fish & Chips");
}

// A dialog with OK (default) and Cancel that refuses OK while its edit is empty.
class NameDialog : public Dialog {
public:
  NameDialog() : Dialog(u"Name") {
    SetText(u"Enter a name");
    AddEdit(10);
    AddButton(kIdOk, u"OK", true);
    AddButton(kIdCancel, u"Cancel");
  }
  void OnOK() override {
    // With an empty edit the dialog simply stays open, which forces the driver to go beyond its
    // default answer.
    if (!GetItemText(10).empty()) EndDialog(kIdOk);
  }
};

TEST_F(ToolkitTest, CommandLineRunTakesDefaultsAndSaysWhich) {
  std::ostringstream report;
  auto driver = std::make_unique<CommandLineDriver>(&report);
  // Taken before the move, because the scope owns the driver from then on. The pointer is good
  // only while the scope lives.
  CommandLineDriver* cl = driver.get();
  ScopedDriver scope(std::move(driver));
  // OK is refused (empty name), so the run presses Escape next.
  NameDialog d;
  EXPECT_EQ(d.DoModal(), kIdCancel);
  // One entry for the refused OK and one for the Escape that followed.
  ASSERT_EQ(cl->Report().size(), 2u);
  EXPECT_EQ(cl->Report()[0], u"Name \"Enter a name\": took the default answer \"OK\" (1)");
  EXPECT_NE(report.str().find("still open after the default answer; pressed Escape"), std::string::npos);
  // A box whose only way out is refused ends with Cancel after that.
  class Stuck : public Dialog {
  public:
    Stuck() : Dialog(u"Stuck") { AddButton(5, u"Go", true); }
    // Returning true without calling the base class swallows the default button and Escape alike,
    // so only the driver's last resort can end the dialog.
    bool OnCommand(const Notification&) override { return true; }  // nothing ends it
  } stuck;
  EXPECT_EQ(stuck.DoModal(), kIdCancel);
  EXPECT_EQ(cl->Report().back(), u"Stuck: still open; ended with Cancel (2)");
}

TEST_F(ToolkitTest, CommandLineAnswersFromOptions) {
  std::ostringstream report;
  auto driver = std::make_unique<CommandLineDriver>(&report);
  // Each option has the form title=answer after its prefix. The program name and the unrelated
  // option are passed over, so two of the four arguments count. A button is matched by its caption
  // whatever the case, and a bar separates several paths.
  const char* argv[] = {"prog", "--ui-answer=Question=no", "--other",
                        "--ui-answer=Pick a file=/tmp/a|/tmp/b"};
  EXPECT_EQ(driver->AddAnswersFromArguments(4, argv), 2);
  ScopedDriver scope(std::move(driver));
  EXPECT_EQ(SystemMessageBox(nullptr, u"Go on?", u"Question", kMbYesNo), kIdNo);
  FilePickerRequest r;
  r.title = u"Pick a file";
  r.multiSelect = true;
  FilePickerResult picked = ShowFilePicker(r);
  EXPECT_EQ(picked.status, PickerStatus::kOk);
  EXPECT_EQ(picked.paths, (std::vector<std::u16string>{u"/tmp/a", u"/tmp/b"}));
  EXPECT_NE(report.str().find("answered \"No\" (7) from the options"), std::string::npos);
}

TEST_F(ToolkitTest, DefaultDriverTakesAnswersFromTheEnvironment) {
  // One answer a line, with either kind of line end; the line without an equals sign is skipped
  // and does not spoil the others.
  setenv("FENWRIGHT_UI_ANSWERS", "Question=Yes\r\nbroken line\nOther=2", 1);
  auto previous = SetDriver(nullptr);  // a fresh default driver
  // Unset before the first box is shown, so the answers must already have been read when the
  // default driver was made.
  unsetenv("FENWRIGHT_UI_ANSWERS");
  // The style makes No the default button, so a result of Yes can only come from the environment.
  // The next box shows that an answer may also be a button's number: 2 is Cancel.
  EXPECT_EQ(SystemMessageBox(nullptr, u"Go on?", u"Question", kMbYesNo | 0x100), kIdYes);
  EXPECT_EQ(SystemMessageBox(nullptr, u"Stop?", u"Other", kMbOkCancel), kIdCancel);
  // Puts back the driver that was there before; otherwise later tests would run with these
  // answers.
  SetDriver(std::move(previous));
}

TEST_F(ToolkitTest, CommandLinePickerDefaults) {
  std::ostringstream report;
  ScopedDriver scope(std::make_unique<CommandLineDriver>(&report));
  FilePickerRequest save;
  save.save = true;
  save.title = u"Save";
  save.initialFolder = u"/tmp/out";
  save.fileName = u"talk.ppt";
  FilePickerResult r = ShowFilePicker(save);
  EXPECT_EQ(r.status, PickerStatus::kOk);
  // The default answer of a save picker is the proposed name joined to the starting folder. An
  // open picker whose proposed file does not exist has no usable default and is cancelled.
  EXPECT_EQ(r.paths.at(0), u"/tmp/out/talk.ppt");
  FilePickerRequest open;
  open.title = u"Open";
  open.fileName = u"/no/such/file.ppt";
  EXPECT_EQ(ShowFilePicker(open).status, PickerStatus::kCancelled);
  EXPECT_EQ(ShowFolderPicker({u"Select Folder:", u"/tmp", true, nullptr}).status, PickerStatus::kCancelled);
  EXPECT_NE(report.str().find("Folder picker \"Select Folder:\": took the default answer Cancel"),
            std::string::npos);
}

TEST_F(ToolkitTest, PickersCheckTheAnswerAsThePlatformDialogDoes) {
  std::string dir = fw_test::ScratchFolder().string();
  std::u16string existing = FromUtf8(dir);
  auto driver = std::make_unique<ScriptedDriver>();
  // Each picker call below uses up one step, so the order of the steps must match the order of the
  // calls.
  driver->Then(UiStep::ChooseFiles({existing + u"/missing.jpg"}))
      .Then(UiStep::ChooseFiles({u"a.jpg", u"b.jpg"}))
      .Then(UiStep::ChooseFolder(existing + u"/no-such-folder"))
      .Then(UiStep::ChooseFiles({u"x", u"y"}));
  ScopedDriver scope(std::move(driver));
  FilePickerRequest r;
  r.fileMustExist = true;
  EXPECT_EQ(ShowFilePicker(r).status, PickerStatus::kInvalidAnswer);
  EXPECT_EQ(ShowFilePicker(r).status, PickerStatus::kInvalidAnswer);  // two files, one allowed
  EXPECT_EQ(ShowFolderPicker({}).status, PickerStatus::kInvalidAnswer);
  FilePickerRequest small;
  small.multiSelect = true;
  small.initialFolder = u"/d";
  small.bufferChars = 6;  // "/d" NUL "x" NUL "y" NUL NUL needs 8
  EXPECT_EQ(ShowFilePicker(small).status, PickerStatus::kBufferTooSmall);
  // Patterns are separated by semicolons, blanks around them are ignored, and letters match in
  // either case.
  EXPECT_TRUE(MatchesFilter(u"Logo.JPG", u"*.jpg;*.swf"));
  EXPECT_TRUE(MatchesFilter(u"a.swf", u"*.jpg; *.swf"));
  EXPECT_FALSE(MatchesFilter(u"a.png", u"*.jpg;*.swf"));
}

TEST_F(ToolkitTest, ScriptForAnotherDialogIsAnErrorAndTheDialogGetsItsDefault) {
  auto driver = std::make_unique<ScriptedDriver>();
  ScriptedDriver* s = driver.get();
  // The step is addressed to a dialog titled Other, which never appears in this test.
  driver->Then(UiStep::Click(kIdNo).For(u"Other"));
  ScopedDriver scope(std::move(driver));
  EXPECT_EQ(SystemMessageBox(nullptr, u"Save?", u"Question", kMbYesNo | 0x100), kIdNo);  // No is the default
  ASSERT_EQ(s->Errors().size(), 1u);
  // A step meant for another dialog is not used up. It stays at the head of the script, so the
  // second box runs into it as well and adds a second error.
  EXPECT_EQ(s->Remaining(), 1u);
  EXPECT_EQ(SystemMessageBox(nullptr, u"Again?", u"Q", kMbOk), kIdOk);
  EXPECT_EQ(s->Errors().size(), 2u);
}

TEST_F(ToolkitTest, PlainMessageBoxEscapeRule) {
  struct Case {
    uint32_t style;
    int escapeResult;  // 0: Escape does nothing
  } cases[] = {{kMbOk, kIdOk},
               {kMbOkCancel, kIdCancel},
               {kMbYesNo, 0},
               {kMbAbortRetryIgnore, 0},
               {kMbYesNoCancel, kIdCancel}};
  for (const Case& c : cases) {
    auto driver = std::make_unique<ScriptedDriver>();
    ScriptedDriver* s = driver.get();
    // Where Escape works, it ends the box and the other two steps are never played. Where it does
    // not, Close is refused too and End closes the box with 99, a value no button returns.
    driver->Then(UiStep::Escape()).Then(UiStep::Close()).Then(UiStep::End(99));
    ScopedDriver scope(std::move(driver));
    int result = SystemMessageBox(nullptr, u"t", u"c", c.style);
    EXPECT_EQ(result, c.escapeResult ? c.escapeResult : 99) << c.style;
    // Only the refused Close is listed as ignored; an Escape without effect is not, hence one
    // entry and not two.
    EXPECT_EQ(s->Ignored().size(), c.escapeResult ? 0u : 1u) << c.style;  // Close is greyed
  }
}

// Every control kind under user actions, with the notifications they send.
TEST_F(ToolkitTest, ControlsChangeStateAndNotify) {
  Dialog d(u"Kinds");
  auto& check = d.AddCheckBox(1, u"Check");
  // The last argument is the group. Both radios are in group 1, so checking one clears the other.
  auto& r1 = d.AddRadio(2, u"A", 1);
  auto& r2 = d.AddRadio(3, u"B", 1);
  auto& list = d.AddListBox(4);
  list.multiSelect = true;
  list.AddItem(u"x");
  list.AddItem(u"y");
  auto& tree = d.AddTree(5);
  int root = tree.InsertItem(u"Root");
  int leaf = tree.InsertItem(u"Leaf", root);
  auto& grid = d.AddGrid(6);
  grid.columns = {u"Name", u"On"};
  grid.AddRow();
  grid.CellAt(0, 1)->isCheck = true;
  auto& slider = d.AddSlider(7, 0, 10);
  auto& tab = d.AddTab(8);
  tab.AddTab(u"One");
  tab.AddTab(u"Two");
  std::vector<std::pair<int, Code>> seen;
  // Listens to every control for all four codes, so that a missing notice or an extra one changes
  // the total checked below.
  for (int id = 1; id <= 8; ++id)
    for (Code code : {Code::kClicked, Code::kSelChange, Code::kItemChanged, Code::kPosChange})
      d.On(id, code, [&](const Notification& n) { seen.emplace_back(n.id, n.code); });
  EXPECT_TRUE(d.Apply(UiStep::Click(1)));
  EXPECT_TRUE(d.Apply(UiStep::Click(2)));
  EXPECT_TRUE(d.Apply(UiStep::Click(3)));
  EXPECT_TRUE(d.Apply(UiStep::Toggle(4, 0)));
  EXPECT_TRUE(d.Apply(UiStep::Toggle(4, 1)));
  EXPECT_TRUE(d.Apply(UiStep::SelectPath(5, u"Root/Leaf")));
  EXPECT_TRUE(d.Apply(UiStep::SetCell(6, 0, 1, u"1")));
  EXPECT_FALSE(d.Apply(UiStep::SetCell(6, 0, 1, u"yes")));  // check cells take 0 or 1
  EXPECT_TRUE(d.Apply(UiStep::SetPos(7, 42)));
  EXPECT_TRUE(d.Apply(UiStep::Select(8, 1)));
  EXPECT_FALSE(d.Apply(UiStep::Select(8, 2)));
  EXPECT_EQ(check.Check(), 1);
  EXPECT_EQ(r1.Check(), 0);
  EXPECT_EQ(r2.Check(), 1);
  EXPECT_EQ(list.Selections(), (std::vector<int>{0, 1}));
  EXPECT_EQ(tree.Selection(), leaf);
  EXPECT_EQ(grid.CellAt(0, 1)->text, u"1");
  EXPECT_EQ(slider.Pos(), 10);  // clamped
  EXPECT_EQ(tab.Selection(), 1);
  // One notice for each accepted step: three clicks, two toggles, and one each for the tree, cell,
  // slider and tab. The two refused steps send none, nor does the radio that is cleared by its
  // neighbour.
  EXPECT_EQ(seen.size(), 9u);
  check.Enable(false);
  EXPECT_FALSE(d.Apply(UiStep::Click(1)));
  EXPECT_EQ(check.Check(), 1);
  // Deleting the root takes the leaf below it along, and the selection with it; 0 stands for no
  // item.
  EXPECT_TRUE(tree.DeleteItem(root));
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.Selection(), 0);
}

TEST_F(ToolkitTest, WorkPostedFromAnotherThreadRunsInTheModalLoop) {
  // Goes back to the real clock, since the modal loop here waits for a real thread.
  UseManualClock(false);
  std::ostringstream report;
  ScopedDriver scope(std::make_unique<CommandLineDriver>(&report));
  class Progress : public Dialog {
  public:
    Progress() : Dialog(u"Progress") { AddProgress(1, 0, 100); }
    // Tells the driver to wait; with an ordinary default it would answer the dialog before the
    // worker had finished.
    UiStep DefaultStep() const override { return UiStep::Wait(); }
  } d;
  std::thread worker([&] {
    // The posted work runs later in the modal loop, so i is captured by value and the control is
    // touched only by the dialog's thread. The end is posted last: the final position is 100 only
    // if posts run in the order they were made.
    for (int i = 1; i <= 4; ++i) d.Post([&d, i] { d.Get<RangeControl>(1)->SetPos(i * 25); });
    d.Post([&d] { d.EndDialog(kIdOk); });
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  worker.join();
  EXPECT_EQ(d.Get<RangeControl>(1)->Pos(), 100);
}

// A dialog that runs by itself: its worker finishes it once the dialog's
// timer has ticked three times, so it ends only when the toolkit clock moves
// on. Finished, its default is OK.
class WorkerProgress : public Dialog {
public:
  WorkerProgress() : Dialog(u"Working") { AddButton(kIdOk, u"Close", true); }
  bool OnInitDialog() override {
    SetTimer(1, 50);
    // Polls in real time, because the manual clock does not drive a thread's sleep; the ticks it
    // waits for come from the dialog's timer.
    worker_ = std::thread([this] {
      while (ticks < 3 && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The flag is set by posted work and read by DefaultStep, both in the modal loop, so it can
      // be a plain bool. The tick count and stop_ cross threads and are atomic.
      if (!stop_) Post([this] { finished_ = true; });
    });
    return true;
  }
  void OnTimer(int) override { ++ticks; }
  void OnDestroy() override {
    // Must come before the join: a dialog that ends early gets no more ticks, and the worker would
    // loop forever. The join itself is needed because destroying a joinable thread terminates the
    // program.
    stop_ = true;
    worker_.join();
  }
  UiStep DefaultStep() const override { return finished_ ? UiStep::Click(kIdOk) : UiStep::Wait(); }
  std::atomic<int> ticks{0};

private:
  std::atomic<bool> stop_{false};
  bool finished_ = false;
  std::thread worker_;
};

TEST_F(ToolkitTest, CommandLineRunWaitsForARunningDialogOnTheManualClock) {
  std::ostringstream report;
  auto driver = std::make_unique<CommandLineDriver>(&report);
  CommandLineDriver* cl = driver.get();
  {
    // The inner block removes this driver and destroys the dialog before the scripted part begins.
    ScopedDriver scope(std::move(driver));
    WorkerProgress d;
    EXPECT_EQ(d.DoModal(), kIdOk);
    EXPECT_GE(d.ticks, 3);
    // Three ticks of a 50 ms timer need at least 150 ms, so the waiting driver must have moved the
    // manual clock on by itself.
    EXPECT_GE(NowMs(), 150);
    // Waiting leaves no entry in the report; only the answer given at the end does.
    ASSERT_EQ(cl->Report().size(), 1u) << report.str();
    EXPECT_EQ(cl->Report()[0], u"Working: took the default answer \"Close\" (1)");
  }
  // A test script that has run out never waits: the dialog gets Escape.
  auto scripted = std::make_unique<ScriptedDriver>();
  ScriptedDriver* sd = scripted.get();
  ScopedDriver scope(std::move(scripted));
  const int64_t before = NowMs();
  WorkerProgress d;
  EXPECT_EQ(d.DoModal(), kIdCancel);
  // The clock has not moved, which shows that the dialog was closed without waiting. Escape gives
  // Cancel although the dialog has no such button.
  EXPECT_EQ(NowMs(), before);
  EXPECT_FALSE(sd->Errors().empty());
}

TEST(DialogTemplateTest, RoundTripAndDamagedTemplates) {
  DialogTemplateData t;
  t.style = 0x90C80880;
  t.cx = 140;
  t.cy = 40;
  t.caption = u"Box";
  t.items.push_back({0x50010001, 0, 10, 20, 39, 11, 1, kAtomButton, u"OK"});
  t.items.push_back({0x50000000, 0, 8, 8, 100, 8, 1001, kAtomStatic, u"Text"});
  std::vector<uint8_t> bytes = WriteDialogTemplate(t);
  // Header 18, menu 2, class 2, "Box" 8 -> 30, aligned to 32; item: 18 + 4 + 6 + 2 = 30 -> 64;
  // second item from 64: 18 + 4 + 10 + 2 = 34 -> 98, aligned to 100.
  EXPECT_EQ(bytes.size(), 100u);
  // The style is stored low byte first, so 0x50010001 begins with 0x01.
  EXPECT_EQ(bytes[32], 0x01);  // first item's style starts on a 4-byte boundary
  DialogTemplateData back;
  ASSERT_TRUE(ReadDialogTemplate(bytes, back));
  EXPECT_EQ(back.caption, u"Box");
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].text, u"Text");
  EXPECT_EQ(back.items[0].cx, 39);
  // Tries cut lengths from 0 to 96 in steps of 3. The last item ends at byte 98 and the two bytes
  // after it are padding, so a cut from there on would lose no data.
  for (size_t cut = 0; cut < bytes.size() - 2; cut += 3)
    EXPECT_FALSE(ReadDialogTemplate(std::span<const uint8_t>(bytes.data(), cut), back)) << cut;
  std::vector<uint8_t> tooMany = bytes;
  tooMany[8] = 0xFF;  // item count 255 with two items present
  EXPECT_FALSE(ReadDialogTemplate(tooMany, back));
}

// Found by the fuzz target: the writer keeps at most 1023 caption characters,
// so a longer caption read from outside must be refused, not read and then
// silently cut on the way back.
TEST(DialogTemplateTest, CaptionLongerThanTheWriterKeepsIsRefused) {
  DialogTemplateData t;
  t.caption = std::u16string(kMaxTemplateCaption, u'c');
  std::vector<uint8_t> bytes = WriteDialogTemplate(t);
  DialogTemplateData back;
  ASSERT_TRUE(ReadDialogTemplate(bytes, back));
  EXPECT_EQ(back.caption.size(), kMaxTemplateCaption);
  // One more character before the terminator: header 18 + menu 2 + class 2.
  std::vector<uint8_t> longer(bytes.begin(), bytes.begin() + 22 + 2 * kMaxTemplateCaption);
  // One more character of two bytes, its terminator and two spare bytes. The text is complete and
  // properly ended, so its length is what is being tested.
  longer.insert(longer.end(), {'c', 0, 0, 0, 0, 0});
  EXPECT_FALSE(ReadDialogTemplate(longer, back));
}

TEST_F(ToolkitTest, PopupMenuChoicesAreCheckedAgainstTheMenu) {
  auto driver = std::make_unique<ScriptedDriver>();
  driver->Then(UiStep::ChooseMenu(12)).Then(UiStep::ChooseMenu(11)).Then(UiStep::ChooseMenu(21));
  ScopedDriver scope(std::move(driver));
  Dialog owner(u"Owner");
  int routed = 0;
  owner.On(21, Code::kMenu, [&](const Notification&) { ++routed; });
  PopupMenu m;
  m.AddItem(11, u"&Open");
  m.AddItem(12, u"&Close", false);
  m.AddSeparator();
  m.AddSubMenu(u"More").AddItem(21, u"Deep");
  // A refused choice returns 0 like a menu closed without one, yet it uses up its step: the next
  // call gets 11.
  EXPECT_EQ(m.Track(&owner, 0, 0), 0);  // disabled item
  EXPECT_EQ(m.Track(&owner, 0, 0), 11);
  EXPECT_EQ(m.Track(&owner, 0, 0, true), 21);
  // The handler listens for 21 alone, so the count comes from the last call: a choice in a
  // sub-menu reaches the owner and is returned as well.
  EXPECT_EQ(routed, 1);
}

// A dialog with a menu bar and a toolbar that takes some keys itself.
class BarDialog : public Dialog {
public:
  BarDialog() : Dialog(u"Bars") {
    // The dialog owns the bars it is given; menu and bar only point at them and are good as long
    // as the dialog is.
    menu = &Add(std::make_unique<MenuBar>(100));
    PopupMenu& file = menu->Menu().AddSubMenu(u"&File");
    file.AddItem(11, u"Save");
    file.AddSubMenu(u"Export").AddItem(12, u"Narration");
    bar = &Add(std::make_unique<ToolBar>(200));
    // The 0 between the two commands is a separator.
    bar->SetButtons({11, 0, 13});
    bar->SetDropDown(13, true);
    AddButton(kIdOk, u"OK", true);
  }
  bool OnCommand(const Notification& n) override {
    got.push_back({n.id, int(n.code), n.item});
    // The base class still has to see the notification after it is recorded, or OK would not end
    // the dialog.
    return Dialog::OnCommand(n);
  }
  bool PreTranslateKey(int vk, int modifiers) override {
    // Only Ctrl+S is taken. Returning false leaves other keys to the usual handling, which Return
    // needs to press the default button.
    if (vk != 'S' || !(modifiers & kModCtrl)) return false;
    // The id -1 keeps a key entry apart from the command entries in the same list.
    got.push_back({-1, vk, modifiers});
    return true;
  }
  MenuBar* menu;
  ToolBar* bar;
  std::vector<std::array<int, 3>> got;
};

TEST_F(ToolkitTest, MenuBarToolbarAndKeyStepsReachTheDialog) {
  BarDialog d;
  d.Create();
  // Menu items, also in sub-menus; a greyed item is refused.
  EXPECT_TRUE(d.Apply(UiStep::MenuCommand(12)));
  d.menu->Menu().EnableItem(11, false);
  EXPECT_FALSE(d.Apply(UiStep::MenuCommand(11)));
  EXPECT_FALSE(d.Apply(UiStep::MenuCommand(99)));
  // Buttons by command id; the arrow of a drop-down button notifies the
  // dialog with the bar's id and the button's command.
  EXPECT_TRUE(d.Apply(UiStep::ToolButton(200, 13)));
  EXPECT_TRUE(d.Apply(UiStep::ToolDropDown(200, 13)));
  EXPECT_FALSE(d.Apply(UiStep::ToolDropDown(200, 11)));  // no arrow
  d.bar->EnableButton(13, false);
  EXPECT_FALSE(d.Apply(UiStep::ToolButton(200, 13)));
  EXPECT_FALSE(d.Apply(UiStep::ToolButton(200, 0)));  // a separator
  // Keys: taken by the dialog, or Return and Escape as usual; others not.
  EXPECT_TRUE(d.Apply(UiStep::Key('S', kModCtrl)));
  EXPECT_FALSE(d.Apply(UiStep::Key('S')));
  EXPECT_TRUE(d.Apply(UiStep::Key(kVkReturn)));
  // Only accepted steps appear here, in the order they were applied. The refused ones leave no
  // trace, and Return shows up as a click on OK; an item of -1 means the notice carries none.
  const std::vector<std::array<int, 3>> expected = {{12, int(Code::kMenu), -1},
                                                    {13, int(Code::kClicked), -1},
                                                    {200, int(Code::kDropDown), 13},
                                                    {-1, 'S', kModCtrl},
                                                    {kIdOk, int(Code::kClicked), -1}};
  EXPECT_EQ(d.got, expected);
  EXPECT_TRUE(d.IsEnded());
  EXPECT_EQ(d.Result(), kIdOk);
  // Tooltips are cut to the request's field of 80 characters.
  d.bar->tooltipText = [](int id) { return id == 13 ? std::u16string(100, u'x') : std::u16string(); };
  // One place of the 80 is kept for the terminator, so 79 of the 100 characters remain.
  EXPECT_EQ(d.bar->RequestTooltip(13).size(), ToolBar::kTooltipField - 1);
  EXPECT_EQ(d.bar->RequestTooltip(11), u"");
  // Strictly less, because the separator takes up room between the two buttons.
  EXPECT_LT(d.bar->ButtonRect(11).right, d.bar->ButtonRect(13).left);
}

}  // namespace
