// "Broken Links Found": a hyperlink whose file cannot be found, with the
// choice to browse for its new place, ignore it, ignore every further one,
// or cancel the publish.
#pragma once

#include <string>

#include "shared/DDialog.h"

class DBrokenLinkDialog : public DDialog {
public:
  enum Choice { kNone = 0, kIgnore = 1, kIgnoreAll = 2, kCancel = 3, kBrowse = 4 };

  DBrokenLinkDialog();
  bool OnInitDialog() override;
  void OnCancel() override;

  std::u16string captionText;  // the product name
  std::u16string linkText;
  std::u16string newPath;  // set by Browse
  int choice = kNone;
  // The link text's font: "Arial Unicode MS", 9 points (in tenths).
  std::u16string linkFontName = u"Arial Unicode MS";
  int linkFontSize = 90;
  int largeIcon = 0;

private:
  void Browse();
};
