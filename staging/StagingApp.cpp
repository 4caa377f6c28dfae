/*
 * Builds the library's one application object on first use and registers its message texts in the
 * same step, so an export that begins with StagingApp() has both in place before its engine runs.
 */
#include "staging/StagingApp.h"

#include "staging/StagingResources.h"

DFeatureApp& StagingApp() {
  // The initialiser runs once, even when threads arrive together; if it throws, the next call runs
  // it again from the first AddString.
  static DFeatureApp app = [] {
    platform::ui::Module& module = platform::ui::NamedModule(u"QvStaging");
    module.AddString(kProductFolderStringId, u"Fenwright");
    // The wording fixes what YES, NO and CANCEL mean, so code acting on the answer must change
    // with it.
    module.AddString(kFlash6QuestionStringId,
                     u"WARNING! You have used Tocmason to create the Seminar structure.\n"
                     u"This feature enforces published content format to require Flash 6\n"
                     u"player to be viewed.\n\n"
                     u"Please select YES if you want to switch the output to Flash 6 format,\n"
                     u"NO if you want to publish in Flash 5 format without using the seminar\n"
                     u"structure (using the simple presentation content structure) or CANCEL\n"
                     u"if you want to cancel the publish process.");
    module.AddString(kCorrectTopicStringId, u"Click YES to correct this or NO to abort publish.");
    module.AddString(kFileLockedStringId,
                     u"File below is locked by another application. You must close this application in "
                     u"order for Publish process to continue.");
    return DFeatureApp(u"QvStaging", kStagingIconId);
  }();
  return app;
}
