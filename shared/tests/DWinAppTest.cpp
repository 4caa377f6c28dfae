/*
 * Checks that AppMessageBox, called while a DWinApp exists, shows the XMessageBox dialog. Each
 * test queues a scripted button click, raises the box, then reads caption, icon, owner and
 * position from the snapshot the script took.
 */
#include "shared/DWinApp.h"

#include "platform/ui/MessageBox.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

class DWinAppTest : public UiTest {};

TEST_F(DWinAppTest, MessageBoxesOfTheApplicationGoToXMessageBox) {
  Module library(u"QvOutput");
  library.AddIcon(128);
  DWinApp app(u"Vandrelite Fenwright");
  app.SetInstance(&library);
  app.captionIconId = 128;
  // Queued before the call, because AppMessageBox returns only with the id of the clicked button.
  Script().Then(UiStep::Click(kIdNo));
  EXPECT_EQ(AppMessageBox(u"Overwrite?", kMbYesNo | kMbIconQuestion), kIdNo);
  ASSERT_EQ(Script().snapshots.size(), 1u);
  const auto& shot = Script().snapshots[0];
  EXPECT_EQ(shot.name, u"XMessageBox");
  EXPECT_EQ(shot.caption, u"Vandrelite Fenwright");
  EXPECT_EQ(shot.smallIcon, 128);
  EXPECT_EQ(shot.parent, nullptr);  // no main window yet: no owner
  EXPECT_EQ(shot.texts.at(kIdXmbText), u"Overwrite?");
  ExpectScriptUsedUp();
}

TEST_F(DWinAppTest, TheMainWindowOwnsTheBoxAndNoIconIdMeansNoCaptionIcon) {
  DWinApp app(u"Vandrelite Fenwright");
  Dialog main(u"Main");
  main.SetWindowRect({100, 100, 700, 500});
  app.SetMainWnd(&main);
  Script().Then(UiStep::Click(kIdOk));
  EXPECT_EQ(AppMessageBox(u"Done.", kMbOk), kIdOk);
  const auto& shot = Script().snapshots.at(0);
  EXPECT_EQ(shot.parent, &main);
  EXPECT_EQ(shot.smallIcon, 0);
  // Centred over the owner.
  EXPECT_NEAR(shot.rect.left + shot.rect.right, 800, 1);
  // The owner spans 100 to 500 downwards, so top plus bottom is 600, twice its centre; the one
  // pixel of tolerance allows for an odd box height.
  EXPECT_NEAR(shot.rect.top + shot.rect.bottom, 600, 1);
  ExpectScriptUsedUp();
}

}  // namespace
