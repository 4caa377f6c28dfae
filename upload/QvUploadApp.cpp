/*
 * Builds the library's single application object, bound to its named module and icon, and sends
 * message boxes through it.
 */
#include "upload/QvUploadApp.h"

#include "platform/ui/Application.h"
#include "upload/UploadResources.h"

QvUploadApp::QvUploadApp() : DWinApp(u"Vandrelite Fenwright") {
  platform::ui::Module& module = platform::ui::NamedModule(u"QvUpload");
  // The named module may already hold the icon, so it is added only once.
  if (!module.HasIcon(kUploadIconId)) module.AddIcon(kUploadIconId);
  SetInstance(&module);
  captionIconId = kUploadIconId;
}

QvUploadApp& UploadApp() {
  static QvUploadApp app;
  return app;
}

int UploadMessageBox(const std::u16string& text, uint32_t style) {
  return UploadApp().DoMessageBox(text, style, 0);
}
