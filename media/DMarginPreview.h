// The image page's preview: a slide-shaped white page on grey and, inside
// it, the dotted box into which each picture will be placed. It follows
// the four margin edits and works the other way too: dragging the box, an
// edge or a corner writes the margins back into the edits.
#pragma once

#include "media/DBufferedStatic.h"

namespace platform::ui {
class Edit;
}

class DMarginPreview : public DBufferedStatic {
public:
  // The part of the box under the pointer: corners and edges clockwise
  // from the top left, 8 the inside.
  enum Zone { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft, kInside };

  explicit DMarginPreview(int id);

  void SetSlideSize(float width, float height);
  void SetMarginEdits(platform::ui::Edit* top, platform::ui::Edit* bottom, platform::ui::Edit* left,
                      platform::ui::Edit* right);
  void LayoutPage();
  // ReadMargins and Redraw, unless the preview is writing the edits itself.
  void Refresh();
  void ReadMargins();
  void WriteMargins();

  void OnLButtonDown(platform::ui::Point client) override;
  void OnMouseMove(platform::ui::Point client, bool leftDown) override;

  platform::ui::Rect PageRect() const { return page_; }
  platform::ui::Rect BoxRect() const { return box_; }
  int CurrentZone() const { return zone_; }

protected:
  void DrawContent(platform::imaging::Image& dc) override;
  void OnMouseLeave() override { Redraw(); }

private:
  void Hover(platform::ui::Point p);
  void Drag(platform::ui::Point p);
  float slideWidth_ = 0, slideHeight_ = 0;
  platform::ui::Rect page_, box_;
  float pageWidth_ = 0, pageHeight_ = 0;
  platform::ui::Edit *top_ = nullptr, *bottom_ = nullptr, *left_ = nullptr, *right_ = nullptr;
  bool writing_ = false;
  platform::ui::Point last_;
  int zone_ = kInside;
};

// floor(x + 0.5), as the page rounds everywhere.
int RoundHalfUp(double x);
// The leading decimal number of an edit's text; 0 for an empty or
// non-numeric text.
int EditNumber(const platform::ui::Edit* edit);
