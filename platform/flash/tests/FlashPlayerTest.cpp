// The stand-in player: what it reads of movie files, and how it answers the
// hosts' calls, runs test scripts and is created as an installed class.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/flash/FlashPlayer.h"
#include "platform/fs/Fs.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Clock.h"

namespace com = platform::com;
namespace fl = platform::flash;
namespace fs = std::filesystem;
using com::Variant;

namespace {

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Labels sit on frames 1, 2 and 3 without gaps, because the writer numbers them that way and the
// tests compare the labels read back with these. The rate of 10 gives the 100 ms tick that the
// script test counts on.
fl::SwfMovie Sample() {
  fl::SwfMovie m;
  m.width = 320, m.height = 240, m.frameRate = 10;
  m.background = 0x336699;
  m.labels = {{"Play", 1}, {"Config", 2}, {"PrepareConfig", 3}};
  m.variables = {{u"xoCanBeScored", u"true"}, {u"title", u"Quiz \u00e9"}};
  return m;
}

// A character beyond the basic plane is written as one UTF-8 sequence, as
// the player reads it, and reads back as the pair it was.
TEST(SwfMovie, TextBeyondTheBasicPlaneIsOneUtf8Sequence) {
  fl::SwfMovie m;
  m.variables = {{u"face", u"\U0001F600"}};
  std::vector<uint8_t> bytes = fl::WriteSwfMovie(m);
  // The zero after the name ends it, the next zero is the type byte of the value's string, and the
  // last one ends the value.
  const uint8_t utf8[] = {'f', 'a', 'c', 'e', 0, 0, 0xF0, 0x9F, 0x98, 0x80, 0};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(utf8), std::end(utf8)), bytes.end());
  fl::SwfMovie back;
  ASSERT_TRUE(fl::ReadSwfMovie(bytes, back));
  EXPECT_EQ(back.variables, m.variables);
}

TEST(SwfMovie, HeaderLabelsBackgroundAndFirstFrameVariables) {
  std::vector<uint8_t> bytes = fl::WriteSwfMovie(Sample());
  fl::SwfMovie m;
  ASSERT_TRUE(fl::ReadSwfMovie(bytes, m));
  EXPECT_FALSE(m.compressed);
  EXPECT_EQ(m.width, 320);
  EXPECT_EQ(m.height, 240);
  EXPECT_EQ(m.frameRate, 10);
  EXPECT_EQ(m.frameCount, 3);
  EXPECT_EQ(m.background, 0x336699u);
  EXPECT_EQ(m.labels, Sample().labels);
  EXPECT_EQ(m.variables, Sample().variables);

  // The same compressed.
  std::vector<uint8_t> packed(compressBound(uLong(bytes.size() - 8)));
  uLongf n = uLongf(packed.size());
  ASSERT_EQ(compress(packed.data(), &n, bytes.data() + 8, uLong(bytes.size() - 8)), Z_OK);
  // The 8 header bytes stay plain, and the length in them stays too, as it gives the inflated
  // size.
  std::vector<uint8_t> cws(bytes.begin(), bytes.begin() + 8);
  cws[0] = 'C';
  cws.insert(cws.end(), packed.begin(), packed.begin() + long(n));
  fl::SwfMovie c;
  ASSERT_TRUE(fl::ReadSwfMovie(cws, c));
  EXPECT_TRUE(c.compressed);
  EXPECT_EQ(c.labels, m.labels);
  EXPECT_EQ(c.variables, m.variables);

  // Actions written by other tools: a constant pool, constants pushed by
  // index, an integer value; a call in between makes the stack unknown.
  std::vector<uint8_t> a = {0x88, 7, 0, 2, 0, 'a', 0, 'b', 'c', 0,  // pool "a", "bc"
                            0x96, 7, 0, 8, 0, 7, 42, 0, 0, 0,  // push pool[0], int 42
                            0x1D,                              // a = 42
                            0x96, 2, 0, 8, 1, 0x3D,            // push "bc"; CallFunction
                            0x96, 2, 0, 8, 1, 0x1D,            // only one value: nothing set
                            0x00};
  std::vector<uint8_t> swf = fl::WriteSwfMovie(fl::SwfMovie{});
  std::vector<uint8_t> tag = {0x3F, 0x03, uint8_t(a.size()), 0, 0, 0};  // DoAction, long form
  tag.insert(tag.end(), a.begin(), a.end());
  // 21 is 8 bytes of signature, version and length, 9 of RECT, 2 of rate and 2 of frame count.
  swf.insert(swf.begin() + 21, tag.begin(), tag.end());  // after the header fields
  // One byte is enough: 25 bytes of empty movie and 40 of inserted tag make 65.
  swf[4] = uint8_t(swf.size());
  fl::SwfMovie v;
  ASSERT_TRUE(fl::ReadSwfMovie(swf, v));
  // CallFunction empties the stack, so the last SetVariable finds one value and the reading ends
  // with a = 42 alone.
  EXPECT_EQ(v.variables, (std::vector<std::pair<std::u16string, std::u16string>>{{u"a", u"42"}}));
}

// The failing rows break off before the tags: a wrong signature, a missing body, a first byte of
// 0xFF that asks for 31-bit fields and so 17 bytes of RECT, or bytes that do not inflate. The cut
// movie has its whole header and loses the end of its last label tag, so it still counts as read.
TEST(SwfMovie, DamagedMoviesAreReadAsFarAsTheyHold) {
  std::vector<uint8_t> good = fl::WriteSwfMovie(Sample());
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  } rows[] = {
      {"empty", {}, false},
      {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, false},
      {"header only", {'F', 'W', 'S', 8, 8, 0, 0, 0}, false},
      {"huge field size", {'F', 'W', 'S', 8, 20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"compressed garbage", {'C', 'W', 'S', 8, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, false},
      {"cut in a tag", std::vector<uint8_t>(good.begin(), good.end() - 12), true},
  };
  for (const Row& r : rows) {
    fl::SwfMovie m;
    EXPECT_EQ(fl::ReadSwfMovie(r.bytes, m), r.ok) << r.what;
  }
  // A tag whose length runs past the end ends the reading.
  std::vector<uint8_t> lying = good;
  // The tag head is at 21, so its long length is at 23 to 26.
  for (size_t i = 23; i < 27; ++i) lying[i] = 0xFF;  // the background tag's length
  fl::SwfMovie m;
  EXPECT_TRUE(fl::ReadSwfMovie(lying, m));
  // The background tag comes before the labels, so stopping there loses them all.
  EXPECT_TRUE(m.labels.empty());
}

// Gives each test its own folder, named after it, with the sample movie in quiz.swf, and starts it
// with an empty log and no scripts, as both are shared by the whole process. The clock is set to
// manual, so ticks come from AdvanceClock and not from real time.
class PlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(FW_TEST_BINARY_DIR) / "flashplayer" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("FENWRIGHT_HOME", (dir_ / "home").c_str(), 1);
    movie_ = (dir_ / "quiz.swf").string();
    std::vector<uint8_t> bytes = fl::WriteSwfMovie(Sample());
    std::ofstream(movie_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    fl::ClearCallLog();
    fl::ClearScripts();
    platform::ui::UseManualClock(true);
  }
  void TearDown() override {
    // A test's script may refer to its local variables, which are gone by now.
    fl::ClearScripts();
    platform::ui::ResetTimers();
    platform::ui::UseManualClock(false);
    unsetenv("FENWRIGHT_HOME");
  }
  fs::path dir_;
  std::string movie_;
};

TEST_F(PlayerTest, LoadsAMovieKeepsVariablesAndLogsEveryCall) {
  auto player = std::make_shared<fl::Player>();
  com::DispatchPtr p = player;
  com::Put(p, u"Movie", Variant::Text(u"file:///" + W(movie_) + u"?testdata=a%20b%26c&x=1"));
  EXPECT_TRUE(player->Loaded());
  EXPECT_EQ(player->MoviePath(), W(movie_));
  EXPECT_EQ(com::Get(p, u"Movie").TextValue(), u"file:///" + W(movie_) + u"?testdata=a%20b%26c&x=1");
  EXPECT_EQ(player->Variable(u"testdata"), u"a b&c") << "split at each & before decoding";
  EXPECT_EQ(player->Variable(u"x"), u"1");
  EXPECT_EQ(com::CallId(p, 152, {Variant::Text(u"xoCanBeScored")}).TextValue(), u"true");
  // No version was written yet, so the default answers; after the write below the same player
  // gives 9, as the store is read at each call.
  EXPECT_EQ(com::CallId(p, 152, {Variant::Text(u"$version")}).TextValue(), u"LNX 10,0,0,0");
  platform::registry::WriteValue(platform::registry::Hive::CurrentUser, fl::kVersionKey, fl::kVersionValue,
                                 platform::registry::Value::String(u"9"));
  EXPECT_EQ(com::CallId(p, 152, {Variant::Text(u"$version")}).TextValue(), u"LNX 9,0,0,0");

  com::CallId(p, 151, {Variant::Text(u"xoData.xoSOType"), Variant::Text(u"quiz")});
  EXPECT_EQ(com::CallId(p, 152, {Variant::Text(u"xoData.xoSOType")}).TextValue(), u"quiz");
  EXPECT_EQ(com::InvokeId(p, 152, com::CallKind::Method, {Variant::Text(u"nothing")}), com::E_FAIL);
  com::CallId(p, 144, {Variant::Text(u"/"), Variant::Text(u"Config")});
  EXPECT_EQ(player->CurrentFrame(), 2);
  EXPECT_EQ(com::InvokeId(p, 144, com::CallKind::Method, {Variant::Text(u"/"), Variant::Text(u"Nope")}), com::E_FAIL);
  com::Put(p, u"ScaleMode", Variant::I4(2));
  EXPECT_EQ(player->Property(120), Variant::I4(2));
  EXPECT_EQ(fl::CallLog().front(), u"Movie=file:///" + W(movie_) + u"?testdata=a%20b%26c&x=1");
  EXPECT_EQ(fl::CallLog().back(), u"ScaleMode=2");
  // Ten calls: one Movie write, five variable reads, one variable write, two label jumps and one
  // ScaleMode write. Failed calls are counted, and reading Movie is not, since its handler does
  // not log reads.
  EXPECT_EQ(fl::CallLog().size(), 10u);

  // A file that is no movie: the address is kept, nothing is loaded.
  com::Put(p, u"Movie", Variant::Text(W((dir_ / "missing.swf").string())));
  EXPECT_FALSE(player->Loaded());
  // Load clears the variables before it opens the file, so the old movie's are gone too.
  EXPECT_EQ(com::InvokeId(p, 152, com::CallKind::Method, {Variant::Text(u"xoCanBeScored")}), com::E_FAIL);
}

TEST_F(PlayerTest, ScriptsRunOnLoadsLabelsVariablesAndTicks) {
  std::vector<std::u16string> seen;
  // Attached before the Movie write, because the load event and the start of the ticks depend on
  // it.
  fl::AttachScript(W(movie_), [&](fl::Player& p, const fl::ScriptEvent& e) {
    const char16_t* kinds[] = {u"load", u"label ", u"var ", u"tick"};
    // A load event carries the path as its name, so it is left out of the record.
    seen.push_back(e.kind == fl::ScriptEvent::Load ? u"load" : kinds[e.kind] + e.name);
    if (e.kind == fl::ScriptEvent::Variable && e.name == u"testdata") p.SetMovieVariable(u"xoInteractionCount", u"3");
    if (e.kind == fl::ScriptEvent::Label) p.SendFSCommand(u"MsgBox", u"hi");
  });
  struct Sink : com::DispatchObject {
    Sink() : DispatchObject(u"Sink") {
      AddMember(fl::kEventFSCommand, u"FSCommand", [this](com::CallKind, com::Args& a) {
        got = TextArg(a, 0) + u":" + TextArg(a, 1);
        return Variant();
      });
    }
    std::u16string got;
  };
  auto sink = std::make_shared<Sink>();
  auto player = std::make_shared<fl::Player>();
  player->Events().Advise(sink);
  com::DispatchPtr p = player;
  com::Put(p, u"Movie", Variant::Text(W(movie_)));
  com::CallId(p, 151, {Variant::Text(u"testdata"), Variant::Text(u"d")});
  EXPECT_EQ(player->Variable(u"xoInteractionCount"), u"3");
  com::CallId(p, 144, {Variant::Text(u"/"), Variant::Text(u"Play")});
  // The jump runs the script, which sends the command before the call returns.
  EXPECT_EQ(sink->got, u"MsgBox:hi");
  // A tick each 100 ms: at 100 and at 200, with the third due at 300.
  platform::ui::AdvanceClock(250);  // 10 frames a second
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"load", u"var testdata", u"label Play", u"tick", u"tick"}));
  // Both pointers must go, as either one keeps the player alive; its destructor then stops the
  // timer.
  player.reset();
  p.reset();
  platform::ui::AdvanceClock(1000);  // no tick after the player is gone
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(PlayerTest, TheInstalledPlayerIsCreatedByItsClass) {
  com::DispatchPtr o;
  EXPECT_EQ(com::CreateObject(fl::kPlayerProgId, o), com::REGDB_E_CLASSNOTREG);
  // As an installation registers it: the module's own registration.
  void* module = dlopen(FW_FLASH_PLAYER_MODULE, RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<com::HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), com::S_OK);
  // DllRegisterServer asks dladdr for the file it was loaded from, so this must match the path
  // given to dlopen.
  EXPECT_EQ(com::ModuleOfClassId(fl::kPlayerClsid), W(FW_FLASH_PLAYER_MODULE));
  ASSERT_EQ(com::CreateObject(fl::kPlayerProgId, o), com::S_OK);
  EXPECT_EQ(o->ClassName(), u"ShockwaveFlash");
  com::Put(o, u"Movie", Variant::Text(W(movie_)));
  EXPECT_EQ(com::CallId(o, 152, {Variant::Text(u"title")}).TextValue(), u"Quiz \u00e9");
}

}  // namespace
