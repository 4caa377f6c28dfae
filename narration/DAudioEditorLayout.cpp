// The editor's wave control and scroll bar as child windows: placed where
// the layout put them, the control's right click asking for the context
// menu, the bar's notifications scrolling the view.
#include "narration/CMMWaveEditXCtrl.h"
#include "narration/DAudioEditorDialog.h"

void DAudioEditorDialog::HostWaveWindows() {
  if (wave_) {
    // The control is made anew with each sound (SetUpEditing).
    if (wave_->ParentWindow() != this) {
      wave_->Attach(this);
      wave_->onContextMenu = [this](int x, int y) { RequestContextMenu(x, y); };
    }
    wave_->Place(waveRect_);
  }
  if (scrollBar_.ParentWindow() != this) {
    scrollBar_.Attach(this);
    scrollBar_.onScroll = [this](int code, int) { OnHScroll(code); };
  }
  scrollBar_.SetBounds(scrollRect_);
  scrollBar_.Invalidate();
}
