#pragma once
// The common file open and save dialogs of the suite. Results come in the
// platform's form: one full path, or for several files the folder, then
// each name, each ended by a NUL, the list ended by a further NUL. An empty
// text means the dialog was cancelled or failed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

inline constexpr uint32_t kOfnHideReadOnly = 0x00000004;
inline constexpr uint32_t kOfnAllowMultiSelect = 0x00000200;
inline constexpr uint32_t kOfnPathMustExist = 0x00000800;
inline constexpr uint32_t kOfnFileMustExist = 0x00001000;
inline constexpr uint32_t kOfnExplorer = 0x00080000;

// Characters of the process-wide file-name buffer of the dialogs.
inline constexpr size_t kFileDialogBufferChars = 0x41000;
// The most files the limit warning names.
inline constexpr int kFileDialogMaxFiles = 1024;

// mode 1: save; else open. filters: "description\0pattern\0...\0" (a final
// NUL may follow).
std::u16string ShowFileDialog(int mode, const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters, uint32_t flags,
                              platform::ui::Window* owner);
std::u16string OpenFileDialog(const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters,
                              bool allowSeveral, platform::ui::Window* owner);
std::u16string OpenFileDialogWithFilter(const std::u16string& title, const std::u16string& initialFolder,
                                        const std::u16string& fileName, const std::u16string& description,
                                        const std::u16string& pattern, bool allowSeveral,
                                        platform::ui::Window* owner);
std::u16string SaveFileDialog(const std::u16string& title, const std::u16string& initialFolder,
                              const std::u16string& fileName, const std::u16string& filters,
                              platform::ui::Window* owner);

// 8-bit forms: texts in the active code page.
std::string ShowFileDialog(int mode, const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters, uint32_t flags,
                           platform::ui::Window* owner);
std::string OpenFileDialog(const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters, bool allowSeveral,
                           platform::ui::Window* owner);
std::string OpenFileDialogWithFilter(const std::string& title, const std::string& initialFolder,
                                     const std::string& fileName, const std::string& description,
                                     const std::string& pattern, bool allowSeveral,
                                     platform::ui::Window* owner);
std::string SaveFileDialog(const std::string& title, const std::string& initialFolder,
                           const std::string& fileName, const std::string& filters,
                           platform::ui::Window* owner);

// The full paths of a dialog's result (one or several files).
std::vector<std::u16string> SplitFileDialogResult(const std::u16string& result);

// The folder browser: the chosen folder, or empty when cancelled.
std::u16string BrowseForFolder(const std::u16string& title, const std::u16string& startFolder,
                               platform::ui::Window* owner);
