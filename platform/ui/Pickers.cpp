/*
 * Runs the file, folder and colour pickers. For files and folders the current driver supplies an
 * answer, which is resolved to a normalized path and checked against the request before it is
 * returned; the colour picker runs a dialog of its own. Results start as cancelled and turn to kOk
 * only after the last check, and a rejected file answer gives back no paths at all.
 */
#include "platform/ui/Pickers.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const std::u16string& p) { return fs::path(ToUtf8(p)); }

// Works on the text alone, without touching the disk: "../f.txt" in "/d/e" becomes "/d/f.txt".
// With an empty folder a relative name stays relative.
std::u16string Resolve(const std::u16string& name, const std::u16string& folder) {
  fs::path p = ToPath(name);
  if (p.is_relative() && !folder.empty()) p = ToPath(folder) / p;
  return FromUtf8(p.lexically_normal().string());
}

bool Glob(std::u16string_view n, std::u16string_view p) {
  if (p.empty()) return n.empty();
  if (p[0] == u'*') {
    // Tries each length for the star, including zero and the whole rest of the name, hence the <=.
    for (size_t i = 0; i <= n.size(); ++i)
      if (Glob(n.substr(i), p.substr(1))) return true;
    return false;
  }
  if (n.empty()) return false;
  if (p[0] != u'?' && base::AsciiLower(p[0]) != base::AsciiLower(n[0])) return false;
  return Glob(n.substr(1), p.substr(1));
}

// Characters of the platform's multi-file result: folder, names, NULs.
size_t ResultChars(const std::vector<std::u16string>& paths) {
  if (paths.size() == 1) return paths[0].size() + 2;
  size_t total = ToPath(paths[0]).parent_path().u16string().size() + 1;
  for (const auto& p : paths) total += ToPath(p).filename().u16string().size() + 1;
  return total + 1;
}
}  // namespace

bool MatchesFilter(std::u16string_view name, std::u16string_view patterns) {
  while (true) {
    size_t semi = patterns.find(u';');
    std::u16string_view one = patterns.substr(0, semi);
    while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
    // "*.*" is handled apart because it also accepts names without a dot, which Glob would refuse.
    // Empty patterns match nothing.
    if (!one.empty() && (one == u"*.*" || Glob(name, one))) return true;
    if (semi == std::u16string_view::npos) return false;
    patterns.remove_prefix(semi + 1);
  }
}

FilePickerResult ShowFilePicker(const FilePickerRequest& request) {
  PickerAnswer answer = CurrentDriver().AnswerFilePicker(request);
  FilePickerResult result;
  if (!answer.ok || answer.paths.empty()) return result;
  if (!request.multiSelect && answer.paths.size() > 1) {
    result.status = PickerStatus::kInvalidAnswer;
    return result;
  }
  for (const auto& p : answer.paths) {
    std::u16string full = Resolve(p, request.initialFolder);
    // The overloads taking an error code do not throw on a failed lookup; such a path simply
    // counts as missing.
    std::error_code ec;
    fs::path fp = ToPath(full);
    // A save dialog names a file that may not exist yet.
    bool missingFile = request.fileMustExist && !request.save && !fs::is_regular_file(fp, ec);
    bool missingFolder = request.pathMustExist && !fs::is_directory(fp.parent_path(), ec);
    if (missingFile || missingFolder) {
      result.status = PickerStatus::kInvalidAnswer;
      result.paths.clear();
      return result;
    }
    result.paths.push_back(std::move(full));
  }
  // Checked on the resolved paths, since their lengths can differ from the driver's answer.
  if (request.bufferChars && ResultChars(result.paths) > request.bufferChars) {
    result.status = PickerStatus::kBufferTooSmall;
    result.paths.clear();
    return result;
  }
  result.status = PickerStatus::kOk;
  return result;
}

FolderPickerResult ShowFolderPicker(const FolderPickerRequest& request) {
  PickerAnswer answer = CurrentDriver().AnswerFolderPicker(request);
  FolderPickerResult result;
  if (!answer.ok || answer.paths.empty()) return result;
  // Further paths in the answer are ignored.
  std::u16string folder = Resolve(answer.paths.front(), u"");
  std::error_code ec;
  if (request.fileSystemOnly && !fs::is_directory(ToPath(folder), ec)) {
    result.status = PickerStatus::kInvalidAnswer;
    return result;
  }
  result.status = PickerStatus::kOk;
  result.folder = std::move(folder);
  return result;
}

// Blanks are dropped anywhere, and characters outside ASCII become "?", which neither form
// accepts. The colour is written only on success. "#102030" gives 0x302010, as red goes in the low
// byte.
bool ParseColorText(std::u16string_view text, uint32_t& color) {
  std::string t;
  for (char16_t c : text)
    if (c != u' ') t.push_back(c < 128 ? char(c) : '?');
  unsigned r = 0, g = 0, b = 0;
  if (!t.empty() && t[0] == '#') {
    if (t.size() != 7 || t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    const unsigned long v = std::stoul(t.substr(1), nullptr, 16);
    r = unsigned(v >> 16) & 0xFF;
    g = unsigned(v >> 8) & 0xFF;
    b = unsigned(v) & 0xFF;
  } else {
    char tail = 0;
    // The %c converts only when something follows the third number, so "1,2,3x" yields 4 and is
    // refused.
    if (std::sscanf(t.c_str(), "%u,%u,%u%c", &r, &g, &b, &tail) != 3 || r > 255 || g > 255 || b > 255)
      return false;
  }
  color = r | g << 8 | b << 16;
  return true;
}

namespace {
// OK takes a colour only when the entry reads as one.
class ColorDialog : public Dialog {
public:
  explicit ColorDialog(Window* owner) : Dialog(u"Color", owner) {}
  void OnOK() override {
    // An entry that does not parse leaves the dialog open for another try.
    if (ParseColorText(GetItemText(kColorEditId), color)) EndDialog(kIdOk);
  }
  uint32_t color = 0;
};
}  // namespace

ColorPickerResult ShowColorPicker(const ColorPickerRequest& request) {
  ColorDialog d(request.owner);
  d.SetText(u"Color");
  // The longest text, "255,255,255", takes 12 characters with its NUL.
  char initial[16];
  std::snprintf(initial, sizeof initial, "%u,%u,%u", request.initial & 0xFF, (request.initial >> 8) & 0xFF,
                (request.initial >> 16) & 0xFF);
  d.AddEdit(kColorEditId, FromUtf8(initial));
  d.AddButton(kIdOk, u"OK", true);
  d.AddButton(kIdCancel, u"Cancel");
  ColorPickerResult result;
  // After a cancel the result's colour stays 0, not the initial one, so callers must look at the
  // status first.
  if (d.DoModal() == kIdOk) {
    result.status = PickerStatus::kOk;
    result.color = d.color;
  }
  return result;
}

}  // namespace platform::ui
