// The published folder: the package and podcast made before the converter
// runs, the assembly of the converter's output with the player, skin,
// package and statistics after it, and viewing the result.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <system_error>
#include <thread>

#include "platform/base/AsciiCase.h"
#include "platform/base/Escape.h"
#include "platform/ui/Application.h"
#include "publish/DConversionDialog.h"
#include "shared/StringUtil.h"
#include "shared/AppHelpers.h"
#include "shared/DLabelThemes.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"

namespace stdfs = std::filesystem;

namespace {

using ExportMp3Fn = int (*)(const void*, const void*, int);

// Standard XML escaping, for files other programs read (the SCORM manifest).
std::u16string XmlText(const std::u16string& text) { return XmlEscapeStandard(text); }

// A CDATA section's content: "]]>" is split over two sections, and what
// XML cannot hold is left out as the escaper leaves it out.
std::u16string CData(const std::u16string& given) {
  // Filtering comes before the search for "]]>", because dropping a character can bring the three
  // together: "]]", a control character and ">" would become a terminator that the loop had
  // already passed.
  const std::u16string text = platform::base::XmlHoldableText<std::u16string>(given);
  std::u16string out;
  size_t from = 0;
  // For "a]]>b" the first section ends with "a]]" and a new one begins with ">b", so a reader
  // joins them to the given text and neither section holds the terminator.
  for (size_t at; (at = text.find(u"]]>", from)) != std::u16string::npos; from = at + 3)
    out += text.substr(from, at - from) + u"]]]]><![CDATA[>";
  return out + text.substr(from);
}


// The bytes of the files below the folder (links are not followed).
uint64_t FolderBytes(const std::u16string& folder) {
  // A folder that cannot be opened gives 0. An error on the way ends the walk, and the sum up to
  // there is returned.
  uint64_t total = 0;
  std::error_code ec;
  for (stdfs::recursive_directory_iterator it(NativePath(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code sec;
    // is_regular_file looks through a link to its target, so the second test is what keeps linked
    // files out of the sum.
    if (it->is_regular_file(sec) && !it->is_symlink(sec)) total += it->file_size(sec);
  }
  return total;
}

std::u16string Decimal(uint64_t n) { return Utf8ToWide(std::to_string(n)); }

// Standard Base64 with padding: each three bytes form a 24-bit number that is cut into four 6-bit
// digits, so "Man" becomes "TWFu".
std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and overwrite the bits of its neighbours.
    const uint32_t v =
        uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    // One or two bytes are left over. "Ma" gives "TWE=" and "M" gives "TQ==": the missing bytes
    // count as zero bits, and "=" stands for each digit that would hold nothing but them.
    const bool two = i + 1 < bytes.size();
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += two ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A JavaScript string literal of ASCII characters only.
std::string ScriptString(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7f && c != u'"' && c != u'\\') {
      out += char(c);
    } else {
      // An escape takes six characters and the closing null, so eight bytes are enough for any
      // char16_t.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      out += buf;
    }
  }
  return out + "\"";
}

// The extension is compared without regard to case. The scripts written beside these files end in
// ".js", so a second pass over the folder does not wrap them again.
bool IsPlayerData(const stdfs::path& file) {
  const std::string ext = platform::base::AsciiLower(file.extension().string());
  return ext == ".swf" || ext == ".xml";
}

// A browser refuses to fetch files for a page opened from disk, so every
// movie and description file the player reads gets a script file beside it
// ("<name>.js") that hands its bytes to the player.
void WriteOfflineScripts(const std::u16string& folder) {
  // Just these two folders are read, without their subfolders. A file in fonts is announced to the
  // player with its folder, as "fonts/name.swf", always with a forward slash.
  for (const char16_t* sub : {u"", u"fonts"}) {
    const stdfs::path dir = NativePath(*sub ? CombinePath(folder, sub) : folder);
    std::error_code ec;
    // The names are collected before anything is written, because a directory iterator may or may
    // not report files that are added while it runs.
    std::vector<stdfs::path> files;
    for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fec;
      if (it->is_regular_file(fec) && !it->is_symlink(fec) && IsPlayerData(it->path()))
        files.push_back(it->path());
    }
    for (const stdfs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A file that could not be opened has the fail bit set without the end bit. It is skipped,
      // so no script with empty content is written for it.
      if (!in.eof() && in.fail()) continue;
      const std::u16string name = WidePathFromNative(file.filename().string());
      const std::u16string relative = *sub ? std::u16string(sub) + u"/" + name : name;
      // concat appends to the whole name, giving "a.swf.js". Replacing the extension would let
      // "a.swf" and "a.xml" share one script.
      std::ofstream out(stdfs::path(file).concat(".js"), std::ios::binary | std::ios::trunc);
      out << "fwFile(" << ScriptString(relative) << ", \"" << Base64(bytes) << "\");\n";
    }
  }
}

}  // namespace

// Runs the work at once unless the caller is on the reader thread; then the work is posted and the
// reader thread blocks until it is done. The UI thread must therefore not wait for the reader
// thread meanwhile, or neither would go on.
void DConversionDialog::RunOnUiThread(std::function<void()> work) {
  if (!OnReaderThread()) {
    work();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  // Capturing by reference works because this function does not return, and so keeps both objects
  // alive, until the posted work has signalled its end.
  Post([&work, &done] {
    work();
    done.set_value();
  });
  finished.wait();
}

// Fills the LMS folder inside the work folder, which AssembleOutput later copies to the output.
// The folder is created even when the product folder is unknown and there is nothing to copy into
// it.
void DConversionDialog::CopyLmsPackage() {
  const std::u16string lms = CombinePath(workFolder_, u"LMS");
  CreateFolder(lms, false);
  if (productFolder_.empty()) return;
  if (inputs_.lmsPackage) {
    CopyFolderFiles(CombinePath(productFolder_, u"res/flash/scorm"), lms);
    // The title goes into an XML file as element text, so it is put on one line and escaped before
    // it replaces the placeholder in the manifest.
    const std::u16string title = XmlText(StripLineBreaks(ReadAddInSetting(u"LMS_CourseTitle")));
    ReplaceTextInUtf8File(CombinePath(lms, u"imsmanifest.xml"), u"<!-- Course Title -->", title);
  } else {
    CopyFolderFiles(CombinePath(productFolder_, u"res/flash/noLMS"), lms);
  }
}

// Writes the podcast straight into the output folder, named after podcastName. If the library or
// its function cannot be found, the course goes on without a podcast and no message is given here.
void DConversionDialog::ExportPodcastMp3() {
  auto exportMp3 = reinterpret_cast<ExportMp3Fn>(GetBinProcAddress(u"QvVoice.dll", "ExportNarrationsAsMP3"));
  if (!exportMp3) return;
  const std::u16string mp3 = MakePath(u"", inputs_.outputFolder, inputs_.podcastName, u"mp3");
  // The function takes untyped pointers, so the compiler cannot check these arguments: both are
  // null-terminated UTF-16 paths.
  exportMp3(workFolder_.c_str(), mp3.c_str(), 1);
}

// Puts author, comments, time and size right after the opening statistics tag, ahead of what the
// file already holds there. The size is that of the output folder at the moment of the call, so
// the place of the call in AssembleOutput decides what is counted.
void DConversionDialog::CompleteStatistics(const std::u16string& file) {
  // With 12 seconds of preparation and a conversion begun 100 seconds ago the total is 112. The
  // clock can be set back during a run, so a negative sum is written as 0.
  const int64_t seconds = inputs_.preparationSeconds + (int64_t(std::time(nullptr)) - conversionStart_);
  const std::u16string total = Decimal(uint64_t(seconds < 0 ? 0 : seconds));
  const std::u16string size = Decimal(FolderBytes(inputs_.outputFolder));
  const std::u16string additions = u"<statistics>\r\n<authorName><![CDATA[" + CData(inputs_.author) +
                                   u"]]></authorName>\r\n<description><![CDATA[" + CData(inputs_.comments) +
                                   u"]]></description>\r\n<totalTime>" + total +
                                   u"</totalTime>\r\n<contentSize>" + size + u"</contentSize>";
  ReplaceTextInUtf8File(file, u"<statistics>", additions);
}

// Brings everything together in the output folder and then deletes the converter's folder. The
// order of the steps matters: files are placed before their placeholders are filled, and the
// offline scripts are made from the finished files.
void DConversionDialog::AssembleOutput() {
  outputIncomplete_ = false;
  const std::u16string& w = converterOutput_;
  const std::u16string& o = inputs_.outputFolder;
  const std::u16string conversion = converterFolder_;
  const std::u16string userData = GetUserAppDataFolder();
  // This file, the logo and the headshot are put into the converter's folder, so that the move to
  // the output below takes them along.
  CopyFileTo(CombinePath(conversion, u"Statistics.xsl"), CombinePath(w, u"Statistics.xsl"), false);
  // Logo and headshot are bare names inside the user's data folder.
  auto copyUserFile = [&](const std::u16string& name) {
    if (IsBareName(name)) CopyFileTo(CombinePath(userData, name), CombinePath(w, name), false);
  };
  copyUserFile(ReadAddInSetting(u"PlayerLogo"));
  DLabelThemes themes;
  // The headshot is copied if the control is visible for at least one of the two values 0 and 1.
  if (themes.IsControlVisible(0, kHeadshotControl) || themes.IsControlVisible(1, kHeadshotControl))
    copyUserFile(ReadAddInSetting(u"PlayerHeadshot"));

  // The conversion log names the author's own folders: it stays beside the
  // course ("<course folder>_convertLog.html"), never in what learners get.
  const std::u16string log = CombinePath(w, u"convertLog.html");
  // This has to happen before the converter's files are moved, or the log would go to the output
  // with them. If it cannot be moved beside the course it is deleted.
  if (FileExists(log)) {
    // Trailing separators are cut off first: "/out/Course/" must give
    // "/out/Course_convertLog.html", not a file inside the course folder. A lone "/" is kept.
    std::u16string course = o;
    while (course.size() > 1 && IsPathSeparator(course.back())) course.pop_back();
    if (!MoveFileTo(log, course + u"_convertLog.html", true)) DeleteFileForced(log);
  }
  MoveFolderFiles(w, o);
  CreateFolder(CombinePath(o, u"fonts"), false);
  MoveFolderFiles(CombinePath(w, u"fonts"), CombinePath(o, u"fonts"));
  MoveFolderFiles(CombinePath(w, u"compiled"), o);
  CopyFolderFiles(CombinePath(workFolder_, u"external"), o);
  if (!productFolder_.empty()) {
    CopyFolderFiles(CombinePath(productFolder_, u"lessonplayer"), o);
    // The skin is copied into the same folder as the player, after it. Requiring a bare name keeps
    // the setting from leading out of the skins folder.
    if (IsBareName(inputs_.skin))
      CopyFolderFiles(CombinePath(CombinePath(productFolder_, u"lessonplayer/skins"), inputs_.skin), o);
  }
  // application.xml is one of the lesson player's files, so the customizations can be put in only
  // after the player has been copied.
  ReplaceTextInUtf8File(CombinePath(o, u"application.xml"), u"<!-- customizations -->",
                        themes.BuildCustomizations(inputs_.layoutLock));
  ReplaceTextInUtf8File(CombinePath(o, u"presentation.xml"), u"%windowMode%",
                        inputs_.normalLayout ? u"normal" : u"maximized");
  // The folder holds what CopyLmsPackage and WritePortalData have put there.
  CopyFolderFiles(CombinePath(workFolder_, u"LMS"), o);
  CompleteStatistics(CombinePath(o, u"Statistics.xml"));

  std::u16string assetsTarget = o;
  // Without a zip the course itself moves down into Presentation_Files, and the top folder keeps
  // the start page, the statistics and the podcast. With a zip everything stays at the top.
  if (!inputs_.saveAsZip) {
    const std::u16string f = CombinePath(o, u"Presentation_Files");
    CreateFolder(f, false);
    MoveFolderFiles(o, f);
    CreateFolder(CombinePath(f, u"fonts"), false);
    MoveFolderFiles(CombinePath(o, u"fonts"), CombinePath(f, u"fonts"));
    RemoveFolder(CombinePath(o, u"fonts"), true);
    // The podcast was exported to the top of the output folder and has just been moved down with
    // the rest, so it is fetched back.
    if (!inputs_.podcastName.empty()) {
      const std::u16string mp3 = MakePath(u"", u"", inputs_.podcastName, u"mp3");
      MoveFileTo(CombinePath(f, mp3), CombinePath(o, mp3), false);
    }
    for (const char16_t* name : {u"Statistics.xsl", u"Statistics.xml"})
      MoveFileTo(CombinePath(f, name), CombinePath(o, name), false);
    CopyFileTo(CombinePath(conversion, u"start.html"), CombinePath(o, u"start.html"), false);
    assetsTarget = f;
  }
  // The controller is used on the UI thread, while this method may be running on the reader
  // thread.
  if (controller_)
    RunOnUiThread([&] { controller_->CopyOnDemandAssets(assetsTarget, controller_->GetAssetsFolder()); });
  // The autorun files belong at the top of the disc in both layouts. Where the course has moved
  // down, their reference to index.html must get the subfolder in front.
  if (inputs_.cdAutorun && !productFolder_.empty()) {
    CopyFolderFiles(CombinePath(productFolder_, u"res/CDAutorun"), o);
    if (!inputs_.saveAsZip)
      ReplaceTextInFile(CombinePath(o, u"autorun.inf"), u"index.html", u"Presentation_Files\\index.html");
  }
  // Each script holds a copy of its file's bytes, so this must follow the last change to the
  // movies and XML files; a later edit would not reach a course opened from disk.
  WriteOfflineScripts(assetsTarget);
  RemoveFolder(w, true);
}

// Opens the start page that AssembleOutput puts at the top of an unzipped course. If there is no
// such page, nothing happens.
void DConversionDialog::ViewPresentation() {
  const std::u16string page = CombinePath(inputs_.outputFolder, u"start.html");
  if (!FileExists(page)) return;
  OpenUrlInInternetExplorer(u"\"file://" + page + u"\"", workFolder_);
}
