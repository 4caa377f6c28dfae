/*
 * Tests the command bars in two ways: through dispatch identifiers, as an automation client calls
 * them, and directly through the C++ objects. The identifier tests read the menu bar and add
 * controls to it, checking positions, defaults and refusals. The click test adds a popup with a
 * button, connects a Recorder to the button's events and follows menu paths while the flags on the
 * way are changed. The recorder's call count shows which clicks really reached a listener.
 */
#include <gtest/gtest.h>

#include "powerpoint/CommandBars.h"
#include "powerpoint/PowerPoint.h"

namespace {

using namespace platform::com;
using namespace platform::powerpoint;

// A sink that records each call and may set the cancel flag.
class Recorder : public DispatchObject {
public:
  Recorder() : DispatchObject(u"Recorder") {}
  HRESULT Invoke(DISPID id, CallKind, Args& args, Variant*, ErrorInfo*) override {
    // The first argument is kept as an object so a test can check which control raised the event.
    calls.push_back({id, args.size(), args.empty() ? nullptr : args[0].ToObject()});
    // The flag is written back into the caller's argument list, which is how a sink answers an
    // event.
    if (cancel && args.size() > 1) args[1] = Variant::Bool(true);
    return S_OK;
  }
  struct Call {
    DISPID id;
    size_t argCount;
    DispatchPtr first;
  };
  std::vector<Call> calls;
  bool cancel = false;
};

TEST(CommandBars, TheMenuBarIsReachedByIdentifierFromTheApplication) {
  auto app = std::make_shared<Application>();
  DispatchPtr bars = GetId(app, 2007).ToObject();
  ASSERT_TRUE(bars);
  int32_t count = *GetId(bars, 0x60030003).ToLong();
  ASSERT_GE(count, 2);
  // Identifier 0 with an index fetches an item, and indexes start at 1.
  DispatchPtr menu = GetId(bars, 0, {Variant::I4(1)}).ToObject();
  EXPECT_EQ(*GetId(menu, 0x6004000E).ToText(), u"Menu Bar");
  DispatchPtr controls = GetId(menu, 0x60040003).ToObject();
  std::vector<std::u16string> captions;
  for (int32_t i = 1; i <= *GetId(controls, 0x60030001).ToLong(); ++i)
    captions.push_back(*GetId(GetId(controls, 0, {Variant::I4(i)}).ToObject(), 0x60040003).ToText());
  const std::vector<std::u16string> expected = {u"&File",  u"&Edit",       u"&View",   u"&Insert", u"F&ormat",
                                                u"&Tools", u"Sli&de Show", u"&Window", u"&Help"};
  EXPECT_EQ(captions, expected);
  // Past the end and before the first are refused.
  EXPECT_THROW(GetId(bars, 0, {Variant::I4(count + 1)}), ComError);
  EXPECT_THROW(GetId(controls, 0, {Variant::I4(0)}), ComError);
}

TEST(CommandBars, AddPlacesControlsBeforeAPositionAndRefusesOneBeyondTheEnd) {
  CommandBars bars;
  DispatchPtr controls = GetId(bars.Find(u"Menu Bar"), 0x60040003).ToObject();
  // The standard COM value for an optional argument that was left out, needed here to reach the
  // later positional ones.
  const Variant missing = Variant::Error(int32_t(0x80020004u));
  // Type 10 before position 8. With nine menus, the new one lands at index 7, after Slide Show
  // (index 6) and before Window, and makes ten.
  DispatchPtr popup =
      CallId(controls, 0x60030000, {Variant::I4(10), missing, missing, Variant::I4(8), Variant::Bool(true)})
          .ToObject();
  InvokeId(popup, 0x60040003, CallKind::PropertyPut, {Variant::Text(u"&Mine")});
  auto& items = bars.Find(u"Menu Bar")->Controls().Items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[6]->caption, u"Sli&de Show");
  EXPECT_EQ(items[7]->caption, u"&Mine");
  EXPECT_TRUE(items[7]->temporary);
  // A button appended to the popup, by identifier of the popup's type.
  DispatchPtr inner = GetId(popup, 0x60050001).ToObject();
  DispatchPtr button =
      CallId(inner, 0x60030000, {Variant::I4(1), missing, missing, missing, Variant::Bool(true)}).ToObject();
  EXPECT_EQ(items[7]->Controls().Items().size(), 1u);
  EXPECT_EQ(*GetId(button, 0x60040029).ToLong(), -1);  // visible
  // Position 12 is refused, as only ten controls exist by now. The next call is refused for its
  // type, 4, and the count after both shows that nothing was added.
  EXPECT_EQ(InvokeId(controls, 0x60030000, CallKind::Method,
                     {Variant::I4(10), missing, missing, Variant::I4(12), Variant::Bool(true)}),
            E_INVALIDARG);
  EXPECT_EQ(InvokeId(controls, 0x60030000, CallKind::Method, {Variant::I4(4)}), E_INVALIDARG);
  EXPECT_EQ(items.size(), 10u);
}

TEST(CommandBars, AClickByPathReachesOnlyVisibleEnabledButtons) {
  CommandBars bars;
  auto popup = bars.Find(u"Menu Bar")->Controls().Add(kControlPopup, 0, true);
  popup->caption = u"&Mine";
  auto button = popup->Controls().Add(kControlButton, 0, true);
  button->caption = u"&Go...";
  auto sink = std::make_shared<Recorder>();
  // Only the button offers this event interface; the popup and an unknown identifier give null.
  ConnectionPoint* cp = button->FindConnectionPoint(kCommandBarButtonEventsIid);
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(popup->FindConnectionPoint(kCommandBarButtonEventsIid), nullptr);
  EXPECT_EQ(button->FindConnectionPoint(u"{00000000-0000-0000-0000-000000000000}"), nullptr);
  uint32_t cookie = cp->Advise(sink);

  // Ampersands in captions do not matter to a path, so it matches with or without them.
  EXPECT_EQ(ClickMenuPath(bars, u"Mine/Go..."), ClickResult::kClicked);
  EXPECT_EQ(ClickMenuPath(bars, u"&Mine/&Go..."), ClickResult::kClicked);
  ASSERT_EQ(sink->calls.size(), 2u);
  EXPECT_EQ(sink->calls[0].id, kEventClick);
  EXPECT_EQ(sink->calls[0].argCount, 2u);
  EXPECT_EQ(sink->calls[0].first.get(), button.get());

  struct Case {
    const char16_t* path;
    ClickResult result;
  };
  // With the button disabled, a path that goes on below it also reports kDisabled: the state of a
  // control on the way is judged before its children are looked for.
  button->enabled = false;
  const Case cases[] = {{u"Mine/Go...", ClickResult::kDisabled},
                        {u"Mine", ClickResult::kNotButton},
                        {u"Mine/Gone", ClickResult::kNotFound},
                        {u"Mine/Go.../x", ClickResult::kDisabled},
                        {u"", ClickResult::kNotFound}};
  for (const Case& c : cases) EXPECT_EQ(ClickMenuPath(bars, c.path), c.result);
  button->enabled = true;
  // A hidden popup hides its button too, though the button itself is visible and enabled. The
  // sink's count stays at two because no refused click raised an event.
  popup->visible = false;
  EXPECT_EQ(ClickMenuPath(bars, u"Mine/Go..."), ClickResult::kHidden);
  EXPECT_EQ(sink->calls.size(), 2u);

  popup->visible = true;
  sink->cancel = true;
  // Click returns true when the sink sets the cancel flag. This is the third and last recorded
  // call.
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(cp->Unadvise(cookie), S_OK);
  // Without a listener the click still succeeds, but the count stays at three.
  EXPECT_EQ(ClickMenuPath(bars, u"Mine/Go..."), ClickResult::kClicked);
  EXPECT_EQ(sink->calls.size(), 3u);
  EXPECT_NE(MenuText(bars).find("&Mine\n  &Go...\n"), std::string::npos) << MenuText(bars);
}

}  // namespace
