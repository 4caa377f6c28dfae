/*
 * Implements the headless windows and dialogs: geometry, capture, posted work, command routing and
 * the modal loop. DoModal pushes the dialog on a process-wide stack, creates it, then alternates
 * between running posted work and applying one driver step until EndDialog has been called. Apply
 * turns a step into a call on a control, a mouse or key event or a command; commands reach
 * OnCommand, where registered handlers come before the built-in OK and Cancel. The modal stack and
 * the capture are plain pointers shared by the windows, so the Window destructor removes itself
 * from both.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Clock.h"
#include "platform/ui/CustomWindow.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/UiDriver.h"

namespace platform::ui {

namespace {
// Running modal windows in the order they were opened, the innermost last. The pointers are not
// owned.
std::vector<Window*> g_modal;
Window* g_capture = nullptr;
}  // namespace

const std::vector<Window*>& ModalStack() { return g_modal; }

Window* ActiveWindow() { return g_modal.empty() ? MainWindow() : g_modal.back(); }

Window* CaptureWindow() { return g_capture; }

// --- Window ---

Window::Window(std::u16string className) : className_(std::move(className)) {}

Window::~Window() {
  // Timers, capture, modal stack and main window all refer to windows by address, so each has to
  // let go of this one before its memory is freed.
  KillWindowTimers(this);
  if (g_capture == this) g_capture = nullptr;
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), this), g_modal.end());
  if (MainWindow() == this) SetMainWindow(nullptr);
}

void Window::Show(bool on) {
  if (on)
    style_ |= kWsVisible;
  else
    style_ &= ~kWsVisible;
}

void Window::SetWindowRect(Rect r) {
  // A plain move does not call OnSize; a change of size does, with the client size and not the
  // window size.
  bool resized = r.Width() != rect_.Width() || r.Height() != rect_.Height();
  rect_ = r;
  if (resized) {
    Rect c = ClientRect();
    OnSize(c.Width(), c.Height());
  }
}

bool Window::SizeByUser(int width, int height) {
  // These are the limits if OnGetMinMaxInfo changes nothing: from 0 to 1048576 each way.
  Size lo{0, 0}, hi{1 << 20, 1 << 20};
  OnGetMinMaxInfo(lo, hi);
  // std::clamp needs an upper limit not below the lower one, hence the inner max: with a minimum
  // of 200 and a maximum of 100 the width becomes 200.
  width = std::clamp(width, lo.width, std::max(lo.width, hi.width));
  height = std::clamp(height, lo.height, std::max(lo.height, hi.height));
  // Compared after clamping, so dragging past a limit already reached returns false, and the
  // resize step counts as not carried out.
  if (width == rect_.Width() && height == rect_.Height()) return false;
  SetWindowRect({rect_.left, rect_.top, rect_.left + width, rect_.top + height});
  return true;
}

namespace {
Point ClientOrigin(const Window& w) {
  const Metrics& m = GetMetrics();
  Rect r = w.WindowRect();
  // kWsCaption is two bits and both must be set for a caption. With a window top of 100, a frame
  // of 4 and a caption of 20, the client area starts at 124; without the caption, at 104.
  int top = r.top + m.frameHeight + ((w.Style() & kWsCaption) == kWsCaption ? m.captionHeight : 0);
  return {r.left + m.frameWidth, top};
}
}  // namespace

Rect Window::ClientRect() const {
  const Metrics& m = GetMetrics();
  Point o = ClientOrigin(*this);
  // The origin already allows for the left and top frame, so only the right and bottom frame come
  // off here. A window smaller than its frame gets an empty client area, not a negative one.
  int w = std::max(0, rect_.right - m.frameWidth - o.x);
  int h = std::max(0, rect_.bottom - m.frameHeight - o.y);
  return {0, 0, w, h};
}

Point Window::ScreenToClient(Point p) const {
  Point o = ClientOrigin(*this);
  return {p.x - o.x, p.y - o.y};
}

Point Window::ClientToScreen(Point p) const {
  Point o = ClientOrigin(*this);
  return {p.x + o.x, p.y + o.y};
}

void Window::CenterOver(const Rect& area) {
  int w = rect_.Width(), h = rect_.Height();
  // An 800 wide area with left 0 puts a 300 wide window at x = 250. A window larger than the area
  // sticks out on both sides. The size stays the same, so OnSize need not be called.
  int x = area.left + (area.Width() - w) / 2;
  int y = area.top + (area.Height() - h) / 2;
  rect_ = {x, y, x + w, y + h};
}

void Window::SetTimer(int id, int periodMs) { SetWindowTimer(this, id, periodMs); }
bool Window::KillTimer(int id) { return KillWindowTimer(this, id); }
bool Window::HasTimer(int id) const { return HasWindowTimer(this, id); }

void Window::SetCapture() {
  Window* previous = g_capture;
  // The new holder is stored before the old one is told, so OnCaptureChanged already sees the
  // final state. Taking the capture again while holding it notifies nobody.
  g_capture = this;
  if (previous && previous != this) previous->OnCaptureChanged();
}
void Window::ReleaseCapture() {
  // Does nothing when another window holds the capture, so Destroy can call it without checking.
  if (g_capture != this) return;
  g_capture = nullptr;
  OnCaptureChanged();
}
bool Window::HasCapture() const { return g_capture == this; }

void Window::Post(std::function<void()> work) {
  // The lock lets other threads post work while the dialog's thread is in RunPosted.
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(work));
}

bool Window::RunPosted() {
  bool any = false;
  while (true) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      // The batch is taken out under the lock but run without it: work may call Post itself, which
      // would deadlock on the mutex if it were still held. Work posted that way is run by the next
      // round of this same call.
      batch.swap(posted_);
    }
    if (batch.empty()) return any;
    any = true;
    for (auto& f : batch) f();
  }
}

int Window::OnNcHitTest(Point screen) {
  // The tests go from the outside in: outside the window, then client area, then caption, and what
  // is left is border. The client test needs client coordinates, while the caption rectangle is in
  // screen coordinates.
  if (!rect_.Contains(screen)) return kHtNowhere;
  Rect client = ClientRect();
  if (client.Contains(ScreenToClient(screen))) return kHtClient;
  const Metrics& m = GetMetrics();
  if ((style_ & kWsCaption) == kWsCaption) {
    Rect cap{rect_.left + m.frameWidth, rect_.top + m.frameHeight, rect_.right - m.frameWidth,
             rect_.top + m.frameHeight + m.captionHeight};
    if (cap.Contains(screen)) return kHtCaption;
  }
  return kHtBorder;
}

void Window::OnSysCommand(int command) {
  switch (command) {
    case kScClose:
      if (closeEnabled_) OnClose();
      break;
    case kScMinimize:
      if (IsMinimized()) break;
      // restoreRect_ is stored only when coming from the normal state. Going from maximised to
      // minimised keeps the rectangle from before, so a restore does not bring back the full
      // screen size.
      if (!IsMaximized()) restoreRect_ = rect_;
      style_ = (style_ | kWsMinimize) & ~kWsMaximize;
      SizeChanged();
      break;
    case kScMaximize:
      if (IsMaximized()) break;
      if (!IsMinimized()) restoreRect_ = rect_;
      // A maximised window fills the screen.
      style_ = (style_ | kWsMaximize) & ~kWsMinimize;
      rect_ = {0, 0, GetMetrics().screenWidth, GetMetrics().screenHeight};
      SizeChanged();
      break;
    case kScRestore:
      if (!IsMinimized() && !IsMaximized()) break;
      // Clears both states at once, so a window that was maximised and then minimised goes
      // straight back to its normal rectangle.
      style_ &= ~(kWsMinimize | kWsMaximize);
      rect_ = restoreRect_;
      SizeChanged();
      break;
    default:
      break;
  }
}

// Unlike SetWindowRect, calls OnSize even when the rectangle is unchanged, as when minimising,
// which alters only the style.
void Window::SizeChanged() {
  Rect c = ClientRect();
  OnSize(c.Width(), c.Height());
}

// --- Dialog ---

Dialog::Dialog(std::u16string name, Window* parent) : Window(u"#32770"), name_(std::move(name)) {
  SetParent(parent);
  SetStyle(kWsPopup | kWsCaption | kWsSysMenu);
}

Dialog::~Dialog() = default;

Control& Dialog::AddControl(std::unique_ptr<Control> control) {
  control->SetOwner(this);
  // The vector owns the control through a pointer, so the returned reference stays valid when more
  // controls are added and ends with RemoveControl or the dialog. The order of adding counts:
  // Find, DefaultButton and ControlAt take the first match.
  controls_.push_back(std::move(control));
  return *controls_.back();
}

Button& Dialog::AddButton(int id, std::u16string text, bool isDefault) {
  auto& b = Add(std::make_unique<Button>(ControlKind::kPushButton, id, std::move(text)));
  b.SetDefault(isDefault);
  return b;
}

Button& Dialog::AddCheckBox(int id, std::u16string text) {
  return Add(std::make_unique<Button>(ControlKind::kCheckBox, id, std::move(text)));
}

Button& Dialog::AddRadio(int id, std::u16string text, int group) {
  auto& b = Add(std::make_unique<Button>(ControlKind::kRadioButton, id, std::move(text)));
  b.group = group;
  return b;
}

Edit& Dialog::AddEdit(int id, std::u16string text) {
  return Add(std::make_unique<Edit>(id, std::move(text)));
}

StaticControl& Dialog::AddStatic(int id, std::u16string text) {
  return Add(std::make_unique<StaticControl>(id, std::move(text)));
}

ListControl& Dialog::AddListBox(int id) {
  return Add(std::make_unique<ListControl>(ControlKind::kListBox, id));
}

ListControl& Dialog::AddComboBox(int id, bool editable) {
  auto& c = Add(std::make_unique<ListControl>(ControlKind::kComboBox, id));
  c.editable = editable;
  return c;
}

TreeControl& Dialog::AddTree(int id) { return Add(std::make_unique<TreeControl>(id)); }
GridControl& Dialog::AddGrid(int id) { return Add(std::make_unique<GridControl>(id)); }

RangeControl& Dialog::AddSlider(int id, int lo, int hi) {
  auto& r = Add(std::make_unique<RangeControl>(ControlKind::kSlider, id));
  r.SetRange(lo, hi);
  return r;
}

RangeControl& Dialog::AddProgress(int id, int lo, int hi) {
  auto& r = Add(std::make_unique<RangeControl>(ControlKind::kProgress, id));
  r.SetRange(lo, hi);
  return r;
}

TabControl& Dialog::AddTab(int id) { return Add(std::make_unique<TabControl>(id)); }
ColorPicker& Dialog::AddColorPicker(int id) { return Add(std::make_unique<ColorPicker>(id)); }

bool Dialog::RemoveControl(int id) {
  // Removes only the first control with the id and destroys it. Focus, hover and press are
  // remembered as ids, so a later Find returns null instead of a dangling pointer.
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](auto& c) { return c->Id() == id; });
  if (it == controls_.end()) return false;
  controls_.erase(it);
  return true;
}

Control* Dialog::Find(int id) const {
  for (const auto& c : controls_)
    if (c->Id() == id) return c.get();
  return nullptr;
}

// Own controls come first, then those of visible child pages, depth first. A control on a hidden
// page is not found, so a step cannot reach it.
Control* Dialog::FindDeep(int id) const {
  if (Control* c = Find(id)) return c;
  for (Dialog* page : children_)
    if (page->IsVisible())
      if (Control* c = page->FindDeep(id)) return c;
  return nullptr;
}

std::u16string Dialog::GetItemText(int id) const {
  Control* c = Find(id);
  return c ? c->Text() : std::u16string();
}

void Dialog::SetItemText(int id, std::u16string text) {
  if (Control* c = Find(id)) c->SetText(std::move(text));
}

int Dialog::IsChecked(int id) const {
  auto* b = Get<Button>(id);
  return b ? b->Check() : 0;
}

void Dialog::CheckItem(int id, int state) {
  if (auto* b = Get<Button>(id)) b->SetCheck(state);
}

void Dialog::EnableItem(int id, bool on) {
  if (Control* c = Find(id)) c->Enable(on);
}

void Dialog::ShowItem(int id, bool on) {
  if (Control* c = Find(id)) c->Show(on);
}

bool Dialog::SetFocus(int id) {
  Control* c = FindDeep(id);
  // Id 0 clears the focus without needing a control. A missing or hidden control leaves the focus
  // where it was.
  if (id != 0 && (!c || !c->IsVisible())) return false;
  focusId_ = id;
  return true;
}

void Dialog::AddChild(Dialog* page) {
  // Adding a page twice keeps one entry, so FindDeep does not search it twice. The page is not
  // owned.
  if (std::find(children_.begin(), children_.end(), page) == children_.end()) children_.push_back(page);
  page->SetParent(this);
}

void Dialog::RemoveChild(Dialog* page) {
  children_.erase(std::remove(children_.begin(), children_.end(), page), children_.end());
}

void Dialog::On(int id, Code code, Handler handler) {
  handlers_.emplace(std::make_pair(id, static_cast<int>(code)), std::move(handler));
}

bool Dialog::OnCommand(const Notification& n) {
  auto range = handlers_.equal_range({n.id, static_cast<int>(n.code)});
  if (range.first != range.second) {
    // The handlers are copied before any is called, because a handler may register others through
    // On and change the container being walked.
    std::vector<Handler> hs;
    for (auto it = range.first; it != range.second; ++it) hs.push_back(it->second);
    for (auto& h : hs) h(n);
    // A handler for kIdOk or kIdCancel replaces the built-in action below: OnOK or OnCancel then
    // runs only if the handler calls it.
    return true;
  }
  if (n.code == Code::kClicked && n.id == kIdOk) {
    OnOK();
    return true;
  }
  if (n.code == Code::kClicked && n.id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::SendCommand(int id, Code code, int item, int subItem) {
  return OnCommand(Notification{id, code, item, subItem});
}

bool Dialog::OnCmdMsg(int id, int code, ControlEvent* event) {
  // Ordinary codes take the command route; only kCodeControlEvent uses the separate event table,
  // keyed by control id and event id, and it needs the event data.
  if (code != kCodeControlEvent) return OnCommand(Notification{id, static_cast<Code>(code)});
  if (!event) return false;
  auto range = eventHandlers_.equal_range({id, event->eventId});
  if (range.first == range.second) return false;
  std::vector<EventHandler> hs;
  for (auto it = range.first; it != range.second; ++it) hs.push_back(it->second);
  for (auto& h : hs) h(*event);
  return true;
}

void Dialog::OnEvent(int id, int eventId, EventHandler handler) {
  eventHandlers_.emplace(std::make_pair(id, eventId), std::move(handler));
}

bool Dialog::NotifyControlEvent(int id, int eventId, std::vector<std::u16string> args) {
  ControlEvent event{id, eventId, std::move(args)};
  return OnCmdMsg(id, kCodeControlEvent, &event);
}

// Closing is sent as the Cancel command, so a handler registered for kIdCancel sees both.
void Dialog::OnClose() { SendCommand(kIdCancel); }

Button* Dialog::DefaultButton() const {
  for (const auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    // Check boxes and radio buttons are Buttons as well, so the kind is checked. A disabled
    // default button is still returned; DefaultStep relies on that.
    if (b && b->IsDefault() && b->Kind() == ControlKind::kPushButton) return b;
  }
  return nullptr;
}

UiStep Dialog::DefaultStep() const {
  if (Button* b = DefaultButton()) {
    // A disabled default button while a timer runs is taken as a sign of work in progress that may
    // enable it later. The timer need not belong to this dialog.
    if (!b->IsEnabled() && AnyTimerSet()) return UiStep::Wait();
    return UiStep::Click(b->Id());
  }
  return UiStep::Escape();
}

bool Dialog::AnyTimerSet() const { return MsUntilNextTimer() >= 0; }

std::u16string Dialog::Describe() const {
  std::u16string who = name_.empty() ? Text() : name_;
  // A dialog named "Options" with the caption "Settings" gives Options "Settings". The caption is
  // left out when it is empty or the same as the name.
  if (!name_.empty() && !Text().empty() && Text() != name_) who += u" \"" + Text() + u"\"";
  return who;
}

std::u16string Dialog::DescribeCommand(int id) const {
  Control* c = FindDeep(id);
  std::u16string num = FromUtf8(std::to_string(id));
  // The text of a secret edit must not end up in a report, so only its number is given.
  if (auto* e = dynamic_cast<Edit*>(c); e && e->secret) return num;
  if (c && !c->Text().empty()) return u"\"" + StripPrefix(c->Text()) + u"\" (" + num + u")";
  if (id == kIdCancel) return u"Cancel (" + num + u")";
  if (id == kIdOk) return u"OK (" + num + u")";
  return num;
}

bool Dialog::Create() {
  created_ = true;
  // The result of an earlier run is cleared before OnInitDialog, so a dialog can be run again, and
  // an EndDialog called during initialisation is kept and stops the loop before its first step.
  ended_ = false;
  result_ = 0;
  Show(true);
  // Only a dialog without a size of its own gets 300 × 200, centred over its parent or else the
  // screen.
  if (WindowRect().IsEmpty()) {
    SetWindowRect({0, 0, 300, 200});
    const Metrics& m = GetMetrics();
    CenterOver(Parent() ? Parent()->WindowRect() : Rect{0, 0, m.screenWidth, m.screenHeight});
  }
  // OnInitDialog is called for its effect; its result is ignored and Create returns true either
  // way.
  return OnInitDialog() || true;
}

void Dialog::Destroy() {
  if (!created_) return;
  // Runs while timers and capture are still there; timers that OnDestroy itself starts are removed
  // right after. The created_ test above makes a second call do nothing.
  OnDestroy();
  KillWindowTimers(this);
  ReleaseCapture();
  Show(false);
  created_ = false;
}

void Dialog::EndDialog(intptr_t result) {
  // Only records the result; the running step finishes first and DoModal leaves its loop
  // afterwards. With several calls the last result counts.
  result_ = result;
  ended_ = true;
}

intptr_t Dialog::DoModal() {
  g_modal.push_back(this);
  CurrentDriver().DialogOpened(*this);
  Create();
  while (!ended_) {
    // Posted work runs before the driver is asked, so the step is chosen on the current state.
    // That work may end the dialog, hence the second test of ended_.
    RunPosted();
    if (ended_) break;
    UiStep step = CurrentDriver().NextStep(*this);
    bool applied = Apply(step);
    // The driver is looked up anew for each call, so one installed by a handler takes over at
    // once.
    CurrentDriver().StepDone(*this, step, applied);
  }
  // Runs work posted during the last step, while the dialog still exists.
  RunPosted();
  Destroy();
  // Comes after Destroy, so the dialog is still the active window during OnDestroy. Nested dialogs
  // are further back on the stack and have removed themselves by now.
  g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), this), g_modal.end());
  CurrentDriver().DialogClosed(*this, result_);
  return result_;
}

namespace {
bool WaitStep(Dialog& d, int64_t pacedMs) {
  bool ran = d.RunPosted();
  if (FireDueTimers() > 0) ran = true;
  // If work or a timer ran, the wait returns without sleeping, as the dialog may have changed and
  // the driver should look again.
  if (ran) return true;
  if (IsManualClock()) {
    // Without a pace nothing could ever happen on a clock that stands still, so the step is
    // reported as not applied instead of sleeping.
    if (pacedMs <= 0) return false;
    // Work of other threads goes on in real time; the clock follows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(pacedMs));
    AdvanceClock(pacedMs);
    return true;
  }
  int64_t next = MsUntilNextTimer();
  // Sleeps at most 10 ms, so work posted by other threads is soon noticed: a timer due in 3 ms
  // gives 3, one due in 250 gives 10, and no timer also gives 10.
  int64_t ms = next < 0 ? 10 : std::min<int64_t>(next, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return true;
}

bool MouseStep(Dialog& d, UiStep::Kind kind, Point p, int keys = 0) {
  // A custom window gets the event first, but not during a capture, when the capturing window must
  // see it all. The modifier keys are used only on this route.
  if (!CaptureWindow() && RouteMouseToCustomWindow(d, kind, p, keys)) return true;
  // For the dialog itself a double click is just another press, and right button events are not
  // carried out.
  if (kind == UiStep::Kind::kMouseDoubleClick) kind = UiStep::Kind::kMouseDown;
  if (kind == UiStep::Kind::kMouseRightDown || kind == UiStep::Kind::kMouseRightUp) return false;
  Window* target = CaptureWindow() ? CaptureWindow() : &d;
  // The capturing window gets each point as a client point, even outside its area, so a drag can
  // go on beyond the edge with coordinates that may be negative.
  int hit = CaptureWindow() ? kHtClient : target->OnNcHitTest(p);
  if (hit == kHtNowhere) return false;
  bool client = hit == kHtClient;
  Point cp = target->ScreenToClient(p);
  switch (kind) {
    case UiStep::Kind::kMouseMove:
      if (client)
        target->OnMouseMove(cp);
      else
        target->OnNcMouseMove(hit, p);
      return true;
    case UiStep::Kind::kMouseDown:
      if (client)
        target->OnLButtonDown(cp);
      else
        target->OnNcLButtonDown(hit, p);
      return true;
    default:
      // Only a button release gets here. Over the frame it does nothing but still counts as
      // carried out.
      if (client) target->OnLButtonUp(cp);
      return true;
  }
}

bool TreeSelect(TreeControl& t, const UiStep& s) {
  // SelectPath steps carry the path in text; with an empty text the value itself is the item
  // handle.
  int h = s.text.empty() ? static_cast<int>(s.value) : t.FindPath(s.text);
  return t.UserSelect(h);
}
}  // namespace

bool Dialog::Apply(const UiStep& s) {
  using K = UiStep::Kind;
  // Mouse steps carry modifier keys in id, so c means nothing for them and their case does not use
  // it.
  Control* c = FindDeep(s.id);
  switch (s.kind) {
    case K::kClick:
      if (auto* b = dynamic_cast<Button*>(c)) {
        // The focus moves before the click, so a handler run by Click already sees the button
        // focused.
        if (b->IsEnabled()) SetFocus(b->Id());
        return b->Click();
      }
      if (c && c->IsEnabled() && c->IsVisible()) return c->OnUserClick();
      return false;
    case K::kType:
      if (auto* e = dynamic_cast<Edit*>(c)) return e->Type(s.text);
      if (auto* l = dynamic_cast<ListControl*>(c)) return l->UserType(s.text);
      return false;
    case K::kSelect:
      if (auto* l = dynamic_cast<ListControl*>(c)) return l->UserSelect(static_cast<int>(s.value));
      if (auto* t = dynamic_cast<TabControl*>(c)) return t->UserSelect(static_cast<int>(s.value));
      if (auto* t = dynamic_cast<TreeControl*>(c)) return TreeSelect(*t, s);
      return false;
    case K::kToggle:
      if (auto* l = dynamic_cast<ListControl*>(c)) return l->UserToggle(static_cast<int>(s.value));
      return false;
    case K::kDoubleClick:
      if (auto* l = dynamic_cast<ListControl*>(c)) return l->UserDoubleClick(static_cast<int>(s.value));
      return false;
    case K::kCheckItem:
      if (auto* t = dynamic_cast<TreeControl*>(c))
        return t->UserCheck(t->FindPath(s.text), static_cast<int>(s.value));
      return false;
    case K::kSetCell:
      if (auto* g = dynamic_cast<GridControl*>(c))
        return g->UserSetCell(static_cast<int>(s.value), s.value2, s.text);
      return false;
    case K::kSetPos:
      if (auto* r = dynamic_cast<RangeControl*>(c)) return r->UserSetPos(static_cast<int>(s.value));
      return false;
    case K::kPickColor:
      if (auto* p = dynamic_cast<ColorPicker*>(c)) return p->UserPick(static_cast<uint32_t>(s.value));
      return false;
    case K::kEnter:
      if (Button* b = DefaultButton()) return b->Click();
      // Without a default button, Return still sends the OK command, and the result tells whether
      // anything handled it.
      return SendCommand(kIdOk);
    case K::kEscape: {
      Control* cancel = Find(kIdCancel);
      // A disabled Cancel button blocks Escape, but a missing one does not: the command is sent
      // all the same.
      if (cancel && !cancel->IsEnabled()) return false;
      SendCommand(kIdCancel);
      return true;
    }
    case K::kClose:
      if (!IsCloseEnabled()) return false;
      OnSysCommand(kScClose);
      return true;
    case K::kMouseMove:
    case K::kMouseDown:
    case K::kMouseUp:
    case K::kMouseDoubleClick:
    case K::kMouseRightDown:
    case K::kMouseRightUp:
      return MouseStep(*this, s.kind, {static_cast<int>(s.value), s.value2}, s.id);
    case K::kCaptionClick: {
      Rect r = WindowRect();
      const Metrics& m = GetMetrics();
      // The middle of the caption: with left 100, right 400, top 50, a frame of 4 and a caption of
      // 20 the point is (250, 64). As a normal mouse press it can still go to a custom window or
      // the capture.
      Point p{(r.left + r.right) / 2, r.top + m.frameHeight + m.captionHeight / 2};
      return MouseStep(*this, UiStep::Kind::kMouseDown, p);
    }
    case K::kCaptionDoubleClick: {
      Rect r = WindowRect();
      const Metrics& m = GetMetrics();
      Point p{(r.left + r.right) / 2, r.top + m.frameHeight + m.captionHeight / 2};
      // A dialog without a caption has something else at this point, so the step is refused.
      if (OnNcHitTest(p) != kHtCaption) return false;
      OnNcLButtonDblClk(kHtCaption, p);
      return true;
    }
    case K::kKey:
      // The dialog sees the key first. Only if it does not take it do Escape and Return become the
      // steps of the same name, with their rules for Cancel and the default button.
      if (PreTranslateKey(static_cast<int>(s.value), s.value2)) return true;
      if (s.value == kVkEscape) return Apply(UiStep::Escape());
      if (s.value == kVkReturn) return Apply(UiStep::Enter());
      return false;
    case K::kMenuCommand:
      for (const auto& control : controls_)
        if (auto* bar = dynamic_cast<MenuBar*>(control.get()); bar && bar->Choose(static_cast<int>(s.value)))
          return true;
      return false;
    case K::kToolButton:
      if (auto* bar = dynamic_cast<ToolBar*>(c)) return bar->ClickButton(static_cast<int>(s.value));
      return false;
    case K::kToolDropDown:
      if (auto* bar = dynamic_cast<ToolBar*>(c)) return bar->ClickDropDown(static_cast<int>(s.value));
      return false;
    case K::kResize:
      return SizeByUser(static_cast<int>(s.value), s.value2);
    case K::kAdvance:
      AdvanceClock(s.value);
      return true;
    case K::kWait:
      return WaitStep(*this, s.value);
    case K::kEnd:
      EndDialog(static_cast<intptr_t>(s.value));
      return true;
    default:
      // Answers meant for pickers and menus end up here and are not applied.
      return false;
  }
}

// Hidden, disabled and static controls let the pointer through to what lies below. Where controls
// overlap, the one added first wins.
Control* Dialog::ControlAt(Point client) const {
  for (const auto& c : controls_)
    if (c->IsVisible() && c->IsEnabled() && c->Kind() != ControlKind::kStatic && c->Bounds().Contains(client))
      return c.get();
  return nullptr;
}

namespace {
Point InControl(const Control& c, Point client) {
  return {client.x - c.Bounds().left, client.y - c.Bounds().top};
}
}  // namespace

void Dialog::OnMouseMove(Point client) {
  // While a button is held, the pressed control keeps getting moves even when the pointer has left
  // it, as dragging a slider needs.
  Control* c = pressedId_ ? Find(pressedId_) : ControlAt(client);
  const int over = c ? c->Id() : 0;
  // The control left behind is told before the new one gets its move. It is looked up by id, as it
  // may have been removed meanwhile.
  if (hoverId_ && hoverId_ != over)
    if (Control* left = Find(hoverId_)) left->OnPointerLeave();
  hoverId_ = over;
  if (c) c->OnPointerMove(InControl(*c, client));
}

void Dialog::OnLButtonDown(Point client) {
  Control* c = ControlAt(client);
  pressedId_ = c ? c->Id() : 0;
  if (c) c->OnPointerDown(InControl(*c, client));
}

void Dialog::OnLButtonUp(Point client) {
  Control* c = pressedId_ ? Find(pressedId_) : ControlAt(client);
  // Cleared before OnPointerUp, whose handler may open another dialog or send more mouse events
  // and must not find the old press still active.
  pressedId_ = 0;
  if (c) c->OnPointerUp(InControl(*c, client));
}

// Gives a screen point that a mouse step can use directly. Bounds are relative to the owner's
// client area, so a control on a child page is converted through that page and not through d. An
// unknown id gives (0, 0).
Point ControlCenter(const Dialog& d, int id) {
  Control* c = d.FindDeep(id);
  if (!c) return {};
  Rect b = c->Bounds();
  const Window* owner = c->Owner() ? static_cast<const Window*>(c->Owner()) : &d;
  return owner->ClientToScreen({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
}

}  // namespace platform::ui
