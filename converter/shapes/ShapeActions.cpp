// Actions, buttons and hyperlinks of shapes and text ranges. An action
// setting becomes an invisible button over the shape or the text range; its
// release calls a method of the player's "hyperlinks" object on an
// enclosing timeline, or opens a web address in a new window.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfShapeTags.h"
#include "platform/base/AsciiCase.h"
#include "shared/TextConversion.h"

namespace {

// The condition of every action button: the mouse released over it.
constexpr int kOverDownToOverUp = 6;
// Timelines between a button and the "hyperlinks" object: group nesting is
// capped far below this, so a larger depth is a caller's error.
constexpr int32_t kMaxNestingDepth = 256;
// The longest address pushed: one action record holds at most 65535 bytes.
constexpr size_t kMaxAddressBytes = 0xFFFF - 16;
// The hit area lies this far beyond the rectangle on every side.
constexpr int32_t kHitMargin = 10;
// Hit-area coordinates are held to this range (far beyond any slide), and
// an edge longer than an SWF edge record can hold is drawn in pieces.
constexpr int64_t kMaxHitCoordinate = 1 << 20;
constexpr int64_t kMaxEdgeLength = 0xFFFF;

using ActionPtr = std::unique_ptr<SwfAction>;

// How the release of a hyperlink opens it.
enum class LinkKind { kWeb, kFile, kNone };

bool IsAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsSchemeChar(char16_t c) {
  return IsAsciiAlpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

bool IsControlOrBlank(char16_t c) { return c <= 0x20 || c == 0x7F; }

// A browser drops the blanks and control characters around an address and
// every tab and line break inside it before it reads the scheme; the
// address is cleaned the same way here, so that " javascript:" or
// "java<tab>script:" is seen for what it is.
std::u16string CleanAddress(const std::u16string& address) {
  std::u16string out;
  for (char16_t c : address)
    if (c != u'\t' && c != u'\n' && c != u'\r') out.push_back(c);
  size_t first = 0, last = out.size();
  while (first < last && IsControlOrBlank(out[first])) ++first;
  while (last > first && IsControlOrBlank(out[last - 1])) --last;
  return out.substr(first, last - first);
}

// The scheme of an address in lower case; empty when it has none. A single
// letter before the colon is a drive ("C:\..."), not a scheme.
std::string SchemeOf(const std::u16string& address) {
  const size_t colon = address.find(u':');
  if (colon == std::u16string::npos || colon < 2 || !IsAsciiAlpha(address[0])) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(address[i])) return {};
    scheme.push_back(platform::base::AsciiLower(static_cast<char>(address[i])));
  }
  return scheme;
}

// Web addresses open in a new window; a path without scheme (or a "file:"
// address) is a file the player fetches. Every other scheme ("javascript:",
// "data:", ...) and an address with control characters left inside open
// nothing.
LinkKind KindOf(const std::u16string& cleaned) {
  if (cleaned.empty()) return LinkKind::kNone;
  if (std::any_of(cleaned.begin(), cleaned.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }))
    return LinkKind::kNone;
  const std::string scheme = SchemeOf(cleaned);
  if (scheme.empty() || scheme == "file") return LinkKind::kFile;
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp") return LinkKind::kWeb;
  return LinkKind::kNone;
}

// A decimal integer as a C runtime reads one: leading blanks, a sign, the
// digits up to the first other character (none: 0); held to 32 bits.
int32_t ReadInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(1) << 31);
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The first two comma-separated tokens of a sub-address; empty tokens are
// skipped, as a tokenizer does.
std::pair<std::optional<int32_t>, std::optional<int32_t>> FirstTwoTokens(const std::u16string& text) {
  std::optional<int32_t> tokens[2];
  size_t found = 0;
  for (size_t start = 0; start <= text.size() && found < 2;) {
    size_t comma = text.find(u',', start);
    if (comma == std::u16string::npos) comma = text.size();
    if (comma > start) tokens[found++] = ReadInteger(std::u16string_view(text).substr(start, comma - start));
    start = comma + 1;
  }
  return {tokens[0], tokens[1]};
}

// The slide a sub-address "<slide id>,<slide number>,<title>" names: the
// slide with the id when the slide list holds it, else the slide of the
// number given. The player's goToSlide counts the slides the course shows,
// so the number written is the slide's number in the course; without the
// slide list, the number given. 0 when it names none (a token missing, a
// number below 1, no such slide, or a slide the course leaves out).
int32_t SlideNumberOf(const Presentation* presentation, const std::u16string& subAddress) {
  auto [id, number] = FirstTwoTokens(subAddress);
  if (!id) return 0;
  if (!presentation) return number && *number >= 1 ? *number : 0;
  int32_t deck = presentation->FindSlideNumber(*id);
  if (deck == 0 && number) deck = *number;
  return presentation->CourseSlideNumber(deck);
}

// The name that starts the path to the "hyperlinks" object.
std::string FirstName(int32_t depth) { return depth > 1 ? "_parent" : "hyperlinks"; }

// After the push of the arguments and the first name: the object of that
// name, then up the timelines to the "hyperlinks" object of the timeline
// depth - 1 levels up, then the call of the method (its result dropped).
void AddPathAndCall(SwfButtonCondAction& c, int32_t depth, const char* method) {
  c.AddAction(std::make_unique<SwfActionGetVariable>());
  if (depth > 1) {
    for (int32_t i = 0; i < depth - 2; ++i) {
      c.AddAction(std::make_unique<SwfActionPush>("_parent"));
      c.AddAction(std::make_unique<SwfActionGetMember>());
    }
    c.AddAction(std::make_unique<SwfActionPush>("hyperlinks"));
    c.AddAction(std::make_unique<SwfActionGetMember>());
  }
  c.AddAction(std::make_unique<SwfActionPush>(method));
  c.AddAction(std::make_unique<SwfActionCallMethod>());
  c.AddAction(std::make_unique<SwfActionPop>());
}

// hyperlinks.<method>() on the timeline of the depth.
void AddJump(SwfButtonCondAction& c, int32_t depth, const char* method) {
  c.AddAction(std::make_unique<SwfActionPush>(0, FirstName(depth)));
  AddPathAndCall(c, depth, method);
}

// hyperlinks.goToSlide(number, false, true).
void AddGoToSlide(SwfButtonCondAction& c, int32_t depth, int32_t number) {
  c.AddAction(std::make_unique<SwfActionPushArgs>(number, false, true, FirstName(depth)));
  AddPathAndCall(c, depth, "goToSlide");
}

void AddJumpAction(SwfButtonCondAction& c, const Presentation* presentation, uint8_t jump, int32_t depth) {
  switch (jump) {
    case 2:
      return AddJump(c, depth, "goToPreviousSlide");
    case 3:
      return AddGoToSlide(c, depth, 1);
    case 4:
      return AddGoToSlide(c, depth, presentation ? presentation->CourseSlideCount() : 0);
    case 5:
      return AddJump(c, depth, "goToPreviousViewed");
    case 6:
      return AddJump(c, depth, "goToEnd");
    default:  // 1, next slide, and any value without a meaning of its own
      return AddJump(c, depth, "goToNextSlide");
  }
}

// False when the link opens nothing.
bool AddHyperlinkAction(SwfButtonCondAction& c, const Presentation* presentation, const Hyperlink& link,
                        int32_t depth) {
  const std::u16string subAddress = link.GetSubAddress();
  if (link.GetAddress().empty()) {
    const int32_t number = subAddress.empty() ? 0 : SlideNumberOf(presentation, subAddress);
    if (number == 0) return false;
    AddGoToSlide(c, depth, number);
    return true;
  }
  const std::u16string cleaned = CleanAddress(link.GetAddress());
  const LinkKind kind = KindOf(cleaned);
  if (kind == LinkKind::kNone) return false;
  const std::string full = WideToAnsi(subAddress.empty() ? cleaned : cleaned + u"#" + subAddress);
  if (full.size() > kMaxAddressBytes) return false;
  if (kind == LinkKind::kWeb) {
    c.AddAction(std::make_unique<SwfActionPush>(full));
    c.AddAction(std::make_unique<SwfActionPush>("_blank"));
    c.AddAction(std::make_unique<SwfActionGetURL2>(0));
    return true;
  }
  c.AddAction(std::make_unique<SwfActionPush>(full, 1));
  c.AddAction(std::make_unique<SwfActionPush>(FirstName(depth)));
  AddPathAndCall(c, depth, "getFile");
  return true;
}

// The hit-area button: one record, shown in the hit-test state only.
std::unique_ptr<SwfDefineButton2> MakeHitButton(uint16_t shapeId) {
  auto button = std::make_unique<SwfDefineButton2>(false);
  button->AddButtonRecord(
      std::make_unique<SwfButtonRecord>(true, false, false, false, shapeId, 1, SwfMatrix(), SwfCxform()));
  return button;
}

// a + b held to 32 bits.
int32_t Sum32(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

int32_t HoldHitCoordinate(int32_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxHitCoordinate, kMaxHitCoordinate));
}

// A horizontal or vertical edge, in pieces an edge record can hold.
void AddEdge(SwfDefineShape& shape, int64_t dx, int64_t dy) {
  do {
    const int64_t px = std::clamp(dx, -kMaxEdgeLength, kMaxEdgeLength);
    const int64_t py = std::clamp(dy, -kMaxEdgeLength, kMaxEdgeLength);
    shape.AddShapeRecord(
        std::make_unique<SwfStraightEdge>(static_cast<int32_t>(px), static_cast<int32_t>(py)));
    dx -= px, dy -= py;
  } while (dx != 0 || dy != 0);
}

// A rectangle filled with the colour and outlined in black, 20 twips wide,
// drawn from its top right corner down, left, up and right again.
std::unique_ptr<SwfDefineShape> MakeButtonShape(const SwfColor& color, int32_t left, int32_t right,
                                                int32_t top, int32_t bottom) {
  const int32_t l = HoldHitCoordinate(left), r = HoldHitCoordinate(right);
  const int32_t t = HoldHitCoordinate(top), b = HoldHitCoordinate(bottom);
  auto shape = std::make_unique<SwfDefineShape>(
      SwfRect(l - kHitMargin, t - kHitMargin, r + kHitMargin, b + kHitMargin));
  shape->AddSolidFill(color);
  shape->AddLineStyle(20, SwfColor(0, 0, 0));
  shape->FinishStyles();
  shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, true, true, true, r, t, 0, 1, 1));
  AddEdge(*shape, 0, int64_t(b) - t);
  AddEdge(*shape, int64_t(l) - r, 0);
  AddEdge(*shape, 0, int64_t(t) - b);
  AddEdge(*shape, int64_t(r) - l, 0);
  shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  return shape;
}

}  // namespace

std::unique_ptr<SwfButtonCondAction> CreateActionCondition(Presentation* presentation,
                                                           const InteractiveInfo* action,
                                                           const Hyperlink* link, int32_t depth) {
  return Guarded("Shape::CreateActionCondition", [&] {
    auto c = std::make_unique<SwfButtonCondAction>();
    c->AddCondition(kOverDownToOverUp);
    bool done = false;
    if (action && depth <= kMaxNestingDepth) {
      if (action->action == InteractiveInfo::kJump) {
        AddJumpAction(*c, presentation, action->jump, depth);
        done = true;
      } else if (action->action == InteractiveInfo::kHyperlink && link) {
        done = AddHyperlinkAction(*c, presentation, *link, depth);
      }
    }
    if (!done) c->AddAction(std::make_unique<SwfActionEnd>());
    return c;
  });
}

void CreateButton(Shape& shape, Presentation* presentation, SwfDefineSprite* sprite, uint16_t depth,
                  const InteractiveInfo* action, const Hyperlink* link, int32_t x, int32_t y, int32_t width,
                  int32_t height) {
  if (!sprite) throw WException("No sprite to take the button", "", "Shape::CreateButton", 0);
  Guarded("Shape::CreateButton", [&] {
    auto stop = std::make_unique<SwfDoAction>();
    stop->AddAction(std::make_unique<SwfActionStop>());
    sprite->AddTag(std::move(stop));
    const uint16_t shapeId =
        CreateButtonShape(sprite, SwfColor(255, 0, 0), x, Sum32(x, width), y, Sum32(y, height));
    auto button = MakeHitButton(shapeId);
    button->AddCondAction(CreateActionCondition(presentation, action, link, shape.GetNestingDepth() + 1));
    const uint16_t buttonId = button->GetCharacterID();
    sprite->AddTag(std::move(button));
    sprite->AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, buttonId, std::nullopt,
                                                     std::nullopt, 0, std::nullopt, 0));
  });
}

void ExportHyperlink2SWF(Shape& shape, Presentation* presentation, List*, List* elements) {
  if (!elements) throw WException("No list to take the button", "", "Shape::ExportHyperlink2SWF", 0);
  ConversionLog* log = presentation ? presentation->GetLog() : nullptr;
  if (log && log->IsLevelOn(3)) {
    char line[64];
    std::snprintf(line, sizeof line, "  ExportHyperlink2SWF : ShapeID: %d", shape.GetId());
    log->Debug(line, 3);
  }
  const ShapeRect& a = shape.GetBounds();
  const uint16_t shapeId = CreateButtonShape(elements, SwfColor(0, 0, 255), ToTwips(a.left), ToTwips(a.right),
                                             ToTwips(a.top), ToTwips(a.bottom));
  auto button = MakeHitButton(shapeId);
  const InteractiveInfo* action = shape.GetAction();
  button->AddCondAction(CreateActionCondition(presentation, action, FindActionHyperlink(presentation, action),
                                              shape.GetNestingDepth()));
  const uint16_t buttonId = button->GetCharacterID();
  elements->Add(std::make_unique<SwfObjectItem>(std::move(button)));
  shape.SetDepth(static_cast<uint16_t>(shape.GetDepth() + 1));
  elements->Add(std::make_unique<SwfObjectItem>(std::make_unique<SwfPlaceObject2>(
      false, false, true, false, shape.GetDepth(), buttonId, SwfMatrix(), std::nullopt, 0, std::nullopt, 0)));
}

uint16_t CreateButtonShape(SwfDefineSprite* sprite, const SwfColor& color, int32_t left, int32_t right,
                           int32_t top, int32_t bottom) {
  if (!sprite) throw WException("No sprite to take the hit area", "", "Shape::CreateButtonShape", 0);
  auto shape = MakeButtonShape(color, left, right, top, bottom);
  const uint16_t id = shape->GetCharacterID();
  sprite->AddTag(std::move(shape));
  return id;
}

uint16_t CreateButtonShape(List* list, const SwfColor& color, int32_t left, int32_t right, int32_t top,
                           int32_t bottom) {
  if (!list) throw WException("No list to take the hit area", "", "Shape::CreateButtonShape", 0);
  auto shape = MakeButtonShape(color, left, right, top, bottom);
  const uint16_t id = shape->GetCharacterID();
  list->Add(std::make_unique<SwfObjectItem>(std::move(shape)));
  return id;
}
