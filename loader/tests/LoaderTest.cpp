// The add-in loader as a host meets it: QvShim.so from the build's tree,
// registered in a settings store of the test's own, starting and stopping
// a core that counts its calls (tests/data/TestCore.c).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "loader/Registration.h"
#include "loader/host/Host.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "shared/Settings.h"

using namespace std::string_literals;

namespace {

namespace com = platform::com;
namespace reg = platform::registry;
namespace fs = std::filesystem;
using loader::host::AddInHost;

// The add-in under test comes from the build's tree, the counting core from a separate one. The
// InstallPath setting connects them, as it tells the shim where to find its core.
const char kShim[] = FW_TEST_TREE "/bin/QvShim.so";
const char kCore[] = LOADER_TEST_TREE "/bin/QvHub.so";
const std::u16string kClassId = u"{6E1C2F4A-3B7D-4C59-9A0E-51D8B2F7C301}";
const std::u16string kAddInKey = u"Software\\Microsoft\\Office\\PowerPoint\\Addins\\Vandrelite.QVAddin";

// Opening a library that is already loaded returns the same instance, so the counters read here
// are the ones the shim's calls changed. The handle is never closed, which keeps the library and
// its counters in memory between calls. Fn must match the export's real signature.
template <typename Fn>
Fn Export(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_NOW);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

int CoreCount(const char* name) { return Export<int (*)()>(kCore, name)(); }

// Prepares a registered add-in with the counting core behind it. Tests drive it either through
// AddInHost or by calling the add-in object directly, then read the core's counters and the text
// in out_.
class LoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = fs::path(FW_TEST_BINARY_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home_);
    fs::create_directories(home_);
    // Comes first, because both the setting and the registration are stored under this folder.
    setenv("FENWRIGHT_HOME", home_.c_str(), 1);
    UseInstallPath(LOADER_TEST_TREE);
    // The tests reach the counting core only if registering keeps the InstallPath written just
    // before.
    ASSERT_EQ(Export<com::HRESULT (*)()>(kShim, "DllRegisterServer")(), com::S_OK);
    // The core stays loaded for the whole process, so its counts would otherwise carry over from
    // the previous test.
    Export<void (*)()>(kCore, "TestCoreReset")();
    platform::ui::UseManualClock(true);
    platform::ui::ResetTimers();
  }
  void TearDown() override {
    auto app = platform::powerpoint::TheApplication();
    while (!app->Presentations().empty()) app->Close(app->Presentations().back().get());
  }
  // The caches are dropped after the write; otherwise a path read earlier would still be used.
  void UseInstallPath(const std::string& path) {
    WriteAddInSetting(u"InstallPath", platform::ui::FromUtf8(path));
    ResetSettingsCaches();
  }
  // A fresh add-in object, made as the host makes it.
  std::shared_ptr<com::AddIn> NewAddIn() {
    com::DispatchPtr object;
    EXPECT_EQ(com::CreateObject(u"Vandrelite.QVAddin", object), com::S_OK);
    // Gives null if the object is not an add-in, so callers check the result before using it.
    return std::dynamic_pointer_cast<com::AddIn>(object);
  }

  fs::path home_;
  std::ostringstream out_;
  // Must stay below out_: the driver writes into that stream, so it has to be built after it and
  // destroyed before it.
  platform::ui::ScopedDriver driver_{std::make_unique<loader::host::ReportingDriver>(out_)};
};

TEST_F(LoaderTest, StartupRunsTheCoreStartTwiceAndShutdownItsStopTwice) {
  AddInHost host(out_);
  ASSERT_EQ(host.LoadStartupAddIns(), 1) << out_.str();
  // Connect covers both start-up steps, the connection and the start-up complete, which explains
  // two init calls from one line. The add-ins must have been loaded before it.
  host.Connect(com::kConnectStartup);
  // Once on connection, once more on the host's start-up complete; the
  // core is made once, with the host's application both times.
  EXPECT_EQ(CoreCount("TestCoreInitCalls"), 2);
  EXPECT_EQ(CoreCount("TestCoreCreated"), 1);
  EXPECT_EQ(Export<void* (*)()>(kCore, "TestCoreLastApplication")(),
            platform::powerpoint::TheApplication().get());
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 0);
  host.Shutdown();
  // Begin-shutdown and the disconnection at host shutdown both stop it.
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 2);
  // Two stops but only one deletion: the second stop must not delete the core again.
  EXPECT_EQ(CoreCount("TestCoreDeleted"), 1);
  EXPECT_EQ(out_.str().find("shown:"), std::string::npos) << out_.str();
}

TEST_F(LoaderTest, ConnectionsInOtherModesStartAndStopNothing) {
  // Only the start-up mode starts the core. A core that was not started must not be stopped
  // either, so both counts stay at 0 through a complete connect and shutdown.
  for (int32_t mode : {com::kConnectAfterStartup, com::kConnectExternal, com::kConnectCommandLine}) {
    Export<void (*)()>(kCore, "TestCoreReset")();
    {
      // The inner block destroys the host before the counts are read, so calls made during its
      // destruction would be counted too.
      AddInHost host(out_);
      ASSERT_EQ(host.LoadStartupAddIns(), 1);
      host.Connect(mode);
      host.Shutdown();
    }
    EXPECT_EQ(CoreCount("TestCoreInitCalls"), 0) << "mode " << mode;
    EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 0) << "mode " << mode;
  }
}

TEST_F(LoaderTest, DisconnectionByTheUserLeavesTheCoreRunning) {
  // Works on the add-in object directly, to choose the disconnection mode for each call.
  auto addIn = NewAddIn();
  ASSERT_TRUE(addIn);
  com::Args custom;
  ASSERT_EQ(
      addIn->OnConnection(platform::powerpoint::TheApplication(), com::kConnectStartup, nullptr, custom),
      com::S_OK);
  // Succeeds without stopping the core, and the object must still remember that it started it, or
  // the later call would do nothing.
  EXPECT_EQ(addIn->OnDisconnection(com::kDisconnectUserClosed, custom), com::S_OK);
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 0);
  // The same object still stops the core at host shutdown.
  EXPECT_EQ(addIn->OnDisconnection(com::kDisconnectHostShutdown, custom), com::S_OK);
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 1);
}

TEST_F(LoaderTest, AFailedCoreStartShowsTheErrorBoxAndIsNeverStopped) {
  // The core's result is passed on unchanged: 7 here becomes 0x00000007 in the host's connection
  // line.
  Export<void (*)(int)>(kCore, "TestCoreSetInitResult")(7);
  // The beep counter belongs to the process and is not reset, so only its growth is compared.
  int beeps = platform::ui::BeepCount();
  AddInHost host(out_);
  ASSERT_EQ(host.LoadStartupAddIns(), 1);
  host.Connect(com::kConnectStartup);
  const std::string text = out_.str();
  EXPECT_NE(text.find("connection in mode 1 0x00000007"), std::string::npos) << text;
  EXPECT_NE(text.find("shown: Fenwright: Fenwright could not start."), std::string::npos) << text;
  EXPECT_GT(platform::ui::BeepCount(), beeps);
  EXPECT_EQ(platform::ui::LastBeep(), platform::ui::kMbIconHand);
  host.Shutdown();
  // A start that failed leaves nothing to stop, so neither shutdown step may reach the core.
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 0);
}

TEST_F(LoaderTest, AMissingCoreOrExportIsToldOnceWithItsCauseAndIsNoErrorToTheHost) {
  // An installation whose bin folder exists but is empty, for the row where the core library is
  // missing.
  fs::create_directories(home_ / "install" / "bin");
  struct Row {
    std::string tree;
    std::string cause;
  };
  // Three ways to have no usable core, each with its own message: the library is missing, it is
  // there but lacks the exports, or no path is set. The first message names the full path, so the
  // user sees which file to restore.
  const Row rows[] = {
      {(home_ / "install").string(),
       "Fenwright could not start: the core library " + (home_ / "install" / "bin" / "QvHub.so").string() +
           " is missing. Install Fenwright again"},
      {LOADER_TEST_TREE "-without-exports", "Fenwright could not start. Some files of the installation"},
      {"", "Fenwright could not start: the machine's setting InstallPath is not set"},
  };
  for (const Row& row : rows) {
    const std::string& tree = row.tree;
    UseInstallPath(tree);
    // Empties the stream, so that each row is judged on its own output.
    out_.str("");
    {
      AddInHost host(out_);
      ASSERT_EQ(host.LoadStartupAddIns(), 1);
      host.Connect(com::kConnectStartup);
      host.Shutdown();
    }
    const std::string text = out_.str();
    // Unlike a core that starts and fails, a missing core is reported to the host as success; only
    // the box tells the user.
    EXPECT_NE(text.find("connection in mode 1 0x00000000"), std::string::npos) << text;
    EXPECT_NE(text.find("start-up complete 0x00000000"), std::string::npos) << text;
    // Both start-up steps find no core; the box shows once.
    size_t box = text.find("shown: Fenwright: " + row.cause);
    EXPECT_NE(box, std::string::npos) << text;
    // Searches from just behind the first box, so any second one in the same run is found.
    EXPECT_EQ(text.find("shown:", box + 1), std::string::npos) << text;
  }
  EXPECT_EQ(CoreCount("TestCoreInitCalls"), 0);
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 0);
}

TEST(Registration, TheInstallationIsTheFolderAboveTheModulesBinFolder) {
  // The folder directly above the module must be named exactly "bin". A "lib", an "xbin" or a bare
  // file name gives an empty result, and a bin folder at the root gives "/" instead of an empty
  // path.
  EXPECT_EQ(loader::InstallFolderOf(u"/opt/fenwright/bin/QvShim.so"), u"/opt/fenwright");
  EXPECT_EQ(loader::InstallFolderOf(u"/bin/QvShim.so"), u"/");
  EXPECT_EQ(loader::InstallFolderOf(u"/opt/fenwright/lib/QvShim.so"), u"");
  EXPECT_EQ(loader::InstallFolderOf(u"QvShim.so"), u"");
  EXPECT_EQ(loader::InstallFolderOf(u"/opt/fenwright/xbin/QvShim.so"), u"");
}

// Calls the add-in by method name, as a late-bound host would, with fewer arguments than the typed
// calls. Mode 2 starts nothing and mode 1 starts the core. As no start-up complete follows, one
// init call and one shutdown call are expected.
TEST_F(LoaderTest, TheDispatchSideAnswersTheSameCalls) {
  com::DispatchPtr object;
  ASSERT_EQ(com::CreateObject(u"Vandrelite.QVAddin", object), com::S_OK);
  auto app = com::Variant::Object(platform::powerpoint::TheApplication());
  EXPECT_EQ(com::InvokeName(object, u"OnConnection", com::CallKind::Method, {app, com::Variant::I4(2)}),
            com::S_OK);
  EXPECT_EQ(CoreCount("TestCoreInitCalls"), 0);
  EXPECT_EQ(com::InvokeName(object, u"OnConnection", com::CallKind::Method, {app, com::Variant::I4(1)}),
            com::S_OK);
  EXPECT_EQ(com::InvokeName(object, u"OnBeginShutdown", com::CallKind::Method, {}), com::S_OK);
  EXPECT_EQ(CoreCount("TestCoreInitCalls"), 1);
  EXPECT_EQ(CoreCount("TestCoreShutdownCalls"), 1);
}

TEST_F(LoaderTest, RegistrationWritesTheClassAndTheAddInEntry) {
  // The module is registered under its resolved path, so the expected value is resolved too.
  // realpath allocates the result, which is freed once it has been copied.
  char* full = realpath(kShim, nullptr);
  ASSERT_NE(full, nullptr);
  const std::u16string module = platform::ui::FromUtf8(full);
  free(full);
  const std::u16string cls = u"Software\\Classes\\CLSID\\" + kClassId;
  struct Row {
    std::u16string key, name;
    reg::Value value;
  };
  const Row rows[] = {
      {u"Software\\Classes\\Vandrelite.QVAddin.1", u"", reg::Value::String(u"QVAddin Class")},
      {u"Software\\Classes\\Vandrelite.QVAddin.1\\CLSID", u"", reg::Value::String(kClassId)},
      {u"Software\\Classes\\Vandrelite.QVAddin", u"", reg::Value::String(u"QVAddin Class")},
      {u"Software\\Classes\\Vandrelite.QVAddin\\CLSID", u"", reg::Value::String(kClassId)},
      {u"Software\\Classes\\Vandrelite.QVAddin\\CurVer", u"", reg::Value::String(u"Vandrelite.QVAddin.1")},
      {cls, u"", reg::Value::String(u"QVAddin Class")},
      {cls + u"\\ProgID", u"", reg::Value::String(u"Vandrelite.QVAddin.1")},
      {cls + u"\\VersionIndependentProgID", u"", reg::Value::String(u"Vandrelite.QVAddin")},
      {cls + u"\\InprocServer32", u"", reg::Value::String(module)},
      {cls + u"\\InprocServer32", u"ThreadingModel", reg::Value::String(u"Apartment")},
      {kAddInKey, u"FriendlyName", reg::Value::String(u"Vandrelite.QVAddin")},
      {kAddInKey, u"Description", reg::Value::String(u"Vandrelite Fenwright PowerPoint Addin")},
      {kAddInKey, u"LoadBehavior", reg::Value::Dword(3)},
      {kAddInKey, u"CommandLineSafe", reg::Value::Dword(0)},
  };
  // A stale entry under the class id goes with a new registration.
  ASSERT_TRUE(reg::CreateKey(reg::Hive::LocalMachine, cls + u"\\Stale"));
  // Registers over the entries that SetUp already made, so this also covers registering twice.
  ASSERT_EQ(Export<com::HRESULT (*)()>(kShim, "DllRegisterServer")(), com::S_OK);
  for (const Row& r : rows) {
    auto v = reg::ReadValue(reg::Hive::LocalMachine, r.key, r.name);
    ASSERT_TRUE(v) << platform::ui::ToUtf8(r.key) << " " << platform::ui::ToUtf8(r.name);
    EXPECT_TRUE(*v == r.value) << platform::ui::ToUtf8(r.key) << " " << platform::ui::ToUtf8(r.name);
  }
  EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, cls + u"\\Programmable"));
  EXPECT_FALSE(reg::KeyExists(reg::Hive::LocalMachine, cls + u"\\Stale"));

  // Another add-in and another class keep their keys when this one goes.
  const std::u16string other = u"Software\\Microsoft\\Office\\PowerPoint\\Addins\\Other.AddIn";
  // A LoadBehavior of 3 makes this entry a start-up add-in, so StartupAddIns can still list it
  // after ours is gone.
  ASSERT_TRUE(reg::WriteValue(reg::Hive::LocalMachine, other, u"LoadBehavior", reg::Value::Dword(3)));
  ASSERT_EQ(Export<com::HRESULT (*)()>(kShim, "DllUnregisterServer")(), com::S_OK);
  // The s suffix makes the literals strings of the same type as cls and kAddInKey, which a braced
  // list in a loop requires.
  for (const std::u16string& gone : {u"Software\\Classes\\Vandrelite.QVAddin.1"s,
                                     u"Software\\Classes\\Vandrelite.QVAddin"s, cls, kAddInKey})
    EXPECT_FALSE(reg::KeyExists(reg::Hive::LocalMachine, gone)) << platform::ui::ToUtf8(gone);
  EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, u"Software\\Classes\\CLSID"));
  EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, other));
  EXPECT_EQ(AddInHost::StartupAddIns(), std::vector<std::u16string>{u"Other.AddIn"});

  // Alone, the add-in takes its emptied parents with it.
  ASSERT_TRUE(reg::DeleteKey(reg::Hive::LocalMachine, other));
  // With the other add-in deleted, removing ours empties the keys above it up to
  // Software\Microsoft, and they go too. The CLSID key is shared by all classes and must stay.
  ASSERT_EQ(Export<com::HRESULT (*)()>(kShim, "DllRegisterServer")(), com::S_OK);
  ASSERT_EQ(Export<com::HRESULT (*)()>(kShim, "DllUnregisterServer")(), com::S_OK);
  EXPECT_FALSE(reg::KeyExists(reg::Hive::LocalMachine, u"Software\\Microsoft"));
  EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, u"Software\\Classes\\CLSID"));
}

// The module may be unloaded only while none of its objects is alive. The count is kept for the
// whole process, so add-ins made by earlier tests must have been released before this one runs.
TEST_F(LoaderTest, TheModuleCountsItsObjectsAndServesOnlyItsClass) {
  auto canUnload = Export<com::HRESULT (*)()>(kShim, "DllCanUnloadNow");
  auto getClass = Export<com::HRESULT (*)(const char16_t*, com::ClassFactory**)>(kShim, "DllGetClassObject");
  com::ClassFactory* factory = nullptr;
  EXPECT_EQ(getClass(u"{00000000-0000-0000-0000-000000000000}", &factory), com::CLASS_E_CLASSNOTAVAILABLE);
  // A refused class must leave the caller's pointer null.
  EXPECT_EQ(factory, nullptr);
  std::u16string lower = kClassId;
  // Class ids are compared without regard to case. Only A to F need changing, as digits, dashes
  // and braces have no case: 'E' - 'A' + 'a' gives 'e'.
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'F') c = char16_t(c - u'A' + u'a');
  ASSERT_EQ(getClass(lower.c_str(), &factory), com::S_OK);
  ASSERT_NE(factory, nullptr);
  // Holding the factory does not keep the module loaded; only the object created from it does.
  EXPECT_EQ(canUnload(), com::S_OK);
  com::DispatchPtr object;
  ASSERT_EQ(factory->CreateInstance(object), com::S_OK);
  EXPECT_EQ(canUnload(), com::S_FALSE);
  object.reset();
  EXPECT_EQ(canUnload(), com::S_OK);
}

}  // namespace
