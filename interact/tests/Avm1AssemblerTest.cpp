// The build tool's action assembler and script compiler, read back by the
// stand-in player's reader of first-frame constants where it can, and the
// library's movies as the add-in sees them. What the compiled scripts do
// when they run is checked in the emulator (check_interactions).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "interact/tools/Avm1Assembler.h"
#include "interact/tools/Avm1Compiler.h"
#include "platform/flash/SwfMovie.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;
namespace fl = platform::flash;
using avm1::Assembler;
using avm1::Value;
using Bytes = std::vector<uint8_t>;

// A movie of one frame whose DoAction holds the actions.
Bytes MovieWith(const Bytes& actions) {
  // Builds an empty movie with the library's writer and splices the action tag into its bytes. The
  // fixed position works only on uncompressed bytes.
  fl::SwfMovie m;
  m.width = 10, m.height = 10;
  Bytes movie = fl::WriteSwfMovie(m);
  Bytes tag = actions;
  // A zero byte ends the action list and counts in the tag's length.
  tag.push_back(0);
  // The tag header holds code 12 in the upper ten bits and 0x3F in the lower six, which says that
  // a 32-bit length follows. 12 << 6 | 0x3F is 0x033F, stored as 3F 03.
  Bytes head = {uint8_t(12 << 6 | 0x3F),  uint8_t(12 >> 2),          uint8_t(tag.size()),
                uint8_t(tag.size() >> 8), uint8_t(tag.size() >> 16), uint8_t(tag.size() >> 24)};
  // Before the first ShowFrame: after the 8-byte header, the rect, rate and count.
  const size_t at = 8 + 9 + 4;
  // Both inserts use the same position, so the body goes in first and the header, inserted second,
  // ends up in front of it.
  movie.insert(movie.begin() + long(at), tag.begin(), tag.end());
  movie.insert(movie.begin() + long(at), head.begin(), head.end());
  const uint32_t length = uint32_t(movie.size());
  // The file length in bytes 4 to 7 must cover the added tag. It is stored low byte first: 300
  // becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) movie[size_t(4 + i)] = uint8_t(length >> (8 * i));
  return movie;
}

// Gives name and value pairs in the order read. The check is EXPECT because ASSERT cannot be used
// in a function that returns a value.
std::vector<std::pair<std::u16string, std::u16string>> ConstantsOf(const Bytes& actions) {
  fl::SwfMovie read;
  EXPECT_TRUE(fl::ReadSwfMovie(MovieWith(actions), read));
  return read.variables;
}

TEST(Avm1AssemblerTest, PushedValuesReadBackWithAndWithoutThePool) {
  // Strings used twice go into the pool; numbers are integers when whole,
  // else doubles (high word first); booleans, null and undefined.
  Assembler a;
  // The text column is what the reader makes of each value, so null is expected as empty text.
  // 3000000000 is whole but above 2147483647, too large for a signed 32-bit integer, and still has
  // to read back without a fraction or exponent.
  const struct {
    Value value;
    const char16_t* text;
  } rows[] = {
      {Value::String("caf\xC3\xA9"), u"caf\u00e9"},
      {Value::Number(42), u"42"},
      {Value::Number(-7), u"-7"},
      {Value::Number(2.5), u"2.5"},
      {Value::Number(3000000000.0), u"3000000000"},
      {Value::Bool(true), u"true"},
      {Value::Null(), u""},
      {Value::String("shared"), u"shared"},
  };
  for (const auto& r : rows) {
    // The variable's name is pushed before its value, the order SetVariable takes from the stack.
    // Eight rows push "shared" as the name and the last one also as the value, which makes nine.
    a.Push({Value::String("shared"), r.value});
    a.Emit(avm1::kSetVariable);
  }
  const Bytes actions = a.Finish();
  // The pool has to be the first action, since later pushes refer to its entries by index.
  ASSERT_EQ(actions.at(0), avm1::kConstantPool) << "\"shared\" is pushed nine times";
  auto vars = ConstantsOf(actions);
  // Ends the test on a wrong count, because the loop below uses the same index for rows. Eight
  // entries under one name also show that the reader keeps each assignment and does not merge
  // them.
  ASSERT_EQ(vars.size(), std::size(rows));
  for (size_t i = 0; i < vars.size(); ++i) {
    EXPECT_EQ(vars[i].first, u"shared");
    EXPECT_EQ(vars[i].second, rows[i].text) << i;
  }
}

// Covers a jump forward, a jump back and a label name used both outside and inside a function.
// Offsets count from the end of the jump: the If at 1 ends at 6, and 6 + 21 is 27; the Jump at 6
// ends at 11, and 11 - 11 is 0, with -11 stored as F5 FF. The function's own length of 8 covers
// its name and parameters, while the body's 5 bytes are counted separately. No string is pushed,
// so no pool comes first.
TEST(Avm1AssemblerTest, JumpsAndFunctionsGetTheirOffsetsAndSizes) {
  Assembler a;
  a.Label("top");
  a.Emit(avm1::kPlay);
  a.If("after");
  a.Jump("top");
  a.BeginFunction("f", {"p"});
  a.Label("top");  // a body's labels are its own
  a.Jump("top");
  a.EndFunction();
  a.Label("after");
  a.Emit(avm1::kStop);
  // clang-format off
  const Bytes want = {
      0x06,                          //  0: Play
      0x9D, 0x02, 0x00, 0x15, 0x00,  //  1: If +21, to 27 ("after")
      0x99, 0x02, 0x00, 0xF5, 0xFF,  //  6: Jump -11, to 0 ("top")
      0x9B, 0x08, 0x00, 'f', 0, 0x01, 0x00, 'p', 0, 0x05, 0x00,  // 11: DefineFunction f(p), a body of 5
      0x99, 0x02, 0x00, 0xFB, 0xFF,  // 22: Jump -5, to 22 (the body's own "top")
      0x07};                         // 27: Stop
  // clang-format on
  EXPECT_EQ(a.Finish(), want);
}

TEST(Avm1AssemblerTest, FaultsAreRefusedWithTheirReason) {
  // Finish runs inside the try as well, because a label that is never placed or a function left
  // open can only be known at the end. "(none)" is returned when nothing was thrown, so a missing
  // refusal shows up as a plain text difference.
  auto error = [](const std::function<void(Assembler&)>& build) -> std::string {
    Assembler a;
    try {
      build(a);
      a.Finish();
    } catch (const avm1::AsmError& e) {
      return e.what();
    }
    return "(none)";
  };
  EXPECT_EQ(error([](Assembler& a) { a.Jump("nowhere"); }),
            "label nowhere is used but never placed in its body");
  EXPECT_EQ(error([](Assembler& a) {
              a.Label("x");
              a.Label("x");
            }),
            "label x is placed twice");
  // The label exists, but outside the function. A jump cannot leave a function's body, so the name
  // must not be found there.
  EXPECT_EQ(error([](Assembler& a) {
              a.Label("out");
              a.BeginFunction("f", {});
              a.Jump("out");
              a.EndFunction();
            }),
            "label out is used but never placed in its body");
  // Each string takes at least 16 bytes: a type byte, 14 or more characters and a closing zero.
  // 4000 of them come to over 64,000 bytes, well past the 32,767 a signed 16-bit offset can reach.
  // The strings all differ, so the pool does not shorten them.
  EXPECT_EQ(error([](Assembler& a) {
              a.Jump("far");
              for (int i = 0; i < 4000; ++i) a.PushString("value number " + std::to_string(i));
              a.Label("far");
            }),
            "the jump to far is beyond 32 KB");
  EXPECT_EQ(error([](Assembler& a) { a.BeginFunction("open", {}); }), "a function is left open");
  EXPECT_EQ(error([](Assembler& a) { a.EndFunction(); }), "EndFunction without a function");
  // Action codes from 0x80 up carry a length and a body, so emitting the bare code would make a
  // reader take the following bytes as that length.
  EXPECT_EQ(error([](Assembler& a) { a.Emit(avm1::kPush); }), "action 0x96 has a body: use its own call");
  // The length is given because a plain literal would end at its zero byte. Strings in the movie
  // end at a zero too, so this one would be cut to "a".
  EXPECT_EQ(error([](Assembler& a) { a.PushString(std::string("a\0b", 3)); }),
            "a pushed string holds a zero byte");
}

TEST(Avm1CompilerTest, ConstantAssignmentsCompileToWhatTheHostReads) {
  // Top-level assignments of constants become pushes and SetVariable.
  const Bytes actions =
      avm1::CompileToActions("first = \"one\"; second = 2; third = -1.5; fourth = 'it\\'s \\u00e9';", "t.as");
  EXPECT_EQ(ConstantsOf(actions),
            (std::vector<std::pair<std::u16string, std::u16string>>{
                {u"first", u"one"}, {u"second", u"2"}, {u"third", u"-1.5"}, {u"fourth", u"it's \u00e9"}}));
}

TEST(Avm1CompilerTest, MistakesNameTheFileAndLine) {
  const struct {
    const char* source;
    const char* message;
  } rows[] = {
      {"x = ;", "t.as:1: expected an expression, found ';'"},
      {"\n\nbreak;", "t.as:3: break outside a loop"},
      {"return 1;", "t.as:1: return outside a function"},
      {"function f(o) {\n for (var k in o) { return k; }\n}",
       "t.as:2: return inside 'for (.. in ..)': leave the loop first"},
      {"1 = 2;", "t.as:1: the left side of '=' cannot be assigned to"},
      {"trace(1, 2);", "t.as:1: trace takes 1 argument(s)"},
      {"s = \"open", "t.as:1: a string is not closed"},
      {"s = \"line\nend\";", "t.as:1: a string runs past the end of its line"},
      {"/* never closed", "t.as:1: a comment is not closed"},
      {"if (a) {\n b();\n", "t.as:3: a block is not closed"},
      {"x = 1 # 2;", "t.as:1: unexpected character '#'"},
      {"f(1;", "t.as:1: expected ')', found ';'"},
      {"var if = 1;", "t.as:1: expected a name, found 'if'"},
  };
  for (const auto& r : rows) {
    // Reset for each row, so a source that compiles without complaint shows as "(none)" and not as
    // the message of the row before.
    std::string got = "(none)";
    try {
      avm1::CompileToActions(r.source, "t.as");
    } catch (const avm1::CompileError& e) {
      got = e.what();
    }
    // The source is added to the failure text because all rows share one file name.
    EXPECT_EQ(got, r.message) << r.source;
  }
}

// What the add-in reads of the library's movies before they run: the
// labels it jumps to, and the constants that say what each movie is.
TEST(InteractionsLibraryTest, TheMoviesTellTheHostWhatTheyAre) {
  const fs::path library = FW_LIBRARY_DIR;
  // The pairs are a selection: a movie may hold more constants than its row lists. The thumbnail
  // movie lists none and is still checked for version, size, labels and picture.
  const struct {
    const char* movie;
    std::vector<std::pair<std::u16string, std::u16string>> some;
  } rows[] = {
      {"quizzes/Quiz Builder.swf",
       {{u"xoData.xoSupportsNavUI", u"true"},
        {u"xoData.xoFramemodeSWFs.play", u"Quiz.swf"},
        {u"xoData.xoSOType", u"quiz"}}},
      {"quizzes/Quiz.swf", {{u"xoCanBeScored", u"true"}, {u"xoData.xoSOType", u"quiz"}}},
      {"surveys/Survey Builder.swf", {{u"xoData.xoSupportsNavUI", u"true"}, {u"xoCanBeScored", u"false"}}},
      {"surveys/Survey.swf", {{u"xoData.xoSOType", u"survey"}}},
      {"Matching/Matching.swf",
       {{u"xoData.xoFramemodeSWFs.config", u"Matching Config.swf"},
        {u"xoData.xoFramemodeSWFs.play", u"Matching Play.swf"}}},
      {"Matching/Matching Config.swf", {{u"xoData.xoSOType", u"matching"}}},
      {"Matching/Matching Play.swf", {{u"xoData.xoSOType", u"matching"}}},
      {"Matching/Matching Thumbnail.swf", {}},
      {"Other/ODAssetViewer.swf", {{u"xoData.xoSOType", u"odcontent"}}},
  };
  for (const auto& r : rows) {
    // Adds the movie's name to failures inside the loop, which otherwise show only the line.
    SCOPED_TRACE(r.movie);
    std::ifstream in(library / r.movie, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    fl::SwfMovie m;
    // A movie that cannot be read ends the whole test, so the rows after it are not checked.
    ASSERT_TRUE(fl::ReadSwfMovie(bytes, m));
    EXPECT_TRUE(m.compressed);
    EXPECT_EQ(m.version, 8);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 600);
    // Labels are compared as a whole map, so an additional label or a moved frame fails, unlike
    // the constants below.
    EXPECT_EQ(m.labels, (std::map<std::string, int>{
                            {"Config", 2}, {"PrepareConfig", 3}, {"Play", 4}, {"Thumbnail", 5}}));
    for (const auto& v : r.some)
      EXPECT_NE(std::find(m.variables.begin(), m.variables.end(), v), m.variables.end())
          << WideToUtf8(v.first);
    // The picture lies beside the movie under the same name: "quizzes/Quiz.swf" needs
    // "quizzes/Quiz.png".
    EXPECT_TRUE(fs::exists(fs::path(library / r.movie).replace_extension(".png")));
  }
}

}  // namespace
