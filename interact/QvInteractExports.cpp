// The exports of QvInteract.so, found by name. Each is one modal command:
// COM set up, the controller on the running PowerPoint, the command's work
// folder, the command context, the Flash player check, the flow, with the
// library's application object as the current one; then the
// context, the work folder and the controller are released again, also
// when the flow throws.
#include <ctime>
#include <cstdlib>
#include <memory>

#include "interact/InteractionCommand.h"
#include "interact/InteractionFlows.h"
#include "platform/ui/Application.h"
#include "shared/DFeatureApp.h"
#include "shared/FilePickers.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/TOCItem.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

DFeatureApp& App() {
  static DFeatureApp app(u"QvInteract", 3021);
  return app;
}

template <typename Flow>
void RunCommand(const char16_t* workFolder, const std::u16string& smartObjectsFolder, bool smartObjects,
                Flow&& flow) {
  platform::ui::AppScope scope(App());
  PPTController controller;
  CreateWorkFolder(std::u16string(workFolder));
  if (smartObjects) ClearSlideOrderCache();
  try {
    InteractionCommandContext context(&controller, smartObjectsFolder);
    if (CheckFlashPlayerInstalled()) flow();
  } catch (...) {}
  DeleteWorkFolder();
}

void Seed() { std::srand(unsigned(std::time(nullptr))); }

}  // namespace

QV_EXPORT void InsertSmartObjects(const void* folder, const void* builder, int isWide) {
  Seed();
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  const std::u16string b = NativeMovieReference(ExportText(builder, isWide));
  RunCommand(kWorkInsert, f, true, [&] { RunBuilderFlow(f, b); });
}

QV_EXPORT void BrowseSmartObjects(const void* folder, const void* /*builder*/, int isWide) {
  Seed();
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  RunCommand(kWorkBrowse, f, true, [&] { RunBrowseWizard(f); });
}

QV_EXPORT void EditSmartObjects(const void* folder, const void* reference, int isWide) {
  Seed();
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  const std::u16string r = NativeMovieReference(ExportText(reference, isWide));
  RunCommand(kWorkEdit, f, true, [&] { RunEditSmartObjects(f, r); });
}

QV_EXPORT void InsertFlashMovie(const void* folder, int isWide) {
  Seed();
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  platform::ui::AppScope scope(App());
  const std::u16string movie =
      OpenFileDialogWithFilter(u"Select the Flash movie you would like to insert", u"", u"",
                               u"Flash Movie (*.swf)", u"*.swf", false, platform::ui::MainWindow());
  if (movie.empty()) return;
  RunCommand(kWorkFlash, f, true, [&] { RunFlashMovieWizard(movie); });
}

QV_EXPORT void BrowseOnDemandLinkLoad(const void* folder, int isWide) {
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  RunCommand(kWorkOnDemandBrowse, f, false, [&] { InsertOnDemandContent(f); });
}

QV_EXPORT void EditOnDemandLinkLoad(const void* folder, const void* reference, int isWide) {
  const std::u16string f = NativeMovieReference(ExportText(folder, isWide));
  const std::u16string r = NativeMovieReference(ExportText(reference, isWide));
  RunCommand(kWorkOnDemandEdit, f, false, [&] { EditOnDemandContent(f, r); });
}
