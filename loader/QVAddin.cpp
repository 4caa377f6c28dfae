#include "loader/QVAddin.h"

#include "loader/CoreExports.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"

namespace loader {

namespace com = platform::com;
using com::CallKind;
using com::Variant;

namespace {

std::atomic<int> liveObjects{0};

// The core stays loaded once loaded: LoadBinLibrary hands out the same
// handle each time and nothing here frees it.
template <typename Fn>
Fn CoreExport(const char* name) {
  return reinterpret_cast<Fn>(GetBinProcAddress(kCoreLibrary, name));
}

Variant Result(HRESULT hr) {
  if (com::Failed(hr)) throw com::ComError(hr, u"The add-in's call failed");
  return Variant::I4(hr);
}

void ShowStartFailed(const std::u16string& text) {
  platform::ui::SystemMessageBox(nullptr, text, u"Fenwright", platform::ui::kMbOk | platform::ui::kMbIconHand);
}

// Why the core cannot be reached, and what mends it.
std::u16string CoreMissingText() {
  if (GetInstallPath().empty())
    return u"Fenwright could not start: the machine's setting InstallPath is not set, so the installation "
           u"is not found. Register the installation with \"QvHost --register PREFIX/bin/QvShim.so\" "
           u"(cmake --install does it).";
  const std::u16string core = CombinePath(GetBinFolder(), kCoreLibrary);
  if (!FileExists(core))
    return u"Fenwright could not start: the core library " + core +
           u" is missing. Install Fenwright again (cmake --install), or register the installation it lies "
           u"in with \"QvHost --register PREFIX/bin/QvShim.so\".";
  return StartFailedText();
}

}  // namespace

std::u16string StartFailedText() {
  return u"Fenwright could not start. Some files of the installation may be missing or damaged; "
         u"please install Fenwright again.";
}

QVAddin::QVAddin() : DispatchObject(u"QVAddin") {
  ++liveObjects;
  // The dual interface: the same calls by identifier and name. The host's
  // custom array is not carried over dispatch.
  AddMember(1, u"OnConnection", [this](CallKind, Args& args) {
    NeedArgs(args, 2);
    Args custom;
    DispatchPtr instance = args.size() > 2 ? ObjectArg(args, 2) : nullptr;
    return Result(OnConnection(ObjectArg(args, 0), LongArg(args, 1), instance, custom));
  });
  AddMember(2, u"OnDisconnection", [this](CallKind, Args& args) {
    Args custom;
    return Result(OnDisconnection(LongArg(args, 0), custom));
  });
  AddMember(3, u"OnAddInsUpdate", [this](CallKind, Args&) {
    Args custom;
    return Result(OnAddInsUpdate(custom));
  });
  AddMember(4, u"OnStartupComplete", [this](CallKind, Args&) {
    Args custom;
    return Result(OnStartupComplete(custom));
  });
  AddMember(5, u"OnBeginShutdown", [this](CallKind, Args&) {
    Args custom;
    return Result(OnBeginShutdown(custom));
  });
}

QVAddin::~QVAddin() { --liveObjects; }

HRESULT QVAddin::OnConnection(const DispatchPtr& application, int32_t connectMode, const DispatchPtr&,
                              Args& custom) {
  // Only the connection at host start-up starts the core; a later one (the
  // user ticking the add-in on) does nothing.
  if (connectMode != com::kConnectStartup) return com::S_OK;
  application_ = application;
  HRESULT hr = OnStartupComplete(custom);
  if (hr == com::S_OK) connected_ = true;
  return hr;
}

HRESULT QVAddin::OnDisconnection(int32_t removeMode, Args& custom) {
  if (connected_ && removeMode == com::kDisconnectHostShutdown) OnBeginShutdown(custom);
  return com::S_OK;
}

HRESULT QVAddin::OnAddInsUpdate(Args&) { return com::S_OK; }

HRESULT QVAddin::OnStartupComplete(Args&) {
  // A missing core or export starts nothing and is not an error to the
  // host, but the user is told once that the installation is incomplete.
  auto init = CoreExport<CoreInitFn>(kCoreInitExport);
  if (!init) {
    if (!toldCoreMissing_) ShowStartFailed(CoreMissingText());
    toldCoreMissing_ = true;
    return com::S_OK;
  }
  DispatchPtr application = application_.lock();
  int result = init(application.get());
  if (result != 0) ShowStartFailed(StartFailedText());
  return result;
}

HRESULT QVAddin::OnBeginShutdown(Args&) {
  if (!connected_) return com::S_OK;
  if (auto shutdown = CoreExport<CoreShutdownFn>(kCoreShutdownExport)) shutdown();
  return com::S_OK;
}

HRESULT QVAddinFactory::CreateInstance(DispatchPtr& object) {
  object = std::make_shared<QVAddin>();
  return com::S_OK;
}

QVAddinFactory& TheFactory() {
  static QVAddinFactory factory;
  return factory;
}

int LiveObjects() { return liveObjects; }

}  // namespace loader
