// The host-to-movie bridge. A movie running in one of the library's dialogs
// writes a call into a variable object ("<object>.method" and the argument
// list "a"), names the object in "xoFWEvents" or sends the FSCommand
// "xoFWMethod"; the host serves it from FlashCommandTable and writes the
// result list "r" and, last, "<object>.rReady" ("1", "2" or "3" for the
// result codes 0, 1 and 2). Events go the other way through the object
// "eventMgr".
//
// Lists: "<prefix>Count" holds the length and "<prefix>0", "<prefix>1" ...
// the items, where the prefix is "<object>.<list>" (the list name alone
// without an object). At most kFlashListLimit items are read or written.
#pragma once

#include <string>
#include <vector>
#include "shared/StringUtil.h"  // EqualsNoCase

class CShockwaveFlash;
class DFlashHostDialog;
class DWizardDialog;

inline constexpr int kFlashListLimit = 64;
// The poll period of the dialogs that serve calls.
inline constexpr int kFlashPollMs = 70;

std::vector<std::u16string> ReadFlashList(CShockwaveFlash& flash, const std::u16string& object,
                                          const std::u16string& list);
void WriteFlashList(CShockwaveFlash& flash, const std::u16string& object, const std::u16string& list,
                    const std::vector<std::u16string>& items);

// One call being served.
class FlashMethodCall {
public:
  virtual ~FlashMethodCall() = default;
  DFlashHostDialog* hostDialog = nullptr;
  DWizardDialog* wizard = nullptr;
  CShockwaveFlash* flash = nullptr;
  int resultCode = 2;
  std::u16string method;
  std::u16string object;
  std::vector<std::u16string> args;
  std::vector<std::u16string> results;

  // Argument i; empty outside the list.
  std::u16string Arg(size_t i) const { return i < args.size() ? args[i] : std::u16string(); }
  // Argument i read as a decimal number; 0 when it is none.
  long NumArg(size_t i) const;
  void SetResult(size_t i, const std::u16string& text);
  void SetResult(size_t i, long value);
};

using FlashCommandHandler = int (*)(FlashMethodCall& call);
struct FlashCommand {
  const char16_t* name;  // empty: the end of the table
  FlashCommandHandler handler;
};
// BrowseForFile, BrowseForAsset, LaunchChildDialog, GetInteractionCount,
// GetInteractionInfo, GetAssetCount, GetAssetInfo, GetSlideCount,
// GetSlideInfo, DialogActionCommand, RegisterEvent, then the end entry.
const FlashCommand* FlashCommandTable();
// The handler of a name (without regard to case); an unknown name gets one
// that answers code 1 without results.
FlashCommandHandler FindFlashCommand(const std::u16string& name);

void FlashBridgeDispatch(DFlashHostDialog* hostDialog, DWizardDialog* wizard, CShockwaveFlash& flash,
                         const std::u16string& object);
// Serves every call named in "xoFWEvents" and empties it.
void FlashBridgePoll(DFlashHostDialog* hostDialog, DWizardDialog* wizard, CShockwaveFlash& flash);
void FlashTriggerEvent(CShockwaveFlash& flash, const std::u16string& event,
                       const std::vector<std::u16string>& args);
// From "$version" ("LNX 10,0,0,0"): false for majors 1 to 8, true otherwise
// (also when it cannot be read).
bool IsFlash9OrLater(CShockwaveFlash& flash);

// The pieces between the separators: an empty piece where two meet, no
// empty last piece.
std::vector<std::u16string> SplitAtChar(const std::u16string& text, char16_t separator);
// Decimal number at the start of the text (C locale), 0 when none.
long LeadingNumber(const std::u16string& text);
// "true" or "1" (any case) true, "false" or "0" false, else the fallback.
bool ReadFlashBool(const std::u16string& text, bool fallback);

// The movie files under the Interactions Library of the installation, relative to it.
std::vector<std::u16string> FindLibraryMovies(const std::u16string& libraryFolder);
// The list GetInteractionCount made last.
const std::vector<std::u16string>& BridgeInteractionList();
