/*
 * Holds a tree of bars, popups and buttons in memory that automation calls and simulated clicks
 * both work on. Bars and controls own a collection each, and Add on a collection extends the tree,
 * so popups can nest. The property handlers write the controls' public fields, and ClickMenuPath
 * reads those same fields to decide whether a path can be clicked. A click ends at the button's
 * own connection point, which raises the event to the advised sinks.
 */
#include "powerpoint/CommandBars.h"
#include "platform/codepage/CodePage.h"

namespace platform::powerpoint {

using com::Args;
using com::CallKind;
using com::ComError;
using com::Variant;

namespace {

// Identifiers by object type.
constexpr com::DISPID kBarsCount = 0x60030003;
constexpr com::DISPID kBarName = 0x6004000E;
constexpr com::DISPID kBarControls = 0x60040003;
constexpr com::DISPID kControlsAdd = 0x60030000;
constexpr com::DISPID kControlsCount = 0x60030001;
constexpr com::DISPID kBeginGroup = 0x60040000;
constexpr com::DISPID kCaption = 0x60040003;
constexpr com::DISPID kEnabled = 0x6004000A;
constexpr com::DISPID kType = 0x60040014;
constexpr com::DISPID kVisible = 0x60040029;
constexpr com::DISPID kPopupControls = 0x60050001;
constexpr com::DISPID kPicture = 0x6005000E;

Variant Bool(bool b) { return Variant::Bool(b); }

// Automation callers mark a skipped optional argument with an error value, so that type counts as
// omitted along with an empty value and a list that is too short. The error code itself is not
// looked at.
bool Omitted(const Args& args, size_t at) {
  return args.size() <= at || args[at].IsEmpty() || args[at].Type() == com::VarType::Error;
}

// Every mark goes, a doubled one too: "F&ormat" gives "Format" and "R&&D" gives "RD".
std::u16string WithoutMarks(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u'&') out += c;
  return out;
}

// Item(index): a 1-based number, or a caption or name.
template <class T, class NameOf>
std::shared_ptr<T> ItemOf(const std::vector<std::shared_ptr<T>>& items, const Args& args, NameOf nameOf) {
  if (args.empty()) throw ComError(com::DISP_E_BADPARAMCOUNT, u"Item needs an index");
  // Text is compared exactly, marks and case included, so Item("File") does not find "&File"
  // although Find does. Text made of digits is still taken as a name, not as a position.
  if (args[0].Type() == com::VarType::Bstr) {
    for (const auto& item : items)
      if (nameOf(*item) == args[0].TextValue()) return item;
    throw ComError(com::E_INVALIDARG, u"No item has that name");
  }
  // A value that cannot become a number is reported like a number out of range. The test for a
  // missing value comes first, since *i may only be read when there is one.
  std::optional<int32_t> i = args[0].ToLong();
  if (!i || *i < 1 || size_t(*i) > items.size())
    throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
  return items[size_t(*i - 1)];
}

void Describe(std::string& out, CommandBarControl& c, int depth) {
  out.append(size_t(depth) * 2, ' ');
  out += platform::codepage::Utf16ToUtf8(c.caption);
  if (c.beginGroup) out += " [group]";
  if (!c.enabled) out += " [disabled]";
  if (!c.visible) out += " [hidden]";
  if (c.picture) out += " [picture]";
  out += '\n';
  // Children follow their parent one level deeper, so a control two levels down starts with four
  // blanks. The recursion ends at controls with an empty collection.
  for (const auto& child : c.Controls().Items()) Describe(out, *child, depth + 1);
}

}  // namespace

ConnectionPointContainer::~ConnectionPointContainer() = default;

CommandBarControls::CommandBarControls() : DispatchObject(u"CommandBarControls") {
  AddMember(kControlsCount, u"Count", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(int32_t(items_.size()));
  });
  AddMember(0, u"Item", [this](CallKind, Args& args) {
    return Variant::Object(ItemOf(items_, args, [](const CommandBarControl& c) { return c.caption; }));
  });
  AddMember(kControlsAdd, u"Add", [this](CallKind, Args& args) {
    // Type, Id, Parameter, Before, Temporary; each may be omitted.
    int32_t type = Omitted(args, 0) ? kControlButton : LongArg(args, 0);
    // An omitted position becomes 0, which Add takes as the end.
    int32_t before = Omitted(args, 3) ? 0 : LongArg(args, 3);
    bool temporary = Omitted(args, 4) ? false : BoolArg(args, 4);
    return Variant::Object(Add(type, before, temporary));
  });
}

std::shared_ptr<CommandBarControl> CommandBarControls::Add(int32_t type, int32_t before, bool temporary) {
  // The control's constructor gives button members to whatever is not a popup, so other types have
  // to be stopped here.
  if (type != kControlButton && type != kControlPopup)
    throw ComError(com::E_INVALIDARG, u"This type of control cannot be added");
  if (before < 0 || size_t(before) > items_.size() + 1)
    throw ComError(com::E_INVALIDARG, u"The position is out of range");
  auto control = std::make_shared<CommandBarControl>(type);
  control->temporary = temporary;
  // With three controls, 0 and 4 both give index 3 and append, while 2 gives index 1. That is why
  // the check above allows one position past the last control.
  size_t at = before == 0 ? items_.size() : size_t(before - 1);
  // Controls behind the new one move up by one, so a position a caller noted earlier may now name
  // another control.
  items_.insert(items_.begin() + std::ptrdiff_t(at), control);
  return control;
}

std::shared_ptr<CommandBarControl> CommandBarControls::Find(const std::u16string& caption) const {
  // Two passes let an exact caption win over an earlier one that matches only without marks: with
  // "&File" before "File", the text "File" finds the second. Marks are removed from the stored
  // caption only, so "F&ile" does not find "&File".
  for (const auto& c : items_)
    if (c->caption == caption) return c;
  for (const auto& c : items_)
    if (WithoutMarks(c->caption) == caption) return c;
  return nullptr;
}

// The type is fixed for life and decides the members: only popups answer Controls and only buttons
// answer Picture. A button still gets an empty collection, so Controls() and Describe need no null
// test.
CommandBarControl::CommandBarControl(int32_t type)
    : DispatchObject(type == kControlPopup ? u"CommandBarPopup" : u"CommandBarButton"),
      type_(type),
      controls_(std::make_shared<CommandBarControls>()) {
  AddMember(kCaption, u"Caption", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      caption = TextArg(args, 0);
      return Variant();
    }
    return Variant::Text(caption);
  });
  AddMember(kBeginGroup, u"BeginGroup", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      beginGroup = BoolArg(args, 0);
      return Variant();
    }
    return Bool(beginGroup);
  });
  AddMember(kEnabled, u"Enabled", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      enabled = BoolArg(args, 0);
      return Variant();
    }
    return Bool(enabled);
  });
  AddMember(kVisible, u"Visible", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      visible = BoolArg(args, 0);
      return Variant();
    }
    return Bool(visible);
  });
  AddMember(kType, u"Type", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(type_);
  });
  if (type == kControlPopup) {
    AddMember(kPopupControls, u"Controls", [this](CallKind kind, Args&) {
      OnlyGet(kind);
      return Variant::Object(controls_);
    });
  } else {
    AddMember(kPicture, u"Picture", [this](CallKind kind, Args& args) {
      if (kind == CallKind::PropertyPut) {
        picture = ObjectArg(args, 0);
        return Variant();
      }
      // Reading a picture that was never put is an error, not a null object.
      if (!picture) throw ComError(com::E_FAIL, u"The button has no picture");
      return Variant::Object(picture);
    });
  }
}

com::ConnectionPoint* CommandBarControl::FindConnectionPoint(const std::u16string& iid) {
  if (type_ != kControlButton || iid != kCommandBarButtonEventsIid) return nullptr;
  return &events_;
}

// Neither enabled nor visible is looked at here; ClickMenuPath checks them before it calls.
bool CommandBarControl::Click() {
  Args args{Variant::Object(shared_from_this()), Variant::Bool(false)};
  events_.Fire(kEventClick, args);
  // The flag is read back after the sinks have run. If they leave a shorter list or a value that
  // is no bool, the click counts as not cancelled.
  return args.size() > 1 && args[1].ToBool().value_or(false);
}

CommandBar::CommandBar(std::u16string name)
    : DispatchObject(u"CommandBar"),
      name_(std::move(name)),
      controls_(std::make_shared<CommandBarControls>()) {
  AddMember(kBarName, u"Name", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Text(name_);
  });
  AddMember(kBarControls, u"Controls", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(controls_);
  });
}

CommandBars::CommandBars() : DispatchObject(u"CommandBars") {
  auto menu = std::make_shared<CommandBar>(u"Menu Bar");
  // Position 0 appends, so the nine menus keep this order and index 1 of the menu bar is "&File".
  for (const char16_t* caption : {u"&File", u"&Edit", u"&View", u"&Insert", u"F&ormat", u"&Tools",
                                  u"Sli&de Show", u"&Window", u"&Help"})
    menu->Controls().Add(kControlPopup, 0, false)->caption = caption;
  // Pushed before the toolbars, so the menu bar is Item(1). With the six toolbars, Count starts at
  // 7.
  bars_.push_back(menu);
  for (const char16_t* name :
       {u"Standard", u"Formatting", u"Drawing", u"Outlining", u"Picture", u"Reviewing"})
    bars_.push_back(std::make_shared<CommandBar>(name));
  AddMember(kBarsCount, u"Count", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(int32_t(bars_.size()));
  });
  AddMember(0, u"Item", [this](CallKind, Args& args) {
    return Variant::Object(ItemOf(bars_, args, [](const CommandBar& b) { return b.Name(); }));
  });
}

std::shared_ptr<CommandBar> CommandBars::Find(const std::u16string& name) const {
  for (const auto& b : bars_)
    if (b->Name() == name) return b;
  return nullptr;
}

ClickResult ClickMenuPath(CommandBars& bars, const std::u16string& path) {
  std::shared_ptr<CommandBar> menu = bars.Find(u"Menu Bar");
  if (!menu || path.empty()) return ClickResult::kNotFound;
  // The collection searched next. It belongs to the menu bar or to the popup held in control, and
  // becomes null once the path has reached a button.
  CommandBarControls* level = &menu->Controls();
  std::shared_ptr<CommandBarControl> control;
  size_t start = 0;
  while (true) {
    // For "Tools/Options" the first pass finds the slash at 5, takes "Tools" and sets start to 6;
    // the second finds none and takes the rest. A caption that itself contains "/" cannot be
    // reached.
    size_t slash = path.find(u'/', start);
    std::u16string part =
        path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
    if (!level) return ClickResult::kNotFound;
    control = level->Find(part);
    if (!control) return ClickResult::kNotFound;
    // Checked at every level, so a hidden or disabled popup blocks what is below it. A control
    // that is both is reported as hidden.
    if (!control->visible) return ClickResult::kHidden;
    if (!control->enabled) return ClickResult::kDisabled;
    if (slash == std::u16string::npos) break;
    // Null after a button, so a path that goes on below one ends as not found.
    level = control->Type() == kControlPopup ? &control->Controls() : nullptr;
    start = slash + 1;
  }
  if (control->Type() != kControlButton) return ClickResult::kNotButton;
  // The cancel flag is dropped: kClicked says that the event was raised, not that a sink was there
  // or accepted it.
  control->Click();
  return ClickResult::kClicked;
}

const char* ClickResultText(ClickResult r) {
  switch (r) {
    case ClickResult::kClicked:
      return "clicked";
    case ClickResult::kNotFound:
      return "no such menu item";
    case ClickResult::kNotButton:
      return "not a button";
    case ClickResult::kHidden:
      return "the item is hidden";
    case ClickResult::kDisabled:
      return "the item is disabled";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new result lacks its text.
  return "";
}

std::string MenuText(CommandBars& bars) {
  std::string out;
  std::shared_ptr<CommandBar> menu = bars.Find(u"Menu Bar");
  if (!menu) return out;
  // The bar itself gets no line; its menus start at depth 0.
  for (const auto& c : menu->Controls().Items()) Describe(out, *c, 0);
  return out;
}

}  // namespace platform::powerpoint
