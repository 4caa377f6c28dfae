// The frame every interaction command runs in: the command state that the
// dialogs and the bridge reach (smart-objects folder, Interactions Library
// folder, the command's slide timing settings and through them its
// PowerPoint controller), the scope object that sets it, and the check for
// an installed Flash player.
#pragma once

#include <string>

class PPTController;
class SlideTimingSettings;

// Command state; valid while a command runs (one command at a time).
const std::u16string& CommandSmartObjectsFolder();
// <smart-objects folder>/Interactions Library/ (with the trailing separator).
const std::u16string& CommandLibraryFolder();
SlideTimingSettings* CommandTimingSettings();
// The command's controller; null outside a command.
PPTController* CommandController();

class InteractionCommandContext {
public:
  InteractionCommandContext(PPTController* controller, const std::u16string& smartObjectsFolder);
  ~InteractionCommandContext();
  InteractionCommandContext(const InteractionCommandContext&) = delete;
  InteractionCommandContext& operator=(const InteractionCommandContext&) = delete;
};

// The work-folder names of the six commands.
inline constexpr char16_t kWorkInsert[] = u"so_insert";
inline constexpr char16_t kWorkBrowse[] = u"so_browse";
inline constexpr char16_t kWorkEdit[] = u"so_edit";
inline constexpr char16_t kWorkFlash[] = u"so_flash";
inline constexpr char16_t kWorkOnDemandBrowse[] = u"ondemand_browse";
inline constexpr char16_t kWorkOnDemandEdit[] = u"ondemand_edit";

// The player's class is registered. When it is not, the download offer is
// shown and false returned.
bool CheckFlashPlayerInstalled();
// The warning with Yes and No; Yes opens the download page (the setting
// "FlashPlayerDownloadPage" under AddIn, else the built-in address) through
// the opener that takes web addresses only.
void OfferFlashPlayerDownload();
std::u16string FlashPlayerDownloadPage();
extern const char16_t kNoFlashPlayerText[];

// Native form of a movie reference: "\" made "/" before the query.
std::u16string NativeMovieReference(std::u16string reference);
// Text of an export argument: UTF-16 when isWide is 1, else the active code page.
std::u16string ExportText(const void* text, int isWide);
// folder + "/" + name with exactly one separator between them; the other
// part alone when one is empty.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
