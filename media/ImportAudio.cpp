// Audio mode's Finish: every slide row that holds a sound file makes that
// file the slide's narration and times the slide to the sound's length.
#include <cstdio>

#include "media/DImportFilesPage.h"
#include "media/ImportListView.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/AudioDuration.h"
#include "shared/StringUtil.h"

namespace ui = platform::ui;

namespace {

constexpr float kDefaultSeconds = 10.0f;

bool AskYes(const char16_t* text) {
  return ui::AppMessageBox(text, ui::kMbYesNo | ui::kMbIconAsterisk) == ui::kIdYes;
}

}  // namespace

// Returns 0 when the user declines one of the questions, before any slide has been changed, and 1
// once the import loop has run, even if no file went in.
int DImportFilesPage::ImportAudio() {
  const int files = FileCount(), slides = SlideCount();
  if (files > slides &&
      !AskYes(u"You have more audio files than slides.  \nIf you continue, these audio files will not be "
              u"imported.  \nWould you like to continue and import the assigned audio files?"))
    return 0;
  if (files < slides &&
      !AskYes(
          u"There are slides without audio assigned to them.  \nIf you continue, these slides will not have "
          u"audio imported to them.  \nWould you like to continue and import the assigned audio files?"))
    return 0;
  PPTController& controller = Controller();
  const long count = controller.GetSlideCount();
  // Rows beyond the last slide have nowhere to go: with 5 slides and 8 rows, 5 rows are handled.
  const int rows = std::min<int>(int(count), List().RowCount());
  for (int r = 0; r < rows; ++r) {
    // Rows count from 0 and slides from 1. The first slide that would be overwritten raises the
    // question, and one yes covers the rest.
    if (!HasFile(r) || !SlideHasAudio(r + 1)) continue;
    if (!AskYes(
            u"At least one slide already contains audio.\nIf you continue, you will overwrite it.  Do you "
            u"want to continue?"))
      return 0;
    break;
  }
  unsigned imported = 0;
  controller.showErrors = true;
  for (int r = 0; r < rows; ++r) {
    if (!HasFile(r)) continue;
    const long slide = r + 1;
    const std::u16string path = List().GetText(r, 2);
    // A file that fails is left out of the count, and its slide's timing is not touched here.
    if (!controller.ImportSlideNarration(slide, path)) continue;
    ++imported;
    float seconds = GetAudioDurationSeconds(path);
    // Falls back from the sound's length to the slide's present time and then to kDefaultSeconds.
    // Written as !(seconds > 0) so that NaN is caught as well.
    if (!(seconds > 0)) seconds = controller.GetSlideAdvanceTime(slide, kDefaultSeconds);
    if (!(seconds > 0)) seconds = kDefaultSeconds;
    controller.SetSlideAutoAdvance(slide, true);
    controller.SetSlideAdvanceTime(slide, seconds);
  }
  // Once after the loop is enough, and with nothing imported there is nothing replaced to purge.
  if (imported > 0) controller.PurgeUnusedAssets();
  char text[64];
  std::snprintf(text, sizeof text, "Imported %u audio file(s).", imported);
  ui::AppMessageBox(std::u16string(text, text + std::char_traits<char>::length(text)), ui::kMbIconAsterisk);
  return 1;
}
