// A Shockwave Flash control inside one of the library's dialogs: the player
// object, the placeholder control that gives it its id, place, visibility
// and focus in the dialog, and the sink of its FSCommand event.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/ui/Window.h"
#include "shared/ShockwaveFlash.h"

class FlashControlSite {
public:
  using CommandHandler = std::function<void(const std::u16string& command, const std::u16string& args)>;

  FlashControlSite() = default;
  ~FlashControlSite();
  FlashControlSite(const FlashControlSite&) = delete;
  FlashControlSite& operator=(const FlashControlSite&) = delete;

  // Adds the placeholder (id, bounds in pixels) to the dialog.
  void AddTo(platform::ui::Dialog& dialog, int id, platform::ui::Rect bounds, bool visible = true);
  // Creates the player when there is none yet; false when it cannot be made.
  bool EnsurePlayer();
  void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

  CShockwaveFlash& Flash() { return flash_; }
  int Id() const { return id_; }
  platform::ui::Control* Control() const;
  void Show(bool on);
  bool IsVisible() const;
  void SetBounds(platform::ui::Rect r);
  platform::ui::Rect Bounds() const;
  // The player's FSCommand event.
  void Deliver(const std::u16string& command, const std::u16string& args);
  // Drops the player and its sink.
  void Release();

private:
  platform::ui::Dialog* dialog_ = nullptr;
  int id_ = 0;
  CShockwaveFlash flash_;
  platform::com::DispatchPtr sink_;
  uint32_t cookie_ = 0;
  CommandHandler handler_;
  std::shared_ptr<FlashControlSite*> self_ = std::make_shared<FlashControlSite*>(this);
};
