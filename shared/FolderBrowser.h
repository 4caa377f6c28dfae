// The folder browser of the Publish dialog over the toolkit's folder
// picker, and two folder helpers: clearing what a folder holds and telling
// whether a path is an existing folder.
#pragma once

#include <string>

namespace platform::ui {
class Window;
}

class FolderBrowser {
public:
  // An empty title becomes "Select Directory"; a non-empty start folder is
  // handed to SetStartFolder with keep.
  FolderBrowser(platform::ui::Window* owner, const std::u16string& title, const std::u16string& startFolder,
                bool keep);
  virtual ~FolderBrowser() = default;

  // The folder every browser of the process opens at (the last one chosen):
  // set to folder, unless keep is set and a last folder is known already.
  static void SetStartFolder(const std::u16string& folder, bool keep);
  static const std::u16string& LastFolder();
  static void ResetForTesting();

  void SetTitle(const std::u16string& title) { title_ = title; }
  const std::u16string& Title() const { return title_; }
  // Runs the picker; true when a folder was chosen, which then becomes the
  // last folder too. A cancel changes neither.
  bool Browse();
  const std::u16string& GetFolder() const { return folder_; }

private:
  platform::ui::Window* owner_;
  std::u16string title_;
  std::u16string folder_;
};

// Deletes everything below the folder; the folder itself stays. Symbolic
// links are removed as links, never followed. False when the folder cannot
// be listed (missing, not a folder, a link, unreadable).
bool DeleteFolderContents(const std::u16string& folder);
// True when the path exists and is a folder.
bool IsExistingFolder(const std::u16string& path);
