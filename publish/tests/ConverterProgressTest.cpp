// The converter's progress stream read byte by byte: the bars and the
// status line after each message, split reads, noise around the messages,
// counts of 0 and messages too long to be one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publish/ConverterProgress.h"

namespace {

// The line end falls outside the markers, so each message built here is also followed by bytes the
// parser has to skip.
std::string Msg(const std::string& m) { return ":wstart:" + m + ":wend:\r\n"; }

// The state a progress display would hold after the whole stream: the last value given for each
// bar and the status, plus whether start or done was reported at least once.
struct Bars {
  int step = 0, overall = 0;
  std::u16string status;
  bool started = false, done = false;
};

// The bars after feeding the stream in pieces of the given size.
Bars Feed(const std::string& stream, size_t piece) {
  // The parser lives for the whole stream, because a message cut between two pieces can only be
  // joined by what it kept from the earlier call.
  ConverterProgress p;
  Bars b;
  // The last piece may be shorter than the rest, as substr stops at the end of the stream.
  for (size_t i = 0; i < stream.size(); i += piece)
    for (const ProgressUpdate& u : p.Feed(std::string_view(stream).substr(i, piece))) {
      // An update carries only what its message changed. An absent value keeps the earlier one,
      // while a present 0 does reset the bar.
      if (u.step) b.step = *u.step;
      if (u.overall) b.overall = *u.overall;
      if (u.status) b.status = *u.status;
      b.started |= u.started;
      b.done |= u.done;
    }
  return b;
}

TEST(ConverterProgressTest, PhasesSetTheBarsWhateverTheReadSizes) {
  struct Case {
    const char* name;
    std::string stream;
    int step, overall;
    std::u16string status;
  };
  // The step bar is the share of items done, rounded down: 1 of 3 sounds gives 33. The overall bar
  // moves within the phase's own stretch: sounds stand at 50 with nothing counted, 53 after 1 of 3
  // and 60 when full.
  const Case cases[] = {
      {"shapes",
       Msg("converter:start") + Msg("converter:numofshapes:4") + Msg("converter:nextshape") +
           Msg("converter:nextshape") + Msg("converter:nextshape"),
       75, 40, u"Status: Converting..."},
      {"sounds", Msg("converter:numofsounds:3") + Msg("converter:nextsound"), 33, 53,
       u"Status: Exporting sounds..."},
      {"instances count against the shapes",
       Msg("converter:numofshapes:8") + Msg("converter:startedinstances") + Msg("converter:nextinstance") +
           Msg("converter:nextinstance"),
       25, 81, u"Status: Exporting Instances to XML..."},
      {"startedinstances is not start", Msg("converter:startedinstances"), 0, 80,
       u"Status: Exporting Instances to XML..."},
      {"elements",
       Msg("converter:numofshapes:2") + Msg("converter:startedelements") + Msg("converter:nextelement"), 50,
       87, u"Status: Exporting Elements to XML..."},
      {"noise around messages is ignored",
       "QvSwfMaker 4.0\n:wst\n" + Msg("converter:numofvideos:2") + "junk:wend:\n" +
           Msg("converter:nextvideo"),
       50, 65, u"Status: Exporting videos..."},
      {"a count of 0 leaves the bars", Msg("converter:numofmultimedia:0") + Msg("converter:nextmultimedia"),
       0, 70, u"Status: Exporting flash..."},
      {"no digits count as 0", Msg("converter:numofsounds:x") + Msg("converter:nextsound"), 0, 50,
       u"Status: Exporting sounds..."},
      {"items past the count stay at the end",
       Msg("converter:numofsounds:1") + Msg("converter:nextsound") + Msg("converter:nextsound"), 100, 60,
       u"Status: Exporting sounds..."},
      {"unknown messages change nothing", Msg("converter:numofsounds:2") + Msg("converter:whatever"), 0, 50,
       u"Status: Exporting sounds..."},
      {"done alone", Msg("converter:done"), 100, 100, u""},
  };
  // Pieces of 1 split every marker and number, pieces of 3 cut them at shifting places, and 8192
  // delivers each of these streams in one read.
  for (const Case& c : cases)
    for (size_t piece : {size_t(1), size_t(3), size_t(8192)}) {
      Bars b = Feed(c.stream, piece);
      EXPECT_EQ(b.step, c.step) << c.name << ", pieces of " << piece;
      EXPECT_EQ(b.overall, c.overall) << c.name << ", pieces of " << piece;
      EXPECT_EQ(b.status, c.status) << c.name << ", pieces of " << piece;
    }
}

TEST(ConverterProgressTest, StartAndDoneAreSeenOnlyByTheirWholeNames) {
  ConverterProgress p;
  // Both names begin with a real one, so matching by prefix would set the flags wrongly.
  p.Feed(Msg("converter:startedinstances") + Msg("converter:doneish"));
  EXPECT_FALSE(p.SawStart());
  EXPECT_FALSE(p.SawDone());
  p.Feed(Msg("converter:start"));
  EXPECT_TRUE(p.SawStart());
  auto u = p.Feed(Msg("converter:done"));
  // Stops the test here if the list is empty, since the next line reads its first element.
  ASSERT_EQ(u.size(), 1u);
  EXPECT_TRUE(u[0].done);
  EXPECT_TRUE(p.SawDone());
}

TEST(ConverterProgressTest, AMessageTooLongIsDroppedAndScanningGoesOn) {
  ConverterProgress p;
  // The name exceeds the limit by the 15 characters of its prefix.
  const std::string longName = "converter:start" + std::string(ConverterProgress::kMaxMessage, 'x');
  EXPECT_TRUE(p.Feed(Msg(longName)).empty());
  EXPECT_FALSE(p.SawStart());
  // A message of exactly the longest length still counts.
  EXPECT_EQ(p.Feed(Msg(std::string(ConverterProgress::kMaxMessage, 'y'))).size(), 1u);
  // Twenty nines exceed even an unsigned 64-bit integer; one item of so large a count rounds down
  // to 0.
  auto u = p.Feed(Msg("converter:numofshapes:99999999999999999999") + Msg("converter:nextshape"));
  ASSERT_EQ(u.size(), 2u) << "scanning resumed after the dropped message";
  EXPECT_EQ(*u[1].step, 0) << "a huge count is bounded, not overflowed";
}

}  // namespace
