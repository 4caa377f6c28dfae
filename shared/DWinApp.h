#pragma once
// The application object base of every feature library: every message box
// of the library goes to XMessageBox with the application's name as caption
// and, when set, the library's caption icon.

#include <cstdint>
#include <string>

#include "platform/ui/Application.h"

struct XMessageBoxParams;

class DWinApp : public platform::ui::Application {
public:
  explicit DWinApp(std::u16string appName);
  int DoMessageBox(const std::u16string& text, uint32_t style, unsigned helpId) override;
  // The same box over a window of the library (null: the main window), with
  // further XMessageBox parameters when given; the caption icon stays the
  // library's. The answer as XMessageBox gives it.
  uint32_t MessageBoxFor(platform::ui::Window* owner, const std::u16string& text, uint32_t style,
                         const XMessageBoxParams* params = nullptr);

  // Resource id of the small icon in the caption of the library's message
  // boxes; 0 for none.
  unsigned captionIconId = 0;
};
