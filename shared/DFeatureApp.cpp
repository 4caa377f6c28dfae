#include "shared/DFeatureApp.h"

#include "shared/DDialog.h"

DFeatureApp::DFeatureApp(const std::u16string& module, unsigned iconId, bool holdsStyleResources)
    : DWinApp(u"Vandrelite Fenwright"), holdsStyleResources_(holdsStyleResources) {
  platform::ui::Module& m = platform::ui::NamedModule(module);
  if (!m.HasIcon(iconId)) m.AddIcon(iconId);
  SetInstance(&m);
  captionIconId = iconId;
}

bool DFeatureApp::InitInstance() {
  // The dialogs take the style resources from this module instead of
  // loading the publishing library a second time.
  if (holdsStyleResources_) SetStyleResourcesInModule(Instance());
  return true;
}

int DFeatureApp::ExitInstance() { return DWinApp::ExitInstance(); }
