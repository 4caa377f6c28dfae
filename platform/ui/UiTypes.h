#pragma once
// Basic geometry, command identifiers and notification codes of the headless
// dialog toolkit.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  bool operator==(const Rect&) const = default;
};

// Dialog results and standard command identifiers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdClose = 8;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdTryAgain = 10;
inline constexpr int kIdContinue = 11;

// Notification codes carried with a control's command.
enum class Code : int {
  kClicked = 0,        // button, check box, radio button pressed
  kDoubleClicked = 1,  // list box item double-clicked
  kChange = 2,         // edit text changed
  kSelChange = 3,      // list, combo, tab or tree selection changed
  kEditChange = 4,     // combo box edit text changed
  kPosChange = 5,      // slider moved
  kItemChanged = 6,    // grid cell changed (item = row, subItem = column)
  kItemCheck = 7,      // tree item check changed
  kMenu = 8,           // popup menu command
  kBeginDrag = 9,      // a drag starts on a tree item or list row (item)
  kDropDown = 10,      // a toolbar drop-down arrow (id = bar, item = button)
};

// Modifier keys held with a key step.
inline constexpr int kModShift = 1;
inline constexpr int kModCtrl = 2;
inline constexpr int kModAlt = 4;

// Virtual key codes the toolkit and its callers look at.
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkPause = 0x13;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkAdd = 0x6B;
inline constexpr int kVkSubtract = 0x6D;
inline constexpr int kVkF1 = 0x70;

// A control's event as it reaches its dialog.
struct Notification {
  int id = 0;
  Code code = Code::kClicked;
  int item = -1;
  int subItem = -1;
};

// An event of a contained control (an embedded object such as the Flash
// player): routed through the dialogs like a command, with the code
// kCodeControlEvent. The arguments come as text.
inline constexpr int kCodeControlEvent = -2;
struct ControlEvent {
  int id = 0;       // the control's id in its dialog
  int eventId = 0;  // the event, by the object's own identifier
  std::vector<std::u16string> args;
};

// System commands.
inline constexpr int kScClose = 0xF060;
inline constexpr int kScMinimize = 0xF020;
inline constexpr int kScMaximize = 0xF030;
inline constexpr int kScRestore = 0xF120;

// Hit-test codes of the window frame.
inline constexpr int kHtNowhere = 0;
inline constexpr int kHtClient = 1;
inline constexpr int kHtCaption = 2;
inline constexpr int kHtSysMenu = 3;
inline constexpr int kHtBottomRight = 17;
inline constexpr int kHtBorder = 18;

// Window style bits the toolkit looks at.
inline constexpr uint32_t kWsPopup = 0x80000000u;
inline constexpr uint32_t kWsChild = 0x40000000u;
inline constexpr uint32_t kWsMinimize = 0x20000000u;
inline constexpr uint32_t kWsVisible = 0x10000000u;
inline constexpr uint32_t kWsDisabled = 0x08000000u;
inline constexpr uint32_t kWsMaximize = 0x01000000u;
inline constexpr uint32_t kWsCaption = 0x00C00000u;
inline constexpr uint32_t kWsSysMenu = 0x00080000u;
inline constexpr uint32_t kWsThickFrame = 0x00040000u;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000u;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000u;
inline constexpr uint32_t kWsTabStop = 0x00010000u;

}  // namespace platform::ui
