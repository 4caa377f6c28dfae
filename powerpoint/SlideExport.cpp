/*
 * Renders one slide to a PNG, JPEG or WMF file by way of LibreOffice. ExportSlide checks its
 * arguments, writes a copy holding just that slide into a scratch folder, has Render convert it
 * there, fits a bitmap to the wanted size and lets Put move the result into place. Failures found
 * on the way are thrown as ComError, and the scratch folder goes away either way. The test
 * override of the program is shared state under programLock.
 */
#include "powerpoint/SlideExport.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/base/AsciiCase.h"
#include "platform/codepage/CodePage.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Resample.h"
#include "powerpoint/SaveFile.h"
#include "platform/process/Process.h"

namespace platform::powerpoint {

using com::ComError;
namespace fs = std::filesystem;

namespace {

// Covers the whole rendering, counted from its start, and not each wait for output.
constexpr int kTimeoutMs = 120000;
constexpr int kMaxSide = 8192;

std::mutex programLock;
std::string programOverride;
bool overridden = false;

// soffice on PATH, or empty.
std::string FindOffice() {
  {
    std::lock_guard<std::mutex> lock(programLock);
    // An override that cannot be run gives "not found" and does not fall back on PATH.
    if (overridden) return access(programOverride.c_str(), X_OK) == 0 ? programOverride : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  // The <= lets the last entry through: for "/a:/b" the scan starts at 0 and 3, and stops at 6.
  // Empty entries are skipped.
  while (at <= list.size()) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(at, end - at);
    if (!dir.empty()) {
      std::string candidate = dir + "/soffice";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    at = end + 1;
  }
  return {};
}

// A folder of its own under the system's temporary folder, removed with
// everything in it when the export ends.
struct Scratch {
  fs::path dir;
  Scratch() {
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "slide-export-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw ComError(com::E_FAIL, u"No temporary folder for the slide picture");
    dir = pattern;
  }
  ~Scratch() {
    // With an error code a failed removal throws nothing, which matters when the destructor runs
    // during another exception.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::u16string Wide(const std::string& s) { return codepage::Utf8ToUtf16(s); }

// Runs LibreOffice on the copy; the picture it made, or a failure.
fs::path Render(const std::string& office, const Scratch& scratch, const fs::path& copy,
                const std::string& format) {
  // A profile of its own keeps this run apart from a LibreOffice the user has open, which could
  // otherwise take over the request or hold the profile's lock.
  std::vector<std::string> argv = {
      office,         "-env:UserInstallation=file://" + (scratch.dir / "profile").string(),
      "--headless",   "--invisible",
      "--norestore",  "--nolockcheck",
      "--convert-to", format,
      "--outdir",     (scratch.dir / "out").string(),
      copy.string()};
  process::Options options;
  options.output = process::OutputMode::Capture;
  options.errors = process::ErrorMode::ToOutput;
  options.environment = {"HOME=" + scratch.dir.string()};
  std::string why;
  std::unique_ptr<process::Process> child = process::Process::Start(argv, options, &why);
  if (!child) throw ComError(com::E_FAIL, u"LibreOffice could not be started: " + Wide(why));
  std::string output, chunk;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (;;) {
    int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
    if (left <= 0) {
      child->Kill();
      throw ComError(com::E_FAIL, u"LibreOffice did not render the slide within its time");
    }
    process::Process::ReadResult r = child->ReadOutput(&chunk, left);
    // Output past the limit is still read and dropped. Were reading to stop, the pipe could fill
    // and block the child until the deadline.
    if (r == process::Process::ReadResult::Data && output.size() < 65536) output += chunk;
    if (r == process::Process::ReadResult::End) break;
  }
  if (!child->Wait(10000)) {
    child->Kill();
    throw ComError(com::E_FAIL, u"LibreOffice did not end after rendering the slide");
  }
  // LibreOffice names the result after its source, so this depends on ExportSlide calling the copy
  // slide.ppt.
  fs::path made = scratch.dir / "out" / ("slide." + format);
  std::error_code ec;
  // An exit code of 0 is not enough: the picture also has to exist and hold something.
  if (child->ExitCode() != 0 || !fs::is_regular_file(made, ec) || fs::file_size(made, ec) == 0)
    throw ComError(com::E_FAIL, u"LibreOffice made no picture of the slide: " + Wide(output.substr(0, 400)));
  return made;
}

// The bytes go to a file beside the target that replaces it.
void Put(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::string target = codepage::Utf16ToUtf8(path);
  // In the same folder as the target, so the rename stays within one file system and readers see
  // the old file or the whole new one.
  std::string temp = target + ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Catches a failed open as well, since the stream's error state lasts through write and flush.
    if (!out.flush()) {
      out.close();
      std::remove(temp.c_str());
      throw ComError(com::E_FAIL, u"The slide picture cannot be written to " + path);
    }
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    throw ComError(com::E_FAIL, u"The slide picture cannot be written to " + path);
  }
}

}  // namespace

void SetOfficeProgramForTests(const std::string& program) {
  std::lock_guard<std::mutex> lock(programLock);
  programOverride = program;
  overridden = !program.empty();
}

void ExportSlide(Slide& slide, const std::u16string& path, const std::u16string& filterName, int32_t width,
                 int32_t height) {
  std::u16string filter = base::AsciiLower(filterName);
  std::string format = filter == u"png"                        ? "png"
                       : filter == u"jpg" || filter == u"jpeg" ? "jpg"
                       : filter == u"wmf"                      ? "wmf"
                                                               : "";
  if (format.empty())
    throw ComError(com::E_INVALIDARG, u"Slides are exported as PNG, JPEG or WMF, not " + filterName);
  if (path.empty()) throw ComError(com::E_INVALIDARG, u"The slide picture needs a file name");
  std::shared_ptr<Presentation> p = slide.GetPresentation();
  if (!p) throw ComError(com::E_FAIL, u"The slide was deleted");
  if (p->FullName().empty() || p->Path().empty())
    throw ComError(com::E_FAIL, u"A presentation must be saved before its slides are exported");
  std::string office = FindOffice();
  if (office.empty())
    throw ComError(com::E_FAIL,
                   u"Slide pictures are rendered by LibreOffice Impress (soffice), which is not installed");

  // The size asked, the slide's proportions filling in what is not given.
  double aspect = p->slideWidth > 0 && p->slideHeight > 0 ? p->slideHeight / p->slideWidth : 0.75;
  // A slide of 720 by 540 points gives 960 by 720 pixels when no size is asked, and a height of
  // 600 alone gives a width of 600 / 0.75 = 800. With both given, the slide's proportions are not
  // applied.
  double w = width > 0 ? width : height > 0 ? height / aspect : p->slideWidth * 96.0 / 72.0;
  double h = height > 0 ? height : w * aspect;
  // Clamped before rounding, so huge requests still fit an int and no side becomes 0.
  int pixelsWide = int(std::lround(std::clamp(w, 1.0, double(kMaxSide))));
  int pixelsHigh = int(std::lround(std::clamp(h, 1.0, double(kMaxSide))));

  // Made after the checks above, so a refused call leaves nothing on disk to remove.
  Scratch scratch;
  fs::path copy = scratch.dir / "slide.ppt";
  com::ErrorInfo error;
  if (com::Failed(WriteOneSlideCopy(*p, p->FullName(), Wide(copy.string()), slide.SlideId(), &error)))
    throw ComError(com::E_FAIL, u"The slide could not be copied for its picture: " + error.description);
  fs::path made = Render(office, scratch, copy, format);
  std::vector<uint8_t> bytes = imaging::ReadFileBytes(made.string());
  // WMF is passed on as LibreOffice wrote it; the pixel size applies to the bitmap formats.
  if (format != "wmf") {
    std::unique_ptr<imaging::Image> image;
    try {
      image = imaging::DecodeImage(bytes);
    } catch (const std::exception&) {}
    if (!image) throw ComError(com::E_FAIL, u"LibreOffice made a picture of the slide that cannot be read");
    // The conversion was not told a size, so the bitmap is brought to the wanted one here.
    if (image->Width() != pixelsWide || image->Height() != pixelsHigh)
      image = imaging::ResizeBox(*image, pixelsWide, pixelsHigh);
    bytes = format == "png" ? imaging::EncodePng(*image) : imaging::EncodeJpeg(*image, 90);
  }
  // The target is first touched here, so a failure in any earlier step leaves an existing picture
  // as it was.
  Put(path, bytes);
}

}  // namespace platform::powerpoint
