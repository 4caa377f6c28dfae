#include "shared/DWinApp.h"

#include "shared/XMessageBox.h"

DWinApp::DWinApp(std::u16string appName) : platform::ui::Application(std::move(appName)) {}

int DWinApp::DoMessageBox(const std::u16string& text, uint32_t style, unsigned) {
  platform::ui::Window* owner = MainWnd();
  if (captionIconId == 0) return static_cast<int>(XMessageBox(owner, text, Name(), style));
  XMessageBoxParams params;
  params.windowIconInstance = Instance();
  params.windowIconId = captionIconId;
  return static_cast<int>(XMessageBox(owner, text, Name(), style, &params));
}
