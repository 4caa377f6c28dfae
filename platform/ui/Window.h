#pragma once
// Windows and dialogs of the headless toolkit. A dialog owns its controls,
// routes their notifications through a map of handlers by control id and
// code, keeps timers on the toolkit clock and runs modal loops whose input
// comes from the current UiDriver.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct UiStep;

class Window {
public:
  explicit Window(std::u16string className = u"Window");
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::u16string& ClassName() const { return className_; }
  const std::u16string& Text() const { return text_; }
  virtual void SetText(std::u16string text) { text_ = std::move(text); }

  uint32_t Style() const { return style_; }
  void SetStyle(uint32_t s) { style_ = s; }
  uint32_t ExStyle() const { return exStyle_; }
  void SetExStyle(uint32_t s) { exStyle_ = s; }
  bool IsVisible() const { return (style_ & kWsVisible) != 0; }
  void Show(bool on);
  bool IsMinimized() const { return (style_ & kWsMinimize) != 0; }
  bool IsMaximized() const { return (style_ & kWsMaximize) != 0; }

  Window* Parent() const { return parent_; }
  void SetParent(Window* p) { parent_ = p; }

  // Window rectangle in screen coordinates; the client area lies inside the
  // frame and below the caption.
  Rect WindowRect() const { return rect_; }
  void SetWindowRect(Rect r);
  Rect ClientRect() const;  // origin (0,0)
  Point ScreenToClient(Point p) const;
  Point ClientToScreen(Point p) const;
  void CenterOver(const Rect& area);

  // System menu's Close command (greyed or not).
  bool IsCloseEnabled() const { return closeEnabled_; }
  void EnableClose(bool on) { closeEnabled_ = on; }
  bool topmost = false;
  bool foreground = false;
  int smallIcon = 0;  // caption icon (resource id), 0 for none

  // Timers on the toolkit clock; OnTimer runs in the modal loop.
  void SetTimer(int id, int periodMs);
  bool KillTimer(int id);
  bool HasTimer(int id) const;
  virtual void OnTimer(int id) {}

  // Mouse capture: while captured, mouse input reaches this window's
  // client handlers wherever the pointer is.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // The window lost the capture (released it, or another window took it).
  virtual void OnCaptureChanged() {}

  // Frame drawing requests (counted: a headless frame has nothing to show).
  void RedrawFrame() { ++frameRedraws_; }
  int FrameRedraws() const { return frameRedraws_; }

  // Posting: any thread may post work that the owning modal loop runs.
  void Post(std::function<void()> work);
  bool RunPosted();  // runs what was posted; true when anything ran

  // Non-client and mouse input (points in screen or client coordinates).
  virtual int OnNcHitTest(Point screen);
  virtual void OnNcMouseMove(int hit, Point screen) {}
  virtual void OnNcLButtonDown(int hit, Point screen) {}
  virtual void OnNcLButtonDblClk(int hit, Point screen) {}
  virtual void OnMouseMove(Point client) {}
  virtual void OnLButtonDown(Point client) {}
  virtual void OnLButtonUp(Point client) {}
  virtual bool OnNcPaint() { return false; }
  virtual bool OnNcActivate(bool active) { return false; }
  virtual void OnSize(int width, int height) {}
  // The size limits of sizing by the user; a window whose limits are equal
  // cannot be resized.
  virtual void OnGetMinMaxInfo(Size& minimum, Size& maximum) const {}
  // Sizing by the user (a frame drag, a size grip): the window takes the
  // size within its limits, its top-left corner staying; false when the
  // size stays as it was.
  bool SizeByUser(int width, int height);
  // Close, and minimise, maximise (the window fills the screen) and restore
  // (the place and size it had before); each change of state is told to
  // OnSize, as a change of size is.
  virtual void OnSysCommand(int command);
  virtual void OnClose() {}

private:
  void SizeChanged();
  std::u16string className_;
  std::u16string text_;
  uint32_t style_ = 0;
  uint32_t exStyle_ = 0;
  Window* parent_ = nullptr;
  Rect rect_;
  Rect restoreRect_;  // the normal place of a minimised or maximised window
  bool closeEnabled_ = true;
  int frameRedraws_ = 0;
  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
};

class Dialog : public Window {
public:
  // name: how drivers and reports know the dialog (its template name).
  explicit Dialog(std::u16string name = u"", Window* parent = nullptr);
  ~Dialog() override;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string n) { name_ = std::move(n); }

  // Controls.
  template <class T>
  T& Add(std::unique_ptr<T> control) {
    T& ref = *control;
    AddControl(std::move(control));
    return ref;
  }
  Control& AddControl(std::unique_ptr<Control> control);
  Button& AddButton(int id, std::u16string text, bool isDefault = false);
  Button& AddCheckBox(int id, std::u16string text);
  Button& AddRadio(int id, std::u16string text, int group);
  Edit& AddEdit(int id, std::u16string text = u"");
  StaticControl& AddStatic(int id, std::u16string text);
  ListControl& AddListBox(int id);
  ListControl& AddComboBox(int id, bool editable = false);
  TreeControl& AddTree(int id);
  GridControl& AddGrid(int id);
  RangeControl& AddSlider(int id, int lo, int hi);
  RangeControl& AddProgress(int id, int lo, int hi);
  TabControl& AddTab(int id);
  ColorPicker& AddColorPicker(int id);
  bool RemoveControl(int id);

  Control* Find(int id) const;  // own controls only
  // Own controls first, then those of visible child dialogs (tab pages).
  Control* FindDeep(int id) const;
  template <class T>
  T* Get(int id) const {
    return dynamic_cast<T*>(Find(id));
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  // Convenience accessors by id (no effect when the id is missing).
  std::u16string GetItemText(int id) const;
  void SetItemText(int id, std::u16string text);
  int IsChecked(int id) const;
  void CheckItem(int id, int state);
  void EnableItem(int id, bool on);
  void ShowItem(int id, bool on);

  // The control with the keyboard focus (0: none).
  int FocusId() const { return focusId_; }
  bool SetFocus(int id);

  // Child dialogs shown inside this one (tab pages); not owned.
  void AddChild(Dialog* page);
  void RemoveChild(Dialog* page);
  const std::vector<Dialog*>& Children() const { return children_; }

  // Command routing. A handler registered for (id, code) runs first; then
  // the default: Clicked on IDOK runs OnOK, on IDCANCEL OnCancel.
  using Handler = std::function<void(const Notification&)>;
  void On(int id, Code code, Handler handler);
  virtual bool OnCommand(const Notification& n);
  bool SendCommand(int id, Code code = Code::kClicked, int item = -1, int subItem = -1);
  // The routing of a command by id and code with its extra data: the code
  // kCodeControlEvent carries an event of a contained control, which goes
  // to the handlers registered for it with OnEvent; any other code is a
  // notification for OnCommand. True when something handled it.
  virtual bool OnCmdMsg(int id, int code, ControlEvent* event);
  using EventHandler = std::function<void(const ControlEvent&)>;
  void OnEvent(int id, int eventId, EventHandler handler);
  // The event notice of a contained control: its event enters this
  // dialog's routing.
  bool NotifyControlEvent(int id, int eventId, std::vector<std::u16string> args);

  virtual bool OnInitDialog() { return true; }
  // A key pressed while the dialog runs, before any control sees it; true
  // when taken. Return and Escape not taken act as the default button and
  // IDCANCEL.
  virtual bool PreTranslateKey(int vk, int modifiers) { return false; }
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  void OnClose() override;  // sends IDCANCEL
  virtual void OnDestroy() {}

  // The default push button (or nullptr).
  Button* DefaultButton() const;
  // What a run without an answer of its own does with this dialog: press the
  // default button, or Escape when there is none. A dialog that runs by
  // itself (progress) answers with a wait step.
  virtual UiStep DefaultStep() const;
  // Human-readable name of an answer (a button's caption) for reports.
  std::u16string DescribeCommand(int id) const;
  // How reports name the dialog: its name and caption.
  virtual std::u16string Describe() const;
  bool AnyTimerSet() const;

  // Modal run: OnInitDialog, then the loop until EndDialog. Returns the result.
  intptr_t DoModal();
  // Modeless: creates (OnInitDialog) without a loop; Destroy ends it.
  bool Create();
  void Destroy();
  bool IsCreated() const { return created_; }
  void EndDialog(intptr_t result);
  bool IsEnded() const { return ended_; }
  intptr_t Result() const { return result_; }

  // Carries out one user action; false when it could not be done (missing
  // or disabled control, greyed Close, ...). Used by the modal loop.
  bool Apply(const UiStep& step);

  // Pointer input over the client area goes on to the control under the
  // pointer in its own coordinates; the control that took a press gets the
  // moves and the release until the button goes up.
  void OnMouseMove(Point client) override;
  void OnLButtonDown(Point client) override;
  void OnLButtonUp(Point client) override;
  // The visible, enabled control (not a static) whose bounds hold the point.
  Control* ControlAt(Point client) const;

private:
  std::u16string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Dialog*> children_;
  std::multimap<std::pair<int, int>, Handler> handlers_;
  std::multimap<std::pair<int, int>, EventHandler> eventHandlers_;
  int hoverId_ = 0;  // the control the pointer was last over
  int focusId_ = 0;
  bool created_ = false;
  bool ended_ = false;
  intptr_t result_ = 0;
  int pressedId_ = 0;
};

// Screen position of a control's centre (for mouse steps).
Point ControlCenter(const Dialog& d, int id);

// Modal windows, innermost last.
const std::vector<Window*>& ModalStack();
Window* ActiveWindow();  // innermost modal window, else the main window
Window* CaptureWindow();

}  // namespace platform::ui
