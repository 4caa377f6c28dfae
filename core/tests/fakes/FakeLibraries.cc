// Test libraries with the names and exports of the feature libraries the
// core loads. Each call is appended as one line to the file that
// FW_FAKE_LOG names: the export's name, then every argument after a "|"
// (texts in UTF-8, numbers in decimal). Built once per library with
// FAKE_<Name> set, so that each carries only its own exports.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http/Http.h"
#include "shared/Settings.h"
#include "shared/TextConversion.h"
#include "tools/QvTools.h"

// C linkage keeps the export's plain name and default visibility keeps it in the symbol table, so
// a lookup by name at run time finds it.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Texts arrive as untyped pointers, and wide tells whether they hold UTF-16 or plain bytes. A null
// pointer is logged as "(null)", which keeps it apart from an empty text.
std::string Text(const void* p, int wide) {
  if (!p) return "(null)";
  return wide ? WideToUtf8(reinterpret_cast<const char16_t*>(p)) : std::string(static_cast<const char*>(p));
}

// Collects one log line and writes it on destruction. The exports use it as a temporary, so the
// line is in the file at the end of that statement, before the export does its further work.
struct Line {
  std::ostringstream out;
  explicit Line(const char* name) { out << name; }
  Line& operator<<(const std::string& s) {
    out << "|" << s;
    return *this;
  }
  Line& operator<<(long n) {
    out << "|" << n;
    return *this;
  }
  ~Line() {
    // Without the variable the line is dropped. The file is opened for appending and closed again
    // for each line, so several libraries can add to the same log in turn.
    const char* log = std::getenv("FW_FAKE_LOG");
    if (!log) return;
    std::ofstream(log, std::ios::app) << out.str() << "\n";
  }
};

// An unset variable and an empty one look the same to callers. The attribute is needed because
// some of the libraries built from this source don't use the helper.
[[maybe_unused]] std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

[[maybe_unused]] bool IsFolder(const std::string& path) {
  struct stat st;
  // A path that can't be examined counts as no folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

#ifdef FAKE_QvVoice
FAKE_EXPORT int RecordNarration() {
  Line("RecordNarration");
  return 1;
}
FAKE_EXPORT int EditNarration() {
  Line("EditNarration");
  return 1;
}
FAKE_EXPORT int SetNarrationTimings() {
  Line("SetNarrationTimings");
  return 1;
}
#endif

#ifdef FAKE_QvInteract
FAKE_EXPORT void InsertSmartObjects(const void* folder, const void* builder, int wide) {
  // The flag is logged as well, so a test can tell in which form the texts were passed.
  Line("InsertSmartObjects") << Text(folder, wide) << Text(builder, wide) << long(wide);
}
FAKE_EXPORT void EditSmartObjects(const void* folder, const void* reference, int wide) {
  Line("EditSmartObjects") << Text(folder, wide) << Text(reference, wide) << long(wide);
}
FAKE_EXPORT void InsertFlashMovie(const void* folder, int wide) {
  Line("InsertFlashMovie") << Text(folder, wide) << long(wide);
}
#endif

#ifdef FAKE_QvCourse
FAKE_EXPORT void StartCourseBuilder(const void* product, const void* install, int wide) {
  Line("StartCourseBuilder") << Text(product, wide) << Text(install, wide) << long(wide);
}
FAKE_EXPORT int StartCourseProperties(int a, int b) {
  Line("StartCourseProperties") << long(a) << long(b);
  return 1;
}
#endif

#ifdef FAKE_QvMedia
FAKE_EXPORT void StartImageImport() { Line("StartImageImport"); }
FAKE_EXPORT void StartAudioImport() { Line("StartAudioImport"); }
#endif

#ifdef FAKE_QvOutput
// Publishes like the real library as far as the core relies on it: the
// course title (FW_FAKE_COURSE_TITLE) goes into the settings, and with an
// output folder the output is zipped into <folder>/<title>/<title>.zip by
// the utility library. Answers FW_FAKE_PUBLISH_RESULT (default 1).
FAKE_EXPORT int StartPublish(const void* a1, const void* a2, const void* a3, const void* a4, const void* a5,
                             const void* a6, const void* a7, const void* a8, const void* a9, int a10, int a11,
                             int a12, int a13, int wide) {
  // The third text is a path whose parent is taken as the work folder: "/w/a.ppt" gives "/w". Its
  // presence is logged because it matters at the moment of the call.
  const std::string copy = Text(a3, wide);
  const std::string folder = copy.substr(0, copy.rfind('/'));
  Line("StartPublish") << Text(a1, wide) << Text(a2, wide) << copy << Text(a4, wide) << Text(a5, wide)
                       << Text(a6, wide) << Text(a7, wide) << Text(a8, wide) << Text(a9, wide) << long(a10)
                       << long(a11) << long(a12) << long(a13) << long(wide)
                       << std::string(IsFolder(folder) ? "work folder present" : "no work folder");
  const std::string title = Env("FW_FAKE_COURSE_TITLE");
  // The title reaches the settings even when no archive is made. An empty title skips both.
  if (!title.empty()) WriteAddInSetting(u"LMS_CourseTitle", Utf8ToWide(title));
  const std::string output = Text(a8, wide);
  if (!title.empty() && !output.empty() && Env("FW_FAKE_NO_ARCHIVE").empty()) {
    const std::string course = output + "/" + title;
    const std::string content = course + "/content";
    // mkdir makes one level at a time, so parents come before children and the output folder
    // itself must exist already. Folders left from an earlier publish are reused.
    mkdir(course.c_str(), 0700);
    mkdir(content.c_str(), 0700);
    mkdir((content + "/Presentation_Files").c_str(), 0700);
    // The stream is a temporary and closes at the end of the statement, so the page is complete on
    // disk before the folder is zipped.
    std::ofstream(content + "/Presentation_Files/index.html") << "<html>" << title << "</html>\n";
    std::ofstream(content + "/start.html") << "<html>start</html>\n";
    // The utility library is looked up at run time. If the export isn't found, -1 is logged as the
    // result.
    auto zip = reinterpret_cast<CompressFolderFunction>(GetBinProcAddress(u"QvTools.dll", "compressFolder"));
    // The archive lies beside the content folder, not in it, so it can't be packed into itself:
    // for "/out" and "T", "/out/T/content" goes into "/out/T/T.zip".
    const std::string archive = course + "/" + title + ".zip";
    int r = zip ? zip(content.c_str(), archive.c_str(), 9, "", 1, 0) : -1;
    Line("compressFolder") << long(r);
  }
  const std::string result = Env("FW_FAKE_PUBLISH_RESULT");
  // An unset result means 1, and text that doesn't begin with a number gives 0 through atoi.
  return result.empty() ? 1 : std::atoi(result.c_str());
}
#endif

#ifdef FAKE_QvUpload
// The host check asks the server for real (or answers
// FW_FAKE_TOUCH_ANSWER without asking); the upload answers from the
// script FW_FAKE_UPLOAD_SCRIPT, one "<status> <reply>" a call, taking the
// first line off each time.
FAKE_EXPORT int TouchHost(const void* host, int port, const void* path, int wide) {
  const std::string h = Text(host, wide), p = Text(path, wide);
  Line("TouchHost") << h << long(port) << p;
  // The call is logged before this answer is looked at, so a preset answer leaves the same log
  // line as a real check.
  const std::string answer = Env("FW_FAKE_TOUCH_ANSWER");
  if (!answer.empty()) return std::atoi(answer.c_str());
  std::optional<std::string> url = platform::http::ServerUrl(h, uint16_t(port), p);
  // A host, port and path that make no URL answer 1 without a request.
  if (!url) return 1;
  platform::http::Options options;
  options.connectTimeoutMs = 3000;
  options.stallTimeoutMs = 3000;
  platform::http::Request request;
  request.url = *url;
  platform::http::Response r = platform::http::Send(options, request, [](std::string_view) { return true; });
  // Here 0 means that the host was reached. The body is thrown away, and beyond Ok() this line
  // only asks for a status above 0.
  return r.Ok() && r.status > 0 ? 0 : 1;
}

FAKE_EXPORT int startUpload(const void* proxy, const void* server, const void* path, const void* version,
                            const void* userName, const void* password, const void* caption,
                            const void* description, const void* localFile, const void* reserved,
                            int soundQuality, int flashVersion, int priority, int retrying, int port,
                            int wide, void* reply) {
  const std::string file = Text(localFile, wide);
  struct stat st;
  Line("startUpload") << Text(proxy, wide) << Text(server, wide) << Text(path, wide) << Text(version, wide)
                      << Text(userName, wide) << Text(password, wide) << Text(caption, wide)
                      << Text(description, wide) << file << Text(reserved, wide) << long(soundQuality)
                      << long(flashVersion) << long(priority) << long(retrying) << long(port) << long(wide)
                      << std::string(stat(file.c_str(), &st) == 0 ? "archive present" : "no archive");
  const std::string scriptPath = Env("FW_FAKE_UPLOAD_SCRIPT");
  std::vector<std::string> lines;
  {
    // The inner block closes the script before the same file is opened again for writing below.
    std::ifstream in(scriptPath);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // A missing or used-up script answers 14 and leaves the reply buffer untouched.
  if (lines.empty()) return 14;
  std::string first = lines.front();
  lines.erase(lines.begin());
  {
    // The remaining lines are written back, so the position in the script lives in the file and
    // the next call takes the next line.
    std::ofstream out(scriptPath, std::ios::trunc);
    for (const std::string& l : lines) out << l << "\n";
  }
  // "12 try later" gives status 12 and the reply "try later". A line without a space is all
  // status, and the reply is empty.
  size_t space = first.find(' ');
  int status = std::atoi(first.substr(0, space).c_str());
  std::u16string text = space == std::string::npos ? u"" : Utf8ToWide(first.substr(space + 1));
  if (wide) {
    char16_t* out = static_cast<char16_t*>(reply);
    // The caller's buffer must hold 1024 units: at most 1023 of text and the closing zero. Longer
    // replies are cut, and without wide nothing is written.
    size_t n = std::min<size_t>(text.size(), 1023);
    std::copy(text.begin(), text.begin() + long(n), out);
    out[n] = 0;
  }
  return status;
}
#endif
