// The first page of the wizard in its browse mode, "Select an Interaction":
// the folders of the Interactions Library as a tree and, beside it, a child
// dialog that plays the thumbnails of the selected folder's movies, six at
// a time in two columns. The movie whose thumbnail has the keyboard focus
// becomes the record's movie; going on remembers it as "Last Browsed".
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "interact/FlashControlSite.h"
#include "shared/DDialog.h"
#include "shared/DWizardPage.h"

class DInteractionWizard;
namespace platform::ui {
class TreeControl;
}

class DInteractionThumbnails : public DDialog {
public:
  static constexpr unsigned kTemplate = 3004;
  static constexpr int kSlots = 6;
  static constexpr int kFlashIds[kSlots] = {3010, 3012, 3021, 3016, 3017, 3018};
  static constexpr int kButtonIds[kSlots] = {3044, 3045, 3046, 3047, 3048, 3049};
  static constexpr int kGroupIds[kSlots] = {3052, 3053, 3054, 3055, 3056, 3057};
  static constexpr int kScrollId = 3023;
  static constexpr int kReadyTimer = 1;
  static constexpr int kHighlight = 0x094DAF;  // RGB(9, 77, 175)

  explicit DInteractionThumbnails(platform::ui::Window* parent);
  ~DInteractionThumbnails() override;

  bool OnInitDialog() override;
  void OnTimer(int id) override;
  int LoadFolder(const std::u16string& folder);
  void Refresh();
  std::u16string GetFocusedMovie();
  // Scroll bar actions of the platform (SB_LINEUP 0 ... SB_BOTTOM 7).
  void Scroll(int action, int thumbPosition = 0);
  int ScrollPos() const;
  int HighlightedSlot() const { return highlighted_; }
  bool IsReady() const { return ready_; }
  const std::vector<std::u16string>& Movies() const { return movies_; }
  const std::vector<std::u16string>& Names() const { return names_; }

private:
  void ShowFrom(int first);
  void ShowSlot(int slot, bool on);
  std::array<std::unique_ptr<FlashControlSite>, kSlots> sites_;
  std::vector<std::u16string> movies_;
  std::vector<std::u16string> names_;
  int highlighted_ = -1;
  bool ready_ = false;
};

class DSelectInteractionPage : public DWizardPage {
public:
  static constexpr unsigned kTemplate = 3000;
  static constexpr int kTreeId = 3002, kPlaceholderId = 3080;
  static constexpr int kFolderTimer = 1, kMovieTimer = 2;

  explicit DSelectInteractionPage(DInteractionWizard* wizard);
  ~DSelectInteractionPage() override;
  unsigned GetTemplateId() const override { return kTemplate; }
  bool OnInitDialog() override;
  int OnWizardNext() override;
  void OnTimer(int id) override;
  void OnDestroy() override;
  DInteractionThumbnails* Thumbnails() const { return thumbnails_.get(); }

private:
  void CheckFolder();
  void CheckMovie();
  platform::ui::TreeControl& Tree() const;
  DInteractionWizard* wizard_;
  int root_ = 0;
  int lastItem_ = 0;
  bool folderTimer_ = false;
  std::unique_ptr<DInteractionThumbnails> thumbnails_;
};

// Inserts every sub-folder of the folder under the parent item, sorted,
// and walks into each.
void AddFoldersToTree(const std::u16string& folder, platform::ui::TreeControl& tree, int parent);
// Files of the folder (down to depth levels of sub-folders) whose extension
// equals the given one without regard to case (all when empty), in the
// order the file system lists them; relative to the folder unless
// keepFullPaths.
std::vector<std::u16string> FindFilesInTree(const std::u16string& folder, const std::u16string& extension,
                                            bool keepFullPaths, int depth);
