/*
 * Both message box entries end in one XMessageBox call; DoMessageBox passes no owner, so its box
 * belongs to the main window.
 */
#include "shared/DWinApp.h"

#include "shared/XMessageBox.h"

DWinApp::DWinApp(std::u16string appName) : platform::ui::Application(std::move(appName)) {}

int DWinApp::DoMessageBox(const std::u16string& text, uint32_t style, unsigned) {
  return static_cast<int>(MessageBoxFor(nullptr, text, style));
}

uint32_t DWinApp::MessageBoxFor(platform::ui::Window* owner, const std::u16string& text, uint32_t style,
                                const XMessageBoxParams* given) {
  if (!owner) owner = MainWnd();
  // Works on a copy, so setting the caption icon leaves the caller's parameters unchanged.
  XMessageBoxParams params = given ? *given : XMessageBoxParams{};
  if (captionIconId != 0) {
    params.windowIconInstance = Instance();
    params.windowIconId = captionIconId;
  }
  return XMessageBox(owner, XText(text), XText(Name()), style, &params);
}
