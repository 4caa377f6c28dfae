#pragma once
// File and folder pickers. The UiDriver answers them; the picker checks the
// answer as the platform's dialog would (existing files and folders, room
// in the caller's buffer).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

struct FileFilter {
  std::u16string description;
  std::u16string pattern;  // "*.jpg;*.swf"
};

struct FilePickerRequest {
  bool save = false;
  std::u16string title;
  std::u16string initialFolder;
  std::u16string fileName;  // initial name
  std::u16string defaultExtension;
  std::vector<FileFilter> filters;
  bool multiSelect = false;
  bool fileMustExist = false;
  bool pathMustExist = false;
  Window* owner = nullptr;
  // Characters the caller's result holds: the folder, each name and a NUL
  // after each, and a final NUL. 0: no limit.
  size_t bufferChars = 0;
};

enum class PickerStatus { kOk, kCancelled, kBufferTooSmall, kInvalidAnswer };

struct FilePickerResult {
  PickerStatus status = PickerStatus::kCancelled;
  std::vector<std::u16string> paths;  // full paths
};

FilePickerResult ShowFilePicker(const FilePickerRequest& request);

struct FolderPickerRequest {
  std::u16string title;
  std::u16string startFolder;
  bool fileSystemOnly = true;
  Window* owner = nullptr;
};

struct FolderPickerResult {
  PickerStatus status = PickerStatus::kCancelled;
  std::u16string folder;
};

FolderPickerResult ShowFolderPicker(const FolderPickerRequest& request);

// The colour picker: a modal dialog named "Color" whose edit kColorEditId
// takes the colour as "r,g,b" (0..255 each) or "#rrggbb"; OK chooses it,
// Cancel keeps the caller's colour. Colours are 0x00BBGGRR values.
inline constexpr int kColorEditId = 0x2C5;
struct ColorPickerRequest {
  uint32_t initial = 0;
  bool fullOpen = false;  // the custom colour part shown
  Window* owner = nullptr;
};
struct ColorPickerResult {
  PickerStatus status = PickerStatus::kCancelled;
  uint32_t color = 0;
};
ColorPickerResult ShowColorPicker(const ColorPickerRequest& request);
// "r,g,b" or "#rrggbb" as a colour; false for anything else.
bool ParseColorText(std::u16string_view text, uint32_t& color);

// Whether a file name matches one of the patterns of "*.jpg;*.swf" (case-
// insensitive; "*" and "?").
bool MatchesFilter(std::u16string_view name, std::u16string_view patterns);

}  // namespace platform::ui
