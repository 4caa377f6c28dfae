// The commands of the add-in menu: each checks the open presentation, then
// opens a dialog of the core or calls one export of a feature library
// loaded by file name from the installation's bin folder.
#pragma once

#include <string>

namespace core {

// Strings of the commands' messages.
constexpr unsigned kStringServerOnly = 129;
constexpr unsigned kStringHostCheckPath = 130;
constexpr unsigned kStringNoPresentation = 134;
constexpr unsigned kStringNoSlides = 135;
constexpr unsigned kStringFilesMissing = 140;
constexpr unsigned kStringSelectInteraction = 141;
constexpr unsigned kStringReadOnly = 160;
constexpr unsigned kStringAccount = 161;
constexpr unsigned kStringSelectSlide = 323;
constexpr unsigned kStringHasInteraction = 324;

// A presentation is open (else string 134) / the presentation has slides
// (else string 135).
bool CheckPresentationOpen();
bool CheckHasSlides();

// The narration commands: 0 record, 1 edit, 2 timings. True when the
// narration library's export ran and answered non-zero.
class Narration {
public:
  virtual ~Narration() = default;
  bool Run(int kind);
  static bool CallExport(const char* name);
};

// The interaction commands: 1 insert a quiz or survey, 6 insert a Flash
// movie, 7 edit the selected interaction.
class SmartObjects {
public:
  virtual ~SmartObjects() = default;
  void Launch(unsigned kind);
  void LaunchInsert();
  void LaunchFlashMovie();
  void LaunchEdit();
};

// <install path>/SmartObjects: the first argument of every interaction call.
std::u16string SmartObjectsFolder();

// The Options dialog on a tab (1-6, -1 for its own first), then the
// configuration is read again, whichever button closed it.
void OpenOptionsDialog(int tab);
// Lays PowerPoint's window out and draws it again after a library changed
// the presentation.
void RefreshPowerPointWindow();
void LoginToServer();
void ViewPresentation();
void ShowAbout();

// Runs a command of the menu by its number; an error raised inside it
// shows an error box with its text.
void ExecuteCommand(int number);

}  // namespace core
