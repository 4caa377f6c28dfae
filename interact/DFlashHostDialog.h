// The window in which an interaction's own movie runs by itself: a builder,
// an interaction that brings its own navigation, or a child movie that
// another movie opened. The whole client area is one Flash control; the
// movie reads its inputs from variables, calls the host through the bridge
// (save, accept, cancel) and leaves its results in variables, which the
// dialog collects whenever it closes.
#pragma once

#include <string>
#include <vector>

#include "interact/FlashControlSite.h"
#include "platform/com/Dispatch.h"
#include "shared/DDialog.h"

class DFlashHostDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 3027;
  static constexpr int kFlashId = 3100;
  static constexpr int kPollTimer = 1001;
  static constexpr int kIconId = 3021;

  explicit DFlashHostDialog(platform::ui::Window* parent);
  ~DFlashHostDialog() override;

  // Runs the dialog standalone; whether the movie brings its own navigation
  // (false at once for a movie that does not, or a missing movie file).
  bool RunModal();
  // The movie's "SAVE": places or replaces the shape and saves.
  void SaveNow();
  // Collects the movie's results into the members.
  void CollectResults();
  // Closing the window or Escape.
  virtual void ClosePrompt();

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnClose() override { ClosePrompt(); }
  void OnTimer(int id) override;
  void OnSize(int width, int height) override;
  // Cascade: moves 30 pixels right and down when it sits where its parent does.
  void OnShowWindow();

  CShockwaveFlash& Flash() { return site_.Flash(); }
  FlashControlSite& Site() { return site_; }
  // The movie area the size rule gives for the movie's own and preferred sizes.
  static platform::ui::Rect MovieArea(int ownWidth, int ownHeight, int preferredWidth, int preferredHeight,
                                      const platform::ui::Rect& minimum, const platform::ui::Rect& maximum);

  bool standalone = false;
  bool supportsNavUI = false;
  bool layoutReady = false;
  std::u16string smartObjectsFolder;
  std::u16string libraryFolder;
  std::u16string movie;  // relative to the library folder
  std::u16string pictureFile, thumbnailMovie, configMovie, playMovie;
  std::u16string data;
  std::u16string startLabel;
  std::u16string type;
  int32_t passSlide = -1;
  int32_t failSlide = -1;
  std::vector<std::u16string> inputArgs;
  std::vector<std::u16string> outputArgs;
  platform::ui::Rect minSize{0, 0, 100, 100};
  platform::ui::Rect maxSize{0, 0, 1024, 1024};
  bool noClosePrompt = false;
  bool accepted = false;
  int32_t slideIndex = -1;
  int32_t interactionCount = 0;
  bool visitReporting = false, canBeRequired = false, canBeScored = false;
  bool required = false, scored = false;
  bool newInteraction = true;
  bool saving = false;
  // The shape this dialog placed, or the one it edits.
  platform::com::DispatchPtr shape;

private:
  void PushInputs();
  void FitToMovie();
  std::u16string MovieFolderPath(const std::u16string& value) const;
  FlashControlSite site_;
};

extern const char16_t kSavePromptText[];
