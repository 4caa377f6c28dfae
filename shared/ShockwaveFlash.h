// The Flash player as the suite's windows host it: one thin call per
// member of the player's dispatch interface, by the player's own
// identifiers. The wrapper holds the player object; it is created by its
// ProgID through the class registry.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

namespace platform::ui {
class Dialog;
}

// The player's class and its ProgID.
extern const char16_t kShockwaveFlashClsid[];
extern const char16_t kShockwaveFlashProgId[];

class CShockwaveFlash {
public:
  CShockwaveFlash() = default;
  explicit CShockwaveFlash(platform::com::DispatchPtr player) : player_(std::move(player)) {}
  virtual ~CShockwaveFlash();
  CShockwaveFlash(const CShockwaveFlash&) = delete;
  CShockwaveFlash& operator=(const CShockwaveFlash&) = delete;

  // Creates a player through the class registry; false when the player is
  // not installed (its class not registered) or does not start.
  bool Create();
  // The same as the control of that id in a dialog: every event of the
  // player (FSCommand, ready state, progress) becomes an event notice of
  // the dialog from that control, with its arguments as text, until the
  // player goes.
  bool Create(platform::ui::Dialog& parent, int id);
  void DestroyWindow();
  bool IsCreated() const { return player_ != nullptr; }
  const platform::com::DispatchPtr& Object() const { return player_; }

  // The calls raise ComError on failure, except GetVariable, which gives
  // empty text on any failure.
  void SetMovie(const std::u16string& url);
  std::u16string GetMovie();
  void TGotoLabel(const std::u16string& target, const std::u16string& label);
  void SetVariable(const std::u16string& name, const std::u16string& value);
  void SetVariable(const std::u16string& name, long value);
  std::u16string GetVariable(const std::u16string& name);
  void Play();
  std::u16string TGetProperty(const std::u16string& target, int32_t property);
  void TSetProperty(const std::u16string& target, int32_t property, const std::u16string& value);
  // A property write by the player's identifier.
  void PutProperty(platform::com::DISPID id, platform::com::Variant value);
  std::u16string GetFlashVars();
  void SetFlashVars(const std::u16string& vars);

private:
  platform::com::Variant InvokeOrThrow(platform::com::DISPID id, platform::com::CallKind kind,
                                       platform::com::Args args);
  platform::com::DispatchPtr player_;
  platform::com::DispatchPtr sink_;
  uint32_t cookie_ = 0;
};

// Whether the player is installed: its class's module is registered.
bool IsFlashPlayerInstalled();
