// The host's script: what a user does in PowerPoint, one action a line.
//   open <path>        open a presentation with a window and make it active
//   slide <n>          show slide n (1-based) of the active presentation
//   shape <name|n>     select a shape of the shown slide by name, else by number
//   dblclick <name|n>  double-click that shape: it is selected and a control
//                      runs its primary verb
//   save               save the active presentation
//   saveas <path>      save it under another name
//   wait <ms>          let the clock run on
//   click <menu path>  click a button of the menu bar: captions separated by
//                      "/", with or without their "&" marks
//   menu               print the menu bar
//   close              close the active presentation
//   quit               leave PowerPoint (the rest of the script is not run)
//   openro <path>      open a presentation read-only
//   new                add a presentation that was never saved, without slides
//   change             give the active presentation unsaved changes
//   call <export>      call StartPublishOptions or StartSOEdit of the core
// Blank lines and lines starting with "#" are skipped. Paths are the rest
// of the line as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace loader::host {

struct Action {
  enum class Kind {
    kOpen,
    kSlide,
    kShape,
    kSave,
    kSaveAs,
    kWait,
    kClose,
    kQuit,
    kClick,
    kMenu,
    kOpenReadOnly,
    kNew,
    kChange,
    kCall,
    kDoubleClick
  };
  Kind kind = Kind::kQuit;
  std::u16string text;  // path, shape name or menu path
  int64_t number = 0;   // slide number, milliseconds
  int line = 0;         // 1-based line of the script
};

// One line; false with the reason in error when it is not an action.
bool ParseAction(std::u16string_view line, Action& action, std::string& error);
// A whole script; false at the first bad line, whose number the error names.
bool ParseScript(std::u16string_view text, std::vector<Action>& actions, std::string& error);

}  // namespace loader::host
