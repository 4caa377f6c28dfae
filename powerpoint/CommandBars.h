// Office command bars as PowerPoint carries them: the application's
// CommandBars collection (member 2007) with the "Menu Bar" and the
// toolbars; each bar has a Controls collection, popups have one too, and
// buttons raise Click to the sinks advised on their _CommandBarButtonEvents
// connection point. Members answer by name and by the identifiers Office
// gives them, which depend on the object's type (0x60040003 is Controls on
// a bar and Caption on a control).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

namespace platform::powerpoint {

// Control types of Controls.Add.
constexpr int32_t kControlButton = 1;
constexpr int32_t kControlPopup = 10;

// The Click event of a button: (button, cancel-default flag).
constexpr com::DISPID kEventClick = 1;
inline constexpr char16_t kCommandBarButtonEventsIid[] = u"{000C0351-0000-0000-C000-000000000046}";

// What an object answers when asked for its connection points; an object
// that is no event source does not implement it.
class ConnectionPointContainer {
public:
  virtual ~ConnectionPointContainer();
  // Null when the object has no connection point for the interface.
  virtual com::ConnectionPoint* FindConnectionPoint(const std::u16string& iid) = 0;
};

class CommandBarControl;

class CommandBarControls : public com::DispatchObject {
public:
  CommandBarControls();
  const std::vector<std::shared_ptr<CommandBarControl>>& Items() const { return items_; }
  // Adds a control of the type before the 1-based position (0: at the
  // end). An unknown type or a position past the end throws ComError.
  std::shared_ptr<CommandBarControl> Add(int32_t type, int32_t before, bool temporary);
  // The first control whose caption is the text, or whose caption without
  // its "&" marks is; null when none is.
  std::shared_ptr<CommandBarControl> Find(const std::u16string& caption) const;

private:
  std::vector<std::shared_ptr<CommandBarControl>> items_;
};

class CommandBarControl : public com::DispatchObject, public ConnectionPointContainer {
public:
  explicit CommandBarControl(int32_t type);
  int32_t Type() const { return type_; }
  std::u16string caption;
  bool enabled = true, visible = true, beginGroup = false, temporary = false;
  com::DispatchPtr picture;
  // The controls of a popup (empty for a button).
  CommandBarControls& Controls() { return *controls_; }
  // Buttons only.
  com::ConnectionPoint* FindConnectionPoint(const std::u16string& iid) override;
  size_t SinkCount() const { return events_.SinkCount(); }
  // Raises Click to every sink; true when a sink set the cancel flag.
  bool Click();

private:
  int32_t type_;
  std::shared_ptr<CommandBarControls> controls_;
  com::ConnectionPoint events_;
};

class CommandBar : public com::DispatchObject {
public:
  explicit CommandBar(std::u16string name);
  const std::u16string& Name() const { return name_; }
  CommandBarControls& Controls() { return *controls_; }

private:
  std::u16string name_;
  std::shared_ptr<CommandBarControls> controls_;
};

class CommandBars : public com::DispatchObject {
public:
  // PowerPoint's bars: "Menu Bar" with its menus, then the toolbars.
  CommandBars();
  const std::vector<std::shared_ptr<CommandBar>>& Bars() const { return bars_; }
  std::shared_ptr<CommandBar> Find(const std::u16string& name) const;

private:
  std::vector<std::shared_ptr<CommandBar>> bars_;
};

// The user's click on a menu path of the "Menu Bar": captions separated by
// "/", each written as shown or without its "&" marks
// ("&Vandrelite/&Publish..." or "Vandrelite/Publish...").
enum class ClickResult { kClicked, kNotFound, kNotButton, kHidden, kDisabled };
ClickResult ClickMenuPath(CommandBars& bars, const std::u16string& path);
const char* ClickResultText(ClickResult r);

// The "Menu Bar" as text: one line a control, two blanks of indent a level,
// the caption, then "[group]", "[disabled]", "[hidden]" and "[picture]" where
// they apply.
std::string MenuText(CommandBars& bars);

}  // namespace platform::powerpoint
