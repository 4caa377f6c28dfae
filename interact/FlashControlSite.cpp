/*
 * Joins a Flash player to a placeholder control in a dialog. Place and visibility go through the
 * placeholder, which is looked up by id each time, so those calls do nothing until AddTo has run.
 * EnsurePlayer makes the player and connects its event sink, and Release takes both down again.
 */
#include "interact/FlashControlSite.h"

#include "platform/com/OleControl.h"
#include "platform/flash/FlashPlayer.h"
#include "platform/ui/Control.h"

using namespace platform::com;

namespace {
class FSCommandSink : public DispatchObject {
public:
  // The sink holds a weak pointer to the site, so an event that arrives after the site is gone is
  // dropped.
  explicit FSCommandSink(std::weak_ptr<FlashControlSite*> site) : DispatchObject(u"FSCommandSink") {
    AddMember(platform::flash::kEventFSCommand, u"FSCommand", [site](CallKind, Args& a) {
      if (auto s = site.lock())
        if (*s) (*s)->Deliver(TextArg(a, 0), TextArg(a, 1));
      return Variant();
    });
  }
};
}  // namespace

// Clearing the shared pointer first keeps events raised during Release from reaching a
// half-destroyed site.
FlashControlSite::~FlashControlSite() {
  *self_ = nullptr;
  Release();
}

void FlashControlSite::AddTo(platform::ui::Dialog& dialog, int id, platform::ui::Rect bounds, bool visible) {
  dialog_ = &dialog;
  id_ = id;
  auto& control = dialog.AddStatic(id, u"ShockwaveFlash");
  control.SetBounds(bounds);
  control.Show(visible);
}

bool FlashControlSite::EnsurePlayer() {
  if (flash_.IsCreated()) return true;
  if (!flash_.Create()) return false;
  // A player without an event source still counts as created; it just delivers no commands.
  if (EventSource* source = AsEventSource(flash_.Object())) {
    sink_ = std::make_shared<FSCommandSink>(self_);
    cookie_ = source->EventPoint().Advise(sink_);
  }
  return true;
}

void FlashControlSite::Release() {
  // Disconnecting needs the player object, so it comes before DestroyWindow.
  if (cookie_)
    if (EventSource* source = AsEventSource(flash_.Object())) source->EventPoint().Unadvise(cookie_);
  cookie_ = 0;
  sink_.reset();
  flash_.DestroyWindow();
}

void FlashControlSite::Deliver(const std::u16string& command, const std::u16string& args) {
  if (handler_) handler_(command, args);
}

platform::ui::Control* FlashControlSite::Control() const { return dialog_ ? dialog_->Find(id_) : nullptr; }

void FlashControlSite::Show(bool on) {
  if (auto* c = Control()) c->Show(on);
}

bool FlashControlSite::IsVisible() const {
  auto* c = Control();
  return c && c->IsVisible();
}

void FlashControlSite::SetBounds(platform::ui::Rect r) {
  if (auto* c = Control()) c->SetBounds(r);
}

platform::ui::Rect FlashControlSite::Bounds() const {
  auto* c = Control();
  return c ? c->Bounds() : platform::ui::Rect{};
}
