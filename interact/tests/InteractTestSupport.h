#pragma once
// Helpers of the interaction tests: a driver whose steps may act as the
// movie between user actions, the movie's side of the bridge (calls
// written into the stand-in player's variables), and a fixture with a
// settings home, an installation tree of the test's own (the built
// library, the counting save lock, a copy of the Interactions Library) and
// a deck open in the PowerPoint stand-in.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/Classes.h"
#include "platform/flash/FlashPlayer.h"
#include "powerpoint/PowerPoint.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiDriver.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "shared/tests/UiTestSupport.h"
#include "platform/testing/TestSupport.h"

namespace itest {

namespace fs = std::filesystem;
namespace fl = platform::flash;
namespace pp = platform::powerpoint;
namespace ui = platform::ui;
using ui::UiStep;

inline std::u16string W(const fs::path& p) { return WidePathFromNative(p.string()); }
inline std::u16string N(long v) { return Utf8ToWide(std::to_string(v)); }

// Steps as uitest::ActDriver takes them; the window of a download (the
// upload library's template 8002) runs by itself and takes none, unless
// the test has the user cancel every download.
class MovieDriver : public uitest::ActDriver {
public:
  UiStep NextStep(ui::Dialog& d) override {
    if (d.Name() == u"8002") return cancelDownloads ? UiStep::Click(ui::kIdCancel) : UiStep::Wait();
    return ActDriver::NextStep(d);
  }
  bool cancelDownloads = false;
};

// The movie's side of one movie file.
class MovieSide {
public:
  explicit MovieSide(std::u16string path) : path_(std::move(path)) {
    fl::AttachScript(path_, [this](fl::Player& p, const fl::ScriptEvent& e) {
      if (e.kind != fl::ScriptEvent::Load) return;
      player = &p;
      ++loads;
      if (onLoad) onLoad(p);
    });
  }
  ~MovieSide() { fl::AttachScript(path_, {}); }
  // Writes the call into object and names it in "xoFWEvents".
  void Call(const std::u16string& object, const std::u16string& method,
            const std::vector<std::u16string>& args, const std::u16string& count = u"") {
    player->SetMovieVariable(object + u".method", method);
    player->SetMovieVariable(object + u".aCount", count.empty() ? N(long(args.size())) : count);
    for (size_t i = 0; i < args.size(); ++i) player->SetMovieVariable(object + u".a" + N(long(i)), args[i]);
    player->SetMovieVariable(object + u".rReady", u"");
    std::u16string pending = player->Variable(u"xoFWEvents");
    player->SetMovieVariable(u"xoFWEvents", pending.empty() ? object : pending + u"," + object);
  }
  std::vector<std::u16string> Results(const std::u16string& object) const {
    std::vector<std::u16string> r;
    long n = std::stol("0" + WideToUtf8(player->Variable(object + u".rCount")));
    for (long i = 0; i < n; ++i) r.push_back(player->Variable(object + u".r" + N(i)));
    return r;
  }
  std::u16string Var(const std::u16string& name) const { return player->Variable(name); }
  // A driver step: the call, then the clock moves one poll period on.
  MovieDriver::Act Calls(std::u16string object, std::u16string method, std::vector<std::u16string> args) {
    return [this, object, method, args](ui::Dialog&) {
      Call(object, method, args);
      return UiStep::Advance(70);
    };
  }

  fl::Player* player = nullptr;
  int loads = 0;
  std::function<void(fl::Player&)> onLoad;

private:
  std::u16string path_;
};

class InteractTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    auto d = std::make_unique<MovieDriver>();
    driver = d.get();
    ui::SetDriver(std::move(d));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(FW_TEST_BINARY_DIR) / "interact" /
          (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    tree = dir / "tree";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "SmartObjects");
    fs::create_symlink(FW_INTERACT_TEST_TREE "/bin/QvHub.so", tree / "bin" / "QvHub.so");
    fs::create_symlink(FW_INTERACT_MODULE, tree / "bin" / "QvInteract.so");
    fs::copy(FW_LIBRARY_DIR, library(), fs::copy_options::recursive);
    WriteAddInSetting(u"InstallPath", W(tree));
    ResetSettingsCaches();
    pp::RegisterApplicationClass();
    app = pp::TheApplication();
    fl::ClearCallLog();
  }
  void TearDown() override {
    fl::ClearScripts();
    platform::com::RegisterProcessFactory(fl::kPlayerProgId, nullptr);
    if (deck) app->Close(deck.get());
    deck.reset();
    ui::ResetTimers();
    UiTest::TearDown();
  }
  fs::path library() const { return tree / "SmartObjects" / "Interactions Library"; }
  std::u16string Folder() const { return W(tree / "SmartObjects"); }
  // The player and the display control, as an installation registers them.
  void InstallPlayer() {
    ASSERT_TRUE(fl::RegisterPlayerModule(Utf8ToWide(FW_FLASH_PLAYER_MODULE)));
    void* swfview = dlopen(FW_SWFVIEW_MODULE, RTLD_NOW);
    ASSERT_NE(swfview, nullptr) << dlerror();
    auto reg = reinterpret_cast<platform::com::HRESULT (*)()>(dlsym(swfview, "DllRegisterServer"));
    ASSERT_EQ(reg(), platform::com::S_OK);
  }
  // A copy of the deck, open and active, showing slide 1.
  void OpenDeck(const fs::path& source, int slides = 0) {
    fs::copy_file(source, dir / "Deck.ppt");
    fs::permissions(dir / "Deck.ppt", fs::perms::owner_read | fs::perms::owner_write);
    deck = app->Open(W(dir / "Deck.ppt"), false, true);
    if (slides > 0) {
      while (!deck->Slides().empty()) deck->RemoveSlide(deck->Slides().back().get());
      for (int i = 1; i <= slides; ++i) deck->AddSlide(i, 12);
    }
    app->currentSlide = 1;
  }
  template <typename F>
  F Export(const char* name) {
    void* module = dlopen((tree / "bin" / "QvInteract.so").c_str(), RTLD_NOW);
    EXPECT_NE(module, nullptr) << dlerror();
    return module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
  }
  // The work folders of the commands, as the foundation names them.
  fs::path WorkFolder(const char* name) const {
    return fs::path(NativePath(GetTempFolder())) / "Vandrelite_Fenwright" / name;
  }
  void ExpectDriverDone() {
    EXPECT_EQ(driver->Left(), 0u);
    for (const auto& p : driver->problems) ADD_FAILURE() << WideToUtf8(p);
    for (const auto& e : driver->Errors()) ADD_FAILURE() << WideToUtf8(e);
  }

  MovieDriver* driver = nullptr;
  fs::path dir, tree;
  std::shared_ptr<pp::Application> app;
  std::shared_ptr<pp::Presentation> deck;
};

}  // namespace itest
