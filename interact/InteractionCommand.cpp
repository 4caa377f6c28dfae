/*
 * Keeps the state of the running interaction command in globals and offers small helpers for
 * paths, text and the player check. Constructing the context fills the folders and the timing
 * settings, the accessors hand them out, and destroying it drops the settings and with them the
 * controller.
 */
#include "interact/InteractionCommand.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/AppHelpers.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/ShockwaveFlash.h"
#include "shared/SlideTimingSettings.h"
#include "shared/TextConversion.h"

namespace {
std::u16string g_smartObjectsFolder;
std::u16string g_libraryFolder;
std::unique_ptr<SlideTimingSettings> g_timing;

constexpr char16_t kDefaultDownloadPage[] = u"https://www.adobe.com/products/flashplayer/";
}  // namespace

const char16_t kNoFlashPlayerText[] =
    u"WARNING! No Flash player has been detected\non your system! \n\n\nIt is required that you have Flash "
    u"Player 6 or \nhigher installed on your system in order to use \nQuizzes or Surveys. \n\n\nDo you want "
    u"to "
    u"install the latest Flash Player \nfrom Macromedia's site?";

const std::u16string& CommandSmartObjectsFolder() { return g_smartObjectsFolder; }
const std::u16string& CommandLibraryFolder() { return g_libraryFolder; }
SlideTimingSettings* CommandTimingSettings() { return g_timing.get(); }
// The controller is reached through the timing settings, so callers have to expect null once these
// are gone.
PPTController* CommandController() { return g_timing ? g_timing->GetController() : nullptr; }

InteractionCommandContext::InteractionCommandContext(PPTController* controller,
                                                     const std::u16string& folder) {
  g_smartObjectsFolder = folder;
  std::u16string library = folder;
  // "C:/SO" and "C:/SO/" both lead to "C:/SO/Interactions Library/"; the smart-objects folder
  // itself keeps the form it was given in.
  if (!library.empty() && library.back() != u'/') library += u'/';
  g_libraryFolder = library + u"Interactions Library/";
  g_timing = std::make_unique<SlideTimingSettings>(controller);
}

// The two folder strings keep their last values; the next context overwrites them.
InteractionCommandContext::~InteractionCommandContext() { g_timing.reset(); }

std::u16string FlashPlayerDownloadPage() {
  std::u16string page = ReadAddInSetting(u"FlashPlayerDownloadPage");
  return page.empty() ? kDefaultDownloadPage : page;
}

void OfferFlashPlayerDownload() {
  // No is the default answer: a run that takes defaults opens no browser.
  constexpr uint32_t kSecondButtonDefault = 0x100;
  int answer = platform::ui::AppMessageBox(
      kNoFlashPlayerText, platform::ui::kMbYesNo | platform::ui::kMbIconExclamation | kSecondButtonDefault);
  if (answer == platform::ui::kIdYes) OpenUrlInInternetExplorer(FlashPlayerDownloadPage(), u"");
}

// The result is false even when the user answers Yes, because opening the download page does not
// wait for an installation.
bool CheckFlashPlayerInstalled() {
  if (IsFlashPlayerInstalled()) return true;
  OfferFlashPlayerDownload();
  return false;
}

std::u16string NativeMovieReference(std::u16string reference) {
  // The query is left alone because a backslash there may be data: "a\b.swf?p=c\d" becomes
  // "a/b.swf?p=c\d".
  size_t end = reference.find(u'?');
  if (end == std::u16string::npos) end = reference.size();
  for (size_t i = 0; i < end; ++i)
    if (reference[i] == u'\\') reference[i] = u'/';
  return reference;
}

// Null gives empty text. Other text has to end in a zero character, and a value of isWide other
// than 1 selects the code page.
std::u16string ExportText(const void* text, int isWide) {
  if (!text) return u"";
  if (isWide == 1) return std::u16string(static_cast<const char16_t*>(text));
  return AnsiToWide(static_cast<const char*>(text));
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  // Separators of both kinds are trimmed where the parts meet: "lib//" and "\a.swf" give
  // "lib/a.swf". Those inside either part stay as they are.
  size_t end = folder.size();
  while (end > 1 && (folder[end - 1] == u'/' || folder[end - 1] == u'\\')) --end;
  size_t start = 0;
  while (start < name.size() && (name[start] == u'/' || name[start] == u'\\')) ++start;
  return folder.substr(0, end) + u"/" + name.substr(start);
}
