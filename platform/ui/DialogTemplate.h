#pragma once
// In-memory dialog templates in the platform's binary form: a header,
// no menu, the standard class, the caption, then items each starting on a
// 4-byte boundary with their class given as an atom. Dialogs can be built
// from such a template.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::ui {

class Dialog;

inline constexpr uint16_t kAtomButton = 0x0080;
inline constexpr uint16_t kAtomEdit = 0x0081;
inline constexpr uint16_t kAtomStatic = 0x0082;
inline constexpr uint16_t kAtomListBox = 0x0083;
inline constexpr uint16_t kAtomComboBox = 0x0085;

inline constexpr uint32_t kBsDefPushButton = 0x1;
inline constexpr uint32_t kBsAutoCheckBox = 0x3;
inline constexpr uint32_t kBsAutoRadioButton = 0x9;
inline constexpr uint32_t kDsSysModal = 0x2;

struct TemplateItem {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint16_t id = 0;
  uint16_t classAtom = 0;
  std::u16string text;
};

struct DialogTemplateData {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption;
  std::vector<TemplateItem> items;
};

// Limits of what a template may hold.
inline constexpr size_t kMaxTemplateItems = 255;
inline constexpr size_t kMaxTemplateText = 65535;
inline constexpr size_t kMaxTemplateCaption = 1023;

std::vector<uint8_t> WriteDialogTemplate(const DialogTemplateData& t);
// False for a template that is cut short or holds what this toolkit does not
// read (menus, class names, fonts, item classes by name).
bool ReadDialogTemplate(std::span<const uint8_t> bytes, DialogTemplateData& out);

// Dialog units to pixels with the dialog base units of the metrics.
int DialogUnitsToPixelsX(int du);
int DialogUnitsToPixelsY(int du);

// Gives the dialog the template's caption, style, size and controls.
void BuildDialogFromTemplate(Dialog& dialog, const DialogTemplateData& t);

}  // namespace platform::ui
