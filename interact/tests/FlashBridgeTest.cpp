// The bridge on a stand-in player: lists, the command table, the poll of
// "xoFWEvents", the version test and the commands that need no dialog.
#include <gtest/gtest.h>

#include "interact/FlashBridge.h"
#include "interact/InteractionCommand.h"
#include "interact/tests/InteractTestSupport.h"
#include "shared/PPTController.h"
#include "shared/ShockwaveFlash.h"

namespace itest {
namespace {

class FlashBridgeTest : public InteractTest {
protected:
  void SetUp() override {
    InteractTest::SetUp();
    fl::RegisterPlayerForProcess();
    ASSERT_TRUE(flash.Create());
    flash.SetMovie(W(library() / "quizzes" / "Quiz.swf"));
    player = dynamic_cast<fl::Player*>(flash.Object().get());
    ASSERT_NE(player, nullptr);
  }
  void Write(const std::u16string& name, const std::u16string& value) {
    player->SetMovieVariable(name, value);
  }
  // Serves one call written into "c" and gives its results.
  std::vector<std::u16string> Serve(const std::u16string& method, std::vector<std::u16string> args) {
    Write(u"c.method", method);
    Write(u"c.aCount", N(long(args.size())));
    for (size_t i = 0; i < args.size(); ++i) Write(u"c.a" + N(long(i)), args[i]);
    // The call goes straight to the dispatcher, with neither a host dialog nor a command context
    // and without the "xoFWEvents" list; the poll has a test of its own.
    FlashBridgeDispatch(nullptr, nullptr, flash, u"c");
    std::vector<std::u16string> r;
    // The leading "0" lets an unwritten count be read as a number: "" becomes "0" and "2" becomes
    // "02", which is 2. Without it std::stol would throw on the empty text.
    for (long i = 0, n = std::stol("0" + WideToUtf8(player->Variable(u"c.rCount"))); i < n; ++i)
      r.push_back(player->Variable(u"c.r" + N(i)));
    return r;
  }
  CShockwaveFlash flash;
  fl::Player* player = nullptr;
};

TEST_F(FlashBridgeTest, ListsReadAtMost64ItemsAndCountsThatAreNoNumbersAsNone) {
  // A hundred items really exist, so the limit of 64 comes from the reader and not from missing
  // data. The last item kept is number 63.
  for (int i = 0; i < 100; ++i) Write(u"o.a" + N(i), N(i));
  struct Row {
    const char16_t* count;
    size_t items;
  } rows[] = {{u"100", 64}, {u"64", 64}, {u"3", 3}, {u"x", 0}, {u"", 0}, {u"-2", 0}};
  for (const Row& r : rows) {
    Write(u"o.aCount", r.count);
    auto items = ReadFlashList(flash, u"o", u"a");
    ASSERT_EQ(items.size(), r.items) << WideToUtf8(r.count);
    if (r.items) EXPECT_EQ(items.back(), N(long(r.items) - 1));
  }
  std::vector<std::u16string> many(70, u"v");
  // With an empty object name the variables carry no dot: "listCount" and "list0" to "list63".
  WriteFlashList(flash, u"", u"list", many);
  EXPECT_EQ(player->Variable(u"listCount"), u"64");
  EXPECT_EQ(player->Variable(u"list63"), u"v");
  EXPECT_FALSE(player->HasVariable(u"list64"));
}

TEST_F(FlashBridgeTest, CommandNamesAndResultCodes) {
  struct Row {
    const char16_t* method;
    const char16_t* ready;
    size_t results;
  } rows[] = {
      {u"getslidecount", u"1", 1},        // no case
      {u"GetSlideCountX", u"2", 0},       // not in the table
      {u"", u"2", 0},                     // the end entry is not a command
      {u"RegisterEvent", u"3", 0},        // code 2
      {u"DialogActionCommand", u"2", 0},  // no host dialog
  };
  // The ready flag is the result code plus one: success gives 1, code 1 gives 2 and code 2 gives
  // 3. An empty flag can so still mean that the call has not been answered.
  for (const Row& r : rows) {
    auto results = Serve(r.method, {u"OK"});
    EXPECT_EQ(player->Variable(u"c.rReady"), r.ready) << WideToUtf8(r.method);
    EXPECT_EQ(results.size(), r.results) << WideToUtf8(r.method);
  }
  // The ready flag is the last write of a call.
  fl::ClearCallLog();
  // A movie may take the results as soon as it sees the flag, so a flag written earlier could show
  // it half an answer. The log is cleared first to leave just this call in it.
  Serve(u"GetInteractionCount", {});
  ASSERT_FALSE(fl::CallLog().empty());
  EXPECT_NE(fl::CallLog().back().find(u"c.rReady"), std::u16string::npos) << WideToUtf8(fl::CallLog().back());
}

TEST_F(FlashBridgeTest, PollServesEveryNamedCallAndEmptiesTheList) {
  Write(u"one.method", u"GetInteractionCount");
  Write(u"one.aCount", u"0");
  Write(u"two.method", u"GetInteractionInfo");
  Write(u"two.aCount", u"1");
  Write(u"two.a0", u"0");
  // The empty name between the commas is passed over and does not stop the calls after it. The
  // list must be empty afterwards, or the next poll would serve the same calls again.
  Write(u"xoFWEvents", u"one,,two");
  FlashBridgePoll(nullptr, nullptr, flash);
  EXPECT_EQ(player->Variable(u"xoFWEvents"), u"");
  EXPECT_EQ(player->Variable(u"one.rReady"), u"1");
  EXPECT_EQ(player->Variable(u"two.rReady"), u"1");
  EXPECT_EQ(player->Variable(u"one.r0"), N(long(BridgeInteractionList().size())));
}

TEST_F(FlashBridgeTest, LibraryMoviesAreListedRelativeToTheLibrary) {
  auto count = Serve(u"GetInteractionCount", {});
  ASSERT_EQ(count.size(), 1u);
  // This is the number of movies in the copied library. When a movie is added there, change this
  // count, the loop's end and the first index outside, "9", together.
  EXPECT_EQ(count[0], u"9");
  std::vector<std::u16string> listed;
  for (long i = 0; i < 9; ++i) {
    auto info = Serve(u"GetInteractionInfo", {N(i)});
    EXPECT_EQ(info[0], N(i));
    listed.push_back(info[1]);
  }
  EXPECT_NE(std::find(listed.begin(), listed.end(), u"quizzes/Quiz Builder.swf"), listed.end());
  // Valid indexes run from 0 to 8. One below or above gives index -1 and an empty path, still as
  // two results.
  for (const char16_t* outside : {u"-5", u"9"}) {
    auto info = Serve(u"GetInteractionInfo", {outside});
    EXPECT_EQ(info, (std::vector<std::u16string>{u"-1", u""})) << WideToUtf8(outside);
  }
}

TEST_F(FlashBridgeTest, VersionDecidesPolling) {
  // The stand-in answers "$version" with the major version of its setting.
  struct Row {
    const char16_t* major;
    bool poll;
  } rows[] = {{u"8", false}, {u"10", true}, {u"9", true}, {u"1", false}, {u"0", true}, {u"x", true}};
  // The setting is rewritten for each row while the player stays the same, so the version has to
  // be asked for anew each time. "0" and "x" tell no usable version and are treated like a late
  // one: polling is on.
  for (const Row& r : rows) {
    platform::registry::WriteValue(platform::registry::Hive::CurrentUser, fl::kVersionKey, fl::kVersionValue,
                                   platform::registry::Value::String(r.major));
    EXPECT_EQ(IsFlash9OrLater(flash), r.poll)
        << WideToUtf8(r.major) << " " << WideToUtf8(flash.GetVariable(u"$version"));
  }
}

TEST_F(FlashBridgeTest, EventsWriteTheirArgumentsBeforeTheTrigger) {
  fl::ClearCallLog();
  // The movie acts on the change of the trigger, so the count and the arguments must be in place
  // by then.
  FlashTriggerEvent(flash, u"SaveAndClose", {u"a"});
  EXPECT_EQ(player->Variable(u"eventMgr.tCount"), u"1");
  EXPECT_EQ(player->Variable(u"eventMgr.t0"), u"a");
  EXPECT_EQ(player->Variable(u"eventMgr.trigger"), u"SaveAndClose");
  EXPECT_NE(fl::CallLog().back().find(u"eventMgr.trigger"), std::u16string::npos);
}

TEST_F(FlashBridgeTest, SlideNamesInCourseOrder) {
  OpenDeck(fs::path(FW_SOURCE_DIR) / "converter/tests/data/one-sound.ppt", 3);
  // The carriage return and the line feed each become a space before the encoding, hence "%20%20"
  // below; the "&" becomes "%26".
  deck->Slides()[0]->GetTags().Set(u"_QVSLTOCNAME_", u"First\r\nline & more");
  PPTController controller;
  InteractionCommandContext context(&controller, Folder());
  EXPECT_EQ(Serve(u"GetSlideCount", {}), (std::vector<std::u16string>{u"3"}));
  auto info = Serve(u"GetSlideInfo", {u"0"});
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0], u"1");
  EXPECT_EQ(info[1], u"First%20%20line%20%26%20more");
}

}  // namespace
}  // namespace itest
