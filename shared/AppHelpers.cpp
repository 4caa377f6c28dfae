/*
 * Remembers where a presentation was last published, and opens pages, help topics and documents
 * for the user, with folder lookup and a text log alongside. WritePublishStatus stores a time and
 * a folder in one settings string; ReadPublishStatus and ViewPublishedPresentation both split it
 * through ReadPublishEntry and look for the same start page. Web pages and paths end in
 * OpenUrlInInternetExplorer, while help goes through an exported library function. The log keeps
 * its path and stamp option in one shared state, so OpenLogFile has to run before WriteLogLine has
 * any effect.
 */
#include "shared/AppHelpers.h"

#include "platform/fs/Fs.h"
#include "platform/process/Process.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

#include <cstdio>
#include <ctime>

namespace fs = platform::fs;

namespace {

// Seconds from 1601 to 1970, in 100 ns.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

// The position is the topic index callers pass, so reordering changes which page opens. Entry 0
// doubles as the fallback for an empty topic. Keep the entries equal to kHelpTopicCount: a shorter
// list would still compile and leave null pointers for HelpTopicPage to build strings from.
const char16_t* const kHelpTopics[kHelpTopicCount] = {
    u"Welcome to fenwright.htm",
    u"Overview of audio editor.htm",
    u"Edit audio color.htm",
    u"Recording modes.htm",
    u"Recording options.htm",
    u"Volume controls.htm",
    u"Overview of audio recorder.htm",
    u"Resample audio.htm",
    u"Synchronize animations with audio.htm",
    u"Import audio.htm",
    u"Import images.htm",
    u"Insert flash movie.htm",
    u"Overview of interactions.htm",
    u"inserting_ondemand_content.htm",
    u"Setting audio output options.htm",
    u"Setting image output options.htm",
    u"Branding the player.htm",
    u"Selecting a presenter headshot.htm",
    u"Customizing player controls.htm",
    u"Configuring server login information.htm",
    u"Organize table of contents.htm",
    u"Changing presentation properties.htm",
    u"Changing slide properties.htm",
    u"Publish a presentation to your own computer.htm",
    u"Publish a presentation to server.htm",
    u"LMS Details.htm",
};

struct LogState {
  std::string path;  // native
  bool timeStamps = false;
};

LogState& Log() {
  static LogState state;
  return state;
}

struct PublishEntry {
  std::u16string timeText, folder;
};

// The entry of a presentation; false when there is none or it is malformed.
bool ReadPublishEntry(const std::u16string& presentation, PublishEntry* entry) {
  std::u16string text = ReadProductSetting(kPublishStatusKey, presentation);
  // The first bar splits the entry, so a folder that itself contains a bar stays whole. An entry
  // with an empty time, such as "|/out", counts as none.
  size_t bar = text.find(u'|');
  if (bar == std::u16string::npos || bar == 0) return false;
  entry->timeText = text.substr(0, bar);
  entry->folder = text.substr(bar + 1);
  return true;
}

// Doubled separators become single ones.
std::u16string SingleSeparators(const std::u16string& path) {
  return ReplaceAll(ReplaceAll(path, u"\\\\", u"\\"), u"//", u"/");
}

std::u16string StartPage(const std::u16string& folder) {
  return CombinePath(CombinePath(folder, u"Presentation_Files"), u"index.html");
}

std::u16string Hex8(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return AnsiToWide(buffer);
}

std::u16string ProductFolder(const std::string& base, const char16_t* relative) {
  // Without this an unknown base would yield a relative path that looks usable; callers get an
  // empty string instead.
  if (base.empty()) return std::u16string();
  return CombinePath(WidePathFromNative(base), relative);
}

}  // namespace

bool GetFileWriteTime(const std::u16string& path, uint64_t* fileTime) {
  int64_t ns = 0;
  if (!fs::ModifiedTime(NativePath(path), &ns)) return false;
  // Nanoseconds become 100 ns ticks before the epoch shift: 1 s after 1970 is 10000000 ticks,
  // giving 116444736010000000. A null fileTime just tests that the time can be read.
  if (fileTime) *fileTime = static_cast<uint64_t>(ns / 100) + kFileTimeOf1970;
  return true;
}

void WritePublishStatus(const std::u16string& presentation, const std::u16string& outputFolder) {
  std::u16string timeText;
  uint64_t t = 0;
  // The low half is written first: 0x01D9ABCD12345678 is stored as "1234567801D9ABCD".
  // ReadPublishStatus takes the halves in the same order.
  if (FileExists(presentation) && GetFileWriteTime(presentation, &t))
    timeText = Hex8(static_cast<uint32_t>(t)) + Hex8(static_cast<uint32_t>(t >> 32));
  WriteProductSetting(kPublishStatusKey, presentation, timeText + u"|" + outputFolder, REG_BINARY);
}

int ReadPublishStatus(const std::u16string& presentation, bool compareTime) {
  PublishEntry entry;
  if (!ReadPublishEntry(presentation, &entry)) return 0;
  uint32_t low = 0, high = 0;
  if (entry.timeText.size() == 16) {
    low = ParseHexNumber(entry.timeText.substr(0, 8));
    high = ParseHexNumber(entry.timeText.substr(8, 8));
  }
  // The page decides first: when it is gone the result is 0, even if the stored time still
  // matches.
  if (!FileExists(StartPage(entry.folder))) return 0;
  uint64_t t = 0;
  // An unreadable time gives 1, the same as a changed one.
  if (compareTime && GetFileWriteTime(presentation, &t) && static_cast<uint32_t>(t) == low &&
      static_cast<uint32_t>(t >> 32) == high)
    return 2;
  return 1;
}

bool ViewPublishedPresentation(const std::u16string& presentation) {
  PublishEntry entry;
  if (!ReadPublishEntry(presentation, &entry)) return false;
  std::u16string page = SingleSeparators(StartPage(entry.folder));
  if (!FileExists(page)) return false;
  return OpenUrlInInternetExplorer(u"\"file://" + page + u"\"", entry.folder);
}

uint32_t ParseHexNumber(const std::u16string& text) {
  // The limit of 8 counts digits after an optional prefix, so the value cannot overflow 32 bits.
  // "1Fz9" gives 31, and text without a leading digit gives 0.
  size_t n = text.size() < 8 ? text.size() : 8;
  size_t i = 0;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) i = 2;
  uint32_t value = 0;
  for (size_t read = 0; read < n && i < text.size(); ++read, ++i) {
    char16_t c = text[i];
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : -1;
    if (d < 0) break;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return value;
}

uint32_t ParseHexNumber(const std::string& text) { return ParseHexNumber(AnsiToWide(text)); }

std::u16string HelpTopicPage(int index) {
  return index >= 0 && index < kHelpTopicCount ? std::u16string(kHelpTopics[index]) : std::u16string();
}

std::u16string HelpTopicReference(const std::u16string& topic) {
  std::u16string page = topic.empty() ? std::u16string(kHelpTopics[0]) : topic;
  return CombinePath(GetInstallPath(), u"FenwrightHelp.chm") + u"::\\topic_files\\" + page;
}

void OpenHelpTopic(const char16_t* topic) {
  std::u16string reference = HelpTopicReference(topic ? std::u16string(topic) : std::u16string());
  // The callee receives a pointer into reference, valid only while this function runs.
  CallBinExport(u"QvTools.so", "GoToHelpTopic", reference.c_str(), 1);
}

void OpenHelpTopicByIndex(int index) {
  std::u16string page = HelpTopicPage(index);
  // An index out of range opens nothing; passing the empty page on would open the welcome page.
  if (!page.empty()) OpenHelpTopic(page.c_str());
}

bool OpenUrlInInternetExplorer(const std::u16string& argument, const std::u16string& workingFolder) {
  std::u16string target = argument;
  if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
    target = target.substr(1, target.size() - 2);
  bool address = target.find(u':') != std::u16string::npos;
  if (!address && !target.empty() && target[0] != u'/' && !workingFolder.empty())
    target = CombinePath(workingFolder, target);
  return platform::process::ShellOpen(WideToUtf8(target));
}

bool ShellOpenPath(const std::u16string& path, const std::u16string& workingFolder) {
  return OpenUrlInInternetExplorer(SingleSeparators(path), SingleSeparators(workingFolder));
}

std::u16string GetCommonAppDataFolder() {
  return ProductFolder(fs::CommonDataFolder(), u"Vandrelite/Fenwright/4.0");
}

std::u16string GetUserAppDataFolder() { return ProductFolder(fs::DataHome(), u"Vandrelite/Fenwright/4.0"); }

std::u16string GetFlashTrustFolder() {
  return ProductFolder(fs::DataHome(), u"Macromedia/Flash Player/#Security/FlashPlayerTrust");
}

void OpenLogFile(const std::u16string& path, bool append, bool timeStamps) {
  LogState& log = Log();
  log.path = NativePath(path);
  log.timeStamps = timeStamps;
  // Emptying happens once, here; later lines are only appended.
  if (!log.path.empty() && !append) fs::WriteFileAtomic(log.path, std::string());
}

void WriteLogLine(const std::string& text) {
  LogState& log = Log();
  if (log.path.empty()) return;
  std::string line;
  if (log.timeStamps) {
    char stamp[256];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime returns 0 when the stamp does not fit, and the line is then written without one.
    if (std::strftime(stamp, sizeof stamp, "%c", &local) > 0) line = std::string(stamp) + ": ";
  }
  fs::AppendFile(log.path, line + text + "\r\n");
}

void WriteLogLine(const std::u16string& text) { WriteLogLine(WideToAnsi(text)); }
