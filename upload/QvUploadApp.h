// The upload library's application object: named "Vandrelite Fenwright",
// its resources in the module "QvUpload"; every message box of the library
// goes through it to XMessageBox with the library's icon.
#pragma once

#include <cstdint>
#include <string>

#include "shared/DWinApp.h"

class QvUploadApp : public DWinApp {
public:
  QvUploadApp();
};

// The one application object of the library, made on first use.
QvUploadApp& UploadApp();

// A message box of the library; returns the button pressed.
int UploadMessageBox(const std::u16string& text, uint32_t style);
