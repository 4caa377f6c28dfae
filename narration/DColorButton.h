// A push button that shows a colour and a drop-down arrow; a click opens a
// pop-up of 20 swatches and "Other...", and a choice gives the button that
// colour. The swatch colours and their order of recent use are shared by
// every colour button of the library.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Paint.h"
#include "shared/DDialog.h"

class DColorButton;

class DColorPopup : public DDialog {
public:
  static constexpr unsigned kTemplate = 5100;
  static constexpr int kFirstSwatch = 5101;
  static constexpr int kOther = 5121;

  explicit DColorPopup(DColorButton* button);
  bool OnInitDialog() override;
  void OnLButtonDown(platform::ui::Point client) override;
  int SelectedIndex() const { return selected_; }

private:
  void Choose(int k);
  void OnOther();
  DColorButton* button_;
  int selected_ = -1;
};

class DColorButton : public platform::ui::Button {
public:
  explicit DColorButton(int id);

  uint32_t Color() const { return color_; }
  void SetColor(uint32_t c) { color_ = c; }
  // The button's own click: opens the pop-up; OK takes the chosen colour.
  void OnClicked();
  // Owner draw into the paint list (item rectangle l, t, r, b).
  void Draw(platform::ui::Rect item, bool pressed, bool focused);
  const platform::ui::PaintList& Painted() const { return paint_; }
  int Redraws() const { return redraws_; }

  // The library's swatch tables.
  static std::array<uint32_t, 20>& Swatches();
  static std::array<uint8_t, 20>& Ages();
  static void ResetSwatches();
  // The archive form: the 80 bytes of colours, then the 20 bytes of ages.
  static void Serialize(std::vector<uint8_t>& archive, bool storing);
  // A swatch becomes the most recent; those used after it grow older.
  static void MakeRecent(int k);

private:
  uint32_t color_ = 0x00FFFFFF;
  int redraws_ = 0;
  platform::ui::PaintList paint_;
};
