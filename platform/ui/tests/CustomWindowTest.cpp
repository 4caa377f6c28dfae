// Custom windows: which one a mouse step reaches, in its client pixels,
// with the keys and buttons held; the screen image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CustomWindow.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {

// Records every event as "kind x,y keys".
class Probe : public CustomWindow {
public:
  std::vector<std::string> seen;
  bool captureOnDown = false;
  void Log(const char* what, Point p, int keys) {
    seen.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                   std::to_string(keys));
  }
  void OnLButtonDown(Point p, int k) override {
    Log("down", p, k);
    if (captureOnDown) SetCapture();
  }
  void OnLButtonUp(Point p, int k) override {
    Log("up", p, k);
    ReleaseCapture();
  }
  void OnLButtonDblClk(Point p, int k) override { Log("dbl", p, k); }
  void OnRButtonDown(Point p, int k) override { Log("rdown", p, k); }
  void OnRButtonUp(Point p, int k) override { Log("rup", p, k); }
  void OnMouseMove(Point p, int k) override { Log("move", p, k); }
  void OnPaint(PaintList& dc) override { dc.Gradient({0, 0, 10, 5}, 0x0000FF, 0xFF0000); }
};

class DialogMouse : public Dialog {
public:
  int downs = 0;
  void OnLButtonDown(Point) override { ++downs; }
};

using K = UiStep::Kind;

TEST(CustomWindow, MouseStepsReachTheChildUnderThePointerOrTheCapture) {
  DialogMouse d;
  d.SetWindowRect({100, 100, 500, 400});
  Probe child;
  child.SetBounds({10, 20, 110, 70});
  child.captureOnDown = true;
  child.Attach(&d);
  const Point origin = d.ClientToScreen({10, 20});
  auto at = [&](int x, int y) { return Point{origin.x + x, origin.y + y}; };

  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseMove, at(5, 6))));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseDown, at(5, 6), kMkShift)));
  // Captured: a move far outside still reaches the child, the button held.
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseMove, at(300, -40))));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseUp, at(300, -40))));
  EXPECT_EQ(child.seen,
            (std::vector<std::string>{"move 5,6 0", "down 5,6 5", "move 300,-40 1", "up 300,-40 0"}));
  EXPECT_EQ(d.downs, 0);

  // Not captured: outside the child the dialog takes the press.
  child.seen.clear();
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseDown, at(150, 100))));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseUp, at(150, 100))));
  EXPECT_EQ(d.downs, 1);
  EXPECT_TRUE(child.seen.empty());

  // Right button and double click; a disabled or hidden child takes nothing.
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseRightDown, at(1, 2), kMkControl)));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseRightUp, at(1, 2))));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseDoubleClick, at(3, 4))));
  EXPECT_TRUE(d.Apply(UiStep::Mouse(K::kMouseUp, at(3, 4))));
  EXPECT_EQ(child.seen, (std::vector<std::string>{"rdown 1,2 10", "rup 1,2 0", "dbl 3,4 1", "up 3,4 0"}));
  child.seen.clear();
  child.Enable(false);
  EXPECT_FALSE(d.Apply(UiStep::Mouse(K::kMouseRightDown, at(1, 2))));
  EXPECT_EQ(MouseButtonsHeld(), kMkRButton);
  EXPECT_FALSE(d.Apply(UiStep::Mouse(K::kMouseRightUp, at(1, 2))));
  child.Enable(true);
  child.Show(false);
  d.Apply(UiStep::Mouse(K::kMouseDown, at(1, 2)));
  d.Apply(UiStep::Mouse(K::kMouseUp, at(1, 2)));
  EXPECT_TRUE(child.seen.empty());
  EXPECT_EQ(d.downs, 2);
  child.Show(true);

  // A shown pop-up lies over everything; gone once detached.
  Probe popup;
  popup.SetBounds({0, 0, 1280, 1024});
  popup.AttachPopup();
  d.Apply(UiStep::Mouse(K::kMouseMove, at(5, 6)));
  EXPECT_EQ(popup.seen, (std::vector<std::string>{"move " + std::to_string(at(5, 6).x) + "," +
                                                  std::to_string(at(5, 6).y) + " 0"}));
  EXPECT_TRUE(child.seen.empty());
  popup.Detach();
  d.Apply(UiStep::Mouse(K::kMouseMove, at(5, 6)));
  EXPECT_EQ(child.seen.size(), 1u);

  // A custom control the dialog owns takes the mouse in its bounds.
  Probe& owned = d.Add(std::make_unique<Probe>());
  owned.SetBounds({200, 150, 260, 190});
  d.Apply(UiStep::Mouse(K::kMouseMove, d.ClientToScreen({210, 155})));
  EXPECT_EQ(owned.seen, (std::vector<std::string>{"move 10,5 0"}));

  child.Paint();
  const auto grads = child.Painted().OfKind(PaintOp::Kind::kGradient);
  ASSERT_EQ(grads.size(), 1u);
  EXPECT_EQ(grads[0]->brush, 0x0000FF);
  EXPECT_EQ(grads[0]->brushEnd, 0xFF0000);
}

TEST(CustomWindow, ScreenImageIsCopiedAndKeptInBounds) {
  ResetScreenImage();
  PixelImage black = CaptureScreen();
  EXPECT_EQ(black.width, 1280);
  EXPECT_EQ(black.At(5, 5), 0u);
  PixelImage img(4, 3, 7);
  img.Set(3, 2, 9);
  img.Set(4, 0, 1);  // outside: ignored
  SetScreenImage(img);
  img.Set(3, 2, 1);  // the screen keeps its own copy
  PixelImage s = CaptureScreen();
  EXPECT_EQ(s.At(3, 2), 9u);
  EXPECT_EQ(s.At(-1, 0), 0u);
  EXPECT_EQ(s.At(4, 0), 0u);
  // An image whose buffer does not match its size is made to match.
  PixelImage odd;
  odd.width = 5;
  odd.height = 5;
  SetScreenImage(odd);
  EXPECT_EQ(CaptureScreen().At(4, 4), 0u);
  ResetScreenImage();
}

}  // namespace
