// The application object of a feature library: named "Vandrelite
// Fenwright", with the library's resource module and the icon its message
// boxes show. Every message box of the library goes through it (DWinApp).
// The publishing library's object also marks its module as the one that
// holds the Office 2007 style resources.
#pragma once

#include <string>

#include "shared/DWinApp.h"

class DFeatureApp : public DWinApp {
public:
  // module: the library's name ("QvStaging"); iconId: the icon of its
  // message boxes; holdsStyleResources: the library carries the style
  // resources itself.
  DFeatureApp(const std::u16string& module, unsigned iconId, bool holdsStyleResources = false);
  bool InitInstance() override;
  int ExitInstance() override;

private:
  bool holdsStyleResources_;
};
