/*
 * Gathers the helpers behind the server commands: messages, address handling, program runs,
 * folders, the password cipher and the notice dialog. The upload and utility libraries are reached
 * through exports looked up by name at each call, and a missing export becomes an ordinary result,
 * not an error. Addresses meet in OpenUrlInBrowser, which checks them before anything is opened;
 * the notice dialog passes its address through MakeServerUrl first. The one variable state kept
 * here is the capture time-out.
 */
#include "core/ServerFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Addin.h"
#include "core/Configuration.h"
#include "core/FixedTables.h"
#include "core/Resources.h"
#include "platform/base/AsciiCase.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/Settings.h"
#include "shared/StartProcess.h"
#include "shared/TextConversion.h"
#include "tools/QvTools.h"
#include "upload/QvUpload.h"

namespace core {

namespace ui = platform::ui;

namespace {

constexpr int kDefaultCaptureTimeoutMs = 10000;
// 0 or less stands for the default.
int g_captureTimeoutMs = 0;

}  // namespace

// ---- message boxes ----

void ShowInfoMessage(unsigned id) { ShowInfoText(LoadCoreString(id)); }
void ShowErrorMessage(unsigned id) { ShowErrorText(LoadCoreString(id)); }
void ShowInfoText(const std::u16string& text) { ShowCoreMessage(text, ui::kMbOk | ui::kMbIconAsterisk); }
void ShowErrorText(const std::u16string& text) { ShowCoreMessage(text, ui::kMbOk | ui::kMbIconHand); }
// Closing the box in another way than Yes counts as No.
bool AskQuestion(unsigned id) {
  return ShowCoreMessage(LoadCoreString(id), ui::kMbYesNo | ui::kMbIconQuestion) == ui::kIdYes;
}

// ---- server addresses ----

HostCheck CheckServerHost(const std::u16string& host, int port, const std::u16string& path) {
  // The cast is unchecked: TouchHostFunction has to match the export's real signature.
  auto touch = reinterpret_cast<TouchHostFunction>(GetBinProcAddress(u"QvUpload.dll", "TouchHost"));
  if (!touch) return HostCheck::kNoAnswer;
  // 0 and 2 have a meaning of their own; other values count as no answer.
  switch (touch(host.c_str(), port, path.c_str(), 1)) {
    case 0: return HostCheck::kAnswered;
    case 2: return HostCheck::kCancelled;
    default: return HostCheck::kNoAnswer;
  }
}

std::u16string StripUrlScheme(const std::u16string& text) {
  // Gives the prefix that matched, or null; its length is what gets cut.
  const char16_t* prefix = FindServerUrlPrefix(text);
  return prefix ? text.substr(std::u16string_view(prefix).size()) : text;
}

std::u16string MakeServerUrl(const std::u16string& host, int port) {
  std::u16string url = FindServerUrlPrefix(host) ? host : u"http://" + host;
  // Ports below 1 add nothing, which is why UpgradeDlg::OnOK passes -1.
  if (port >= 1) url += u":" + Utf8ToWide(std::to_string(port));
  return url;
}

bool IsMajorVersionAtLeast(const std::u16string& version, double number) {
  // Without a dot, find gives npos and the whole text is taken. "12.3" is compared as 12, so it is
  // at least 12 but not 12.1; text that is no number counts as 0.
  std::string major = WideToUtf8(version.substr(0, version.find(u'.')));
  return std::strtod(major.c_str(), nullptr) >= number;
}

// ---- browser ----

bool IsBrowserAddress(const std::u16string& address) {
  // Eight characters cover the longer scheme. Lowering them makes the scheme test ignore case,
  // while the address itself keeps its spelling.
  const std::u16string lower = platform::base::AsciiLower(address.substr(0, 8));
  size_t scheme = lower.rfind(u"http://", 0) == 0 ? 7 : lower.rfind(u"https://", 0) == 0 ? 8 : 0;
  // A scheme with nothing behind it is refused.
  if (scheme == 0 || address.size() == scheme) return false;
  // Unreserved, reserved and the percent sign: nothing a program could
  // read as a second argument or an option.
  static const std::u16string kAllowed = u"-._~:/?#[]@!$&'()*+,;=%";
  for (char16_t c : address) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              kAllowed.find(c) != std::u16string::npos;
    if (!ok) return false;
  }
  return true;
}

bool OpenUrlInBrowser(const std::u16string& address) {
  // Past this check the address is pure ASCII, so the conversion to UTF-8 changes no character.
  if (!IsBrowserAddress(address)) return false;
  return platform::process::ShellOpen(WideToUtf8(address));
}

// ---- programs ----

void SetCaptureTimeoutForTesting(int milliseconds) { g_captureTimeoutMs = milliseconds; }

std::string RunAndCaptureOutput(const std::vector<std::string>& arguments) {
  std::vector<std::u16string> wide;
  for (const std::string& a : arguments) wide.push_back(Utf8ToWide(a));
  int lastError = 0;
  ProcessInformation info;
  // The empty test comes first, so StartProcess never sees an empty vector. That case leaves
  // lastError at 0 and reports EINVAL.
  if (wide.empty() || !StartProcess(wide, u"", lastError, info))
    return "E#" + std::to_string(lastError ? lastError : EINVAL);
  const int timeout = g_captureTimeoutMs > 0 ? g_captureTimeoutMs : kDefaultCaptureTimeoutMs;
  // One deadline covers the whole run, so a program that keeps writing cannot extend it. The
  // steady clock ignores changes of the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  std::string output;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // What was read so far is dropped, so a killed program and one that printed nothing give the
    // same empty answer.
    if (left.count() <= 0) {
      info.process->Kill();
      return "";
    }
    std::string chunk;
    // Waits for the time left, not the full time-out: 4 s into a 10 s run, at most 6000 ms. A
    // Timeout result just goes back to the check above.
    switch (info.process->ReadOutput(&chunk, int(left.count()))) {
      case platform::process::Process::ReadResult::Data:
        output += chunk;
        break;
      case platform::process::Process::ReadResult::Timeout:
        break;
      case platform::process::Process::ReadResult::End:
        // The output can end before the process does. How it exited is not passed on.
        info.process->Wait(100);
        return output;
    }
  }
}

// ---- folders ----

void DeleteFolderTree(const std::u16string& folder) {
  if (folder.empty()) return;
  // With an error code, remove_all reports failures here instead of throwing.
  std::error_code ec;
  std::filesystem::path p(WideToUtf8(folder));
  // A link is removed as a link; what it points at stays.
  std::filesystem::remove_all(p, ec);
}

int RecreateFolder(const std::u16string& folder) {
  DeleteFolderTree(folder);
  // A folder that is already there counts as success, because deleting may have failed quietly; 0
  // means it exists, not that it is empty.
  if (CreateFolder(folder, false) || FolderExists(folder)) return 0;
  return -1;
}

// ---- password cipher ----

std::u16string DefaultPasswordKey() {
  std::optional<platform::registry::Value> v =
      platform::registry::ReadValue(platform::registry::Hive::LocalMachine,
                                    u"Software\\Vandrelite\\Fenwright\\AddIn", u"DefaultPasswordKey");
  // An entry of another type or an empty one is passed over for the support text.
  if (v && v->type == platform::registry::ValueType::String && !v->text.empty()) return v->text;
  std::u16string support = SupportCaption().empty() ? ReadSupportCaption() : SupportCaption();
  // A shorter text is taken whole.
  return support.substr(0, 14);
}

std::u16string CallBlowfishCoder(const std::u16string& text, int mode, const std::u16string& key) {
  if (text.empty()) return u"";
  auto coder = reinterpret_cast<BlowfishCoderFunction>(GetBinProcAddress(u"QvTools.dll", "BlowfishCoder"));
  if (!coder) return u"";
  const std::string input = WideToAnsi(text);
  // Text and key both go to the library as 8-bit text in the ANSI code page.
  const std::string keyText = WideToAnsi(key.empty() ? DefaultPasswordKey() : key);
  // Enciphering: two hex digits a byte of the blank-padded blocks;
  // deciphering: at most one byte for two digits.
  const size_t size = mode == 0 ? (input.size() / 8 + 1) * 16 + 1 : input.size() / 2 + 1;
  // For 10 bytes, mode 0 makes room for (10 / 8 + 1) * 16 + 1 = 33: two blocks in hex and the NUL.
  // Deciphering those 32 digits needs at most 32 / 2 + 1 = 17.
  std::string output(size, '\0');
  if (coder(input.c_str(), output.data(), output.size(), keyText.c_str(), mode) != 0) return u"";
  // The buffer began as zeros, so the first NUL ends what the library wrote.
  output.resize(output.find('\0') == std::string::npos ? output.size() : output.find('\0'));
  return AnsiToWide(output);
}

// Both pass an empty key, so they share DefaultPasswordKey; text enciphered under one key needs
// that same key to be read back.
std::u16string EncryptPassword(const std::u16string& text) { return CallBlowfishCoder(text, 0, u""); }
std::u16string DecryptPassword(const std::u16string& text) { return CallBlowfishCoder(text, 1, u""); }

// ---- notices ----

UpgradeDlg::UpgradeDlg() : DDialog(kTemplateId, nullptr) {
  SetName(u"Upgrade");
  AddStatic(kMessageId, u"");
  AddButton(ui::kIdOk, u"OK", true);
  AddButton(ui::kIdCancel, u"Cancel");
}

// Copies the fields into the controls, so they have to be set before DoModal; later changes do not
// show.
bool UpgradeDlg::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kIconId);
  SetCaption(caption);
  SetItemText(kMessageId, message);
  SetItemText(ui::kIdOk, okText);
  SetItemText(ui::kIdCancel, cancelText);
  return true;
}

void UpgradeDlg::OnOK() {
  // MakeServerUrl adds a scheme where none is given, which the browser check demands. The dialog
  // closes whether or not the browser opened.
  if (!address.empty()) OpenUrlInBrowser(MakeServerUrl(address, -1));
  EndDialog(ui::kIdOk);
}

// An empty host means the settings are missing, not that a search failed, and picks the other
// message. With an empty visit address the Visit button just closes the notice.
void ShowServerError(const std::u16string& hostText, const std::u16string& visitAddress) {
  UpgradeDlg dialog;
  dialog.address = visitAddress;
  dialog.caption = TheVersionInfo().GetProductName();
  dialog.message = hostText.empty() ? u"Server and account information is not properly set. "
                                    : u"Unable to find Server on host \n" + hostText + u"\n";
  dialog.message += u"You may visit our site for more help.";
  dialog.okText = u"Visit";
  dialog.cancelText = u"Cancel";
  dialog.DoModal();
}

}  // namespace core
