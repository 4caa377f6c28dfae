// The small functions the server commands, the runtime probe and the
// options share: message boxes of the core, the host check through the
// upload library, server addresses, opening an address in the browser,
// capturing a program's output, emptying a folder tree, the password
// cipher through the utility library, and the notice dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/DDialog.h"

namespace core {

// Message boxes of the core (caption and icon of the core, OK only).
void ShowInfoMessage(unsigned id);
void ShowErrorMessage(unsigned id);
void ShowInfoText(const std::u16string& text);
void ShowErrorText(const std::u16string& text);
// A question with Yes and No; true for Yes.
bool AskQuestion(unsigned id);

// The upload library's TouchHost on the host, port and path: kNoAnswer when
// the host does not answer or the library or its export is missing,
// kCancelled when the author cancelled the check in its window.
enum class HostCheck { kAnswered, kNoAnswer, kCancelled };
HostCheck CheckServerHost(const std::u16string& host, int port, const std::u16string& path);
// The address without the first scheme of ServerUrlPrefixes it begins with.
std::u16string StripUrlScheme(const std::u16string& text);
// "http://" (unless the host has a scheme already) + host, and ":" + port
// when the port is 1 or more.
std::u16string MakeServerUrl(const std::u16string& host, int port);
// The text up to its first "." read as a decimal number is at least number.
bool IsMajorVersionAtLeast(const std::u16string& version, double number);

// An http or https address made only of the characters an address may
// carry (no blank, quote, control or non-ASCII character).
bool IsBrowserAddress(const std::u16string& address);
// Opens the address in the desktop's browser, as one argument and without
// a shell; an address IsBrowserAddress refuses opens nothing. True when
// the opener took it.
bool OpenUrlInBrowser(const std::u16string& address);

// Runs the program (argument vector, no shell) and answers its standard
// output and standard error together; "E#<errno>" when it cannot be
// started. A child still running after the time-out is killed and the
// answer is empty.
std::string RunAndCaptureOutput(const std::vector<std::string>& arguments);
// Tests: the time-out of a capture in milliseconds (0: the default, 10 s).
void SetCaptureTimeoutForTesting(int milliseconds);

// Removes the folder with everything in it; failures are ignored.
void DeleteFolderTree(const std::u16string& folder);
// DeleteFolderTree, then creates the folder; 0, or -1 when it cannot be
// created.
int RecreateFolder(const std::u16string& folder);

// The key that enciphers the stored server password: the machine setting
// "DefaultPasswordKey", else 14 characters of the support text.
std::u16string DefaultPasswordKey();
// The utility library's BlowfishCoder: mode 0 enciphers the text into
// upper-case hex, mode 1 deciphers hex text. An empty key takes
// DefaultPasswordKey. Empty for an empty text, a missing library or a
// failing call.
std::u16string CallBlowfishCoder(const std::u16string& text, int mode, const std::u16string& key);
std::u16string EncryptPassword(const std::u16string& text);
std::u16string DecryptPassword(const std::u16string& text);

// The notice dialog: a caption, a message, and an OK button that opens the
// address in the browser.
class UpgradeDlg : public DDialog {
public:
  static constexpr unsigned kTemplateId = 212;
  static constexpr int kMessageId = 202;
  UpgradeDlg();
  bool OnInitDialog() override;
  void OnOK() override;

  std::u16string address, caption, message, okText, cancelText;
};

// The notice that the server was not found, with "Visit" opening the
// visit address.
void ShowServerError(const std::u16string& hostText, const std::u16string& visitAddress);

}  // namespace core
