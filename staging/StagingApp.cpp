#include "staging/StagingApp.h"

#include "staging/StagingResources.h"

DFeatureApp& StagingApp() {
  static DFeatureApp app = [] {
    platform::ui::NamedModule(u"QvStaging").AddString(kProductFolderStringId, u"Fenwright");
    return DFeatureApp(u"QvStaging", kStagingIconId);
  }();
  return app;
}
