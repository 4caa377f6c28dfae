#include "publish/OutputApp.h"

#include "publish/PublishResources.h"

DFeatureApp& OutputApp() {
  // The publishing library carries the style resources itself.
  static DFeatureApp app(u"QvOutput", kOutputIconId, true);
  static const bool initialised = app.InitInstance();
  (void)initialised;
  return app;
}
