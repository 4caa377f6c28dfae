/*
 * Serves the calls a Flash movie leaves in its own variables. A poll takes the names of the
 * waiting objects; for each, a dispatch reads the arguments, looks up a handler in the table, runs
 * it and writes back its results and a ready flag. Handlers see just the call object and return a
 * code that picks the flag. Two lists live on between calls: the count commands fill them and the
 * info commands read them, so a movie has to ask for the count first.
 */
#include "interact/FlashBridge.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "interact/DFlashHostDialog.h"
#include "interact/InteractionCommand.h"
#include "interact/XoAssetList.h"
#include "platform/ui/Window.h"
#include "shared/AppHelpers.h"
#include "shared/DWizardDialog.h"
#include "shared/Encoding.h"
#include "shared/FilePickers.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/ShockwaveFlash.h"
#include "shared/SmartObjectInfo.h"
#include "shared/TOCItem.h"
#include "shared/StringUtil.h"

namespace {

std::u16string Decimal(long value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

// Kept between calls so that the indexes a movie uses stay put until the next GetInteractionCount
// scans the library again.
std::vector<std::u16string> g_interactions;
// Starts without a controller; GetAssetCount sets the current one before each load.
XoAssetList g_assets(nullptr);

// The host dialog wins over the wizard; the result is null when the call has neither.
platform::ui::Window* CallOwner(FlashMethodCall& call) {
  if (call.hostDialog) return call.hostDialog;
  return call.wizard;
}

std::u16string InstallLibraryFolder() { return GetInstallPath() + u"/SmartObjects/Interactions Library"; }

std::u16string BrowseWithCallTexts(FlashMethodCall& call) {
  std::u16string description = call.Arg(3), pattern = call.Arg(4);
  return OpenFileDialogWithFilter(call.Arg(0), call.Arg(1), call.Arg(2), description,
                                  pattern.empty() ? u"*.*" : pattern, false, CallOwner(call));
}

int BrowseForFile(FlashMethodCall& call) {
  call.SetResult(0, BrowseWithCallTexts(call));
  return 0;
}

// An empty choice is still a served call: it returns code 0 with id -1 and an empty path, so the
// movie has to test the id.
int BrowseForAsset(FlashMethodCall& call) {
  std::u16string chosen = BrowseWithCallTexts(call);
  if (chosen.empty()) {
    call.SetResult(0, -1L);
    call.SetResult(1, u"");
    return 0;
  }
  // This list is local, so g_assets keeps its earlier content until the next GetAssetCount loads
  // it again.
  XoAssetList list(CommandController());
  list.Load(u"");
  long id = list.AddFile(chosen);
  call.SetResult(0, id);
  call.SetResult(1, list.GetAssetPath(id));
  list.Save(u"");
  return 0;
}

// The caller's movie, relative to the library.
std::u16string CallerMovie(FlashMethodCall& call) {
  if (call.hostDialog) return call.hostDialog->movie;
  // The wizard's record may hold a movie path that is not relative to the library, so it is
  // converted; the host dialog's movie is taken as it stands.
  if (call.wizard)
    if (auto* record = static_cast<SmartObjectInfo*>(call.wizard->GetSharedData()))
      return record->MakeLibraryRelative(record->movie);
  return u"";
}

// Argument 0 is the movie, argument 1 the start label, and the rest go to the child as its input.
// The call is answered after the modal child closes, when its output arguments become the results.
int LaunchChildDialog(FlashMethodCall& call) {
  DFlashHostDialog child(call.hostDialog);
  child.libraryFolder = InstallLibraryFolder();
  child.smartObjectsFolder =
      call.hostDialog ? call.hostDialog->smartObjectsFolder : CommandSmartObjectsFolder();
  child.startLabel = call.Arg(1);
  // With two arguments or fewer the range is empty, which avoids stepping past the end; five
  // arguments pass on the last three.
  child.inputArgs.assign(call.args.size() > 2 ? call.args.begin() + 2 : call.args.end(), call.args.end());
  child.noClosePrompt = true;
  child.failSlide = -1;
  std::u16string caller = CallerMovie(call);
  std::u16string requested = call.Arg(0);
  // An empty request opens the caller's own movie again.
  if (requested.empty()) {
    child.movie = caller;
  } else {
    std::u16string folder = GetParentFolder(caller);
    // A name is tried beside the caller first and then from the library root: "b.swf" asked for by
    // "Quiz/a.swf" means "Quiz/b.swf" if that file exists, else "b.swf".
    std::u16string besideCaller = JoinPath(folder, requested);
    child.movie = FileExists(JoinPath(child.libraryFolder, besideCaller)) ? besideCaller : requested;
  }
  child.DoModal();
  for (size_t i = 0; i < child.outputArgs.size(); ++i) call.SetResult(i, child.outputArgs[i]);
  return 0;
}

int GetInteractionCount(FlashMethodCall& call) {
  g_interactions = FindLibraryMovies(InstallLibraryFolder());
  call.SetResult(0, long(g_interactions.size()));
  return 0;
}

// An index outside the last scan gives -1 and an empty name, still with code 0. With three movies,
// 2 is the last good index. Text that is no number reads as 0 and so names the first movie.
int GetInteractionInfo(FlashMethodCall& call) {
  long index = call.NumArg(0);
  bool inside = index >= 0 && size_t(index) < g_interactions.size();
  call.SetResult(0, inside ? index : -1L);
  call.SetResult(1, inside ? g_interactions[size_t(index)] : u"");
  return 0;
}

int GetAssetCount(FlashMethodCall& call) {
  g_assets.SetController(CommandController());
  g_assets.Load(u"");
  call.SetResult(0, long(g_assets.GetCount()));
  return 0;
}

int GetAssetInfo(FlashMethodCall& call) {
  XoAsset asset = g_assets.GetAsset(call.NumArg(0));
  call.SetResult(0, long(asset.GetId()));
  call.SetResult(1, asset.GetTypeName());
  // A name from the list that is no bare name gives no path.
  call.SetResult(2, IsBareName(asset.fileName) ? JoinPath(g_assets.GetBasePath(), asset.fileName) : u"");
  call.SetResult(3, asset.data);
  return 0;
}

int GetSlideCount(FlashMethodCall& call) {
  // The slide order is read afresh for the count; GetSlideInfo does not clear the cache.
  ClearSlideOrderCache();
  PPTController* controller = CommandController();
  call.SetResult(0, controller ? GetSlideOrderCount(*controller, false) : 0L);
  return 0;
}

int GetSlideInfo(FlashMethodCall& call) {
  long position = call.NumArg(0);
  // The movie counts slides from 0 and the slide order from 1, so argument 0 becomes position 1
  // here and in the lookup below.
  call.SetResult(0, position + 1);
  std::u16string name;
  if (PPTController* controller = CommandController()) {
    long slide = GetSlideAtOrderPosition(*controller, false, position + 1);
    if (slide >= 1) name = GetSlideTocName(*controller, slide);
  }
  // Line breaks in a slide title become spaces before the encoding, which would otherwise turn
  // them into escapes.
  for (char16_t& c : name)
    if (c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f') c = u' ';
  call.SetResult(1, UrlEncodeUtf8(name));
  return 0;
}

// Without a host dialog the answer is code 1, the same as for an unknown command. An action that
// matches none of the names does nothing and still returns 0.
int DialogActionCommand(FlashMethodCall& call) {
  if (!call.hostDialog) return 1;
  const std::u16string action = call.Arg(0);
  if (EqualsNoCase(action, u"OK"))
    call.hostDialog->OnOK();
  else if (EqualsNoCase(action, u"SAVE"))
    call.hostDialog->SaveNow();
  else if (EqualsNoCase(action, u"CANCEL"))
    call.hostDialog->OnCancel();
  else if (EqualsNoCase(action, u"HELP"))
    OpenHelpTopic(u"Overview of interactions.htm");
  return 0;
}

int RegisterEvent(FlashMethodCall&) { return 2; }

int UnknownCommand(FlashMethodCall&) { return 1; }

// The lookup stops at the entry with the empty name, so a new command has to go above it.
const FlashCommand kTable[] = {
    {u"BrowseForFile", BrowseForFile},
    {u"BrowseForAsset", BrowseForAsset},
    {u"LaunchChildDialog", LaunchChildDialog},
    {u"GetInteractionCount", GetInteractionCount},
    {u"GetInteractionInfo", GetInteractionInfo},
    {u"GetAssetCount", GetAssetCount},
    {u"GetAssetInfo", GetAssetInfo},
    {u"GetSlideCount", GetSlideCount},
    {u"GetSlideInfo", GetSlideInfo},
    {u"DialogActionCommand", DialogActionCommand},
    {u"RegisterEvent", RegisterEvent},
    {u"", nullptr},
};

std::u16string ListPrefix(const std::u16string& object, const std::u16string& list) {
  return object.empty() ? list : object + u"." + list;
}

// A failed write is dropped so that the remaining variables, the ready flag among them, are still
// attempted.
void Set(CShockwaveFlash& flash, const std::u16string& name, const std::u16string& value) {
  try {
    flash.SetVariable(name, value);
  } catch (...) {}
}

}  // namespace

long LeadingNumber(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    // Stopping at the first non-ASCII character matters because the cast keeps the low byte:
    // U+0131 would turn into the digit "1". "12abc" gives 12.
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

bool ReadFlashBool(const std::u16string& text, bool fallback) {
  if (EqualsNoCase(text, u"true") || text == u"1") return true;
  if (EqualsNoCase(text, u"false") || text == u"0") return false;
  return fallback;
}

std::vector<std::u16string> SplitAtChar(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> pieces;
  size_t from = 0;
  // "a,,b," gives "a", "" and "b": after the last comma the start equals the length and the loop
  // ends. Empty text gives no pieces.
  while (from < text.size()) {
    size_t at = text.find(separator, from);
    if (at == std::u16string::npos) at = text.size();
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return pieces;
}

std::vector<std::u16string> ReadFlashList(CShockwaveFlash& flash, const std::u16string& object,
                                          const std::u16string& list) {
  const std::u16string prefix = ListPrefix(object, list);
  long count = LeadingNumber(flash.GetVariable(prefix + u"Count"));
  // The count comes from the movie, so it is capped before it drives the loop; a negative one
  // reads no items.
  if (count > kFlashListLimit) count = kFlashListLimit;
  std::vector<std::u16string> items;
  for (long i = 0; i < count; ++i) items.push_back(flash.GetVariable(prefix + Decimal(i)));
  return items;
}

void WriteFlashList(CShockwaveFlash& flash, const std::u16string& object, const std::u16string& list,
                    const std::vector<std::u16string>& items) {
  const std::u16string prefix = ListPrefix(object, list);
  // The capped count is the one written, so 70 items are announced as 64 and match what follows.
  size_t count = std::min(items.size(), size_t(kFlashListLimit));
  Set(flash, prefix + u"Count", Decimal(long(count)));
  for (size_t i = 0; i < count; ++i) Set(flash, prefix + Decimal(long(i)), items[i]);
}

long FlashMethodCall::NumArg(size_t i) const { return LeadingNumber(Arg(i)); }

void FlashMethodCall::SetResult(size_t i, const std::u16string& text) {
  // Slots skipped over are filled with empty text: setting result 2 on an empty list makes three
  // results.
  if (results.size() <= i) results.resize(i + 1);
  results[i] = text;
}

void FlashMethodCall::SetResult(size_t i, long value) { SetResult(i, Decimal(value)); }

const FlashCommand* FlashCommandTable() { return kTable; }

FlashCommandHandler FindFlashCommand(const std::u16string& name) {
  for (const FlashCommand* c = kTable; c->name[0] != 0; ++c)
    if (EqualsNoCase(c->name, name)) return c->handler;
  return UnknownCommand;
}

void FlashBridgeDispatch(DFlashHostDialog* hostDialog, DWizardDialog* wizard, CShockwaveFlash& flash,
                         const std::u16string& object) {
  FlashMethodCall call;
  call.hostDialog = hostDialog;
  call.wizard = wizard;
  call.flash = &flash;
  call.object = object;
  call.method = flash.GetVariable(object + u".method");
  call.args = ReadFlashList(flash, object, u"a");
  // The handler may keep a modal dialog open, so a long time can pass before the results are
  // written.
  call.resultCode = FindFlashCommand(call.method)(call);
  WriteFlashList(flash, object, u"r", call.results);
  const char16_t* ready = call.resultCode == 0 ? u"1" : call.resultCode == 1 ? u"2" : u"3";
  // Written after the results, so a movie that waits for this flag finds the whole list in place.
  Set(flash, object + u".rReady", ready);
}

void FlashBridgePoll(DFlashHostDialog* hostDialog, DWizardDialog* wizard, CShockwaveFlash& flash) {
  std::u16string pending = flash.GetVariable(u"xoFWEvents");
  // Emptied before the calls are served: names the movie adds while a handler runs wait for the
  // next poll, and a poll during that time does not serve the same names twice.
  Set(flash, u"xoFWEvents", u"");
  if (pending.empty()) return;
  for (const std::u16string& name : SplitAtChar(pending, u','))
    if (!name.empty()) FlashBridgeDispatch(hostDialog, wizard, flash, name);
}

void FlashTriggerEvent(CShockwaveFlash& flash, const std::u16string& event,
                       const std::vector<std::u16string>& args) {
  // The arguments have to be in place before the trigger is set, since the trigger announces them.
  WriteFlashList(flash, u"eventMgr", u"t", args);
  Set(flash, u"eventMgr.trigger", event);
}

bool IsFlash9OrLater(CShockwaveFlash& flash) {
  std::u16string version = flash.GetVariable(u"$version");
  // Skips the platform letters and the space: "WIN 8,0,0,0" leaves "8,0,0,0" and major 8. Text too
  // short for that counts as 0, which passes as a later player.
  long major = version.size() > 4 ? LeadingNumber(version.substr(4)) : 0;
  return !(major >= 1 && major <= 8);
}

std::vector<std::u16string> FindLibraryMovies(const std::u16string& libraryFolder) {
  namespace fs = std::filesystem;
  std::vector<std::u16string> movies;
  // Error codes replace exceptions, so a missing library folder gives an empty list.
  std::error_code ec;
  const fs::path root(NativePath(libraryFolder));
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Entries directly in the root have depth 0, so movies up to five folders down are found and
    // deeper folders are not entered.
    if (it.depth() >= 5) it.disable_recursion_pending();
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    std::u16string name = WidePathFromNative(it->path().filename().string());
    // The test for a dot keeps out a file whose whole name is "swf".
    if (!EqualsNoCase(ExtensionOf(name), u"swf") || name.find(u'.') == std::u16string::npos) continue;
    movies.push_back(WidePathFromNative(fs::relative(it->path(), root, fe).string()));
  }
  return movies;
}

const std::vector<std::u16string>& BridgeInteractionList() { return g_interactions; }
