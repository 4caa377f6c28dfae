// The export members of the shape model that the model declares: the parts
// of the shape export this converter does not have yet raise an error that
// names them, so a run never ends in a silent success; the colour and group
// text helpers on top of them.
#include "converter/base/WException.h"
#include "converter/geometry/PPTColor.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"

#include "shared/Encoding.h"
#include "shared/TextConversion.h"
#include "converter/swf/SwfRecords.h"

// The text of the shape for the lesson file: escaped by the shared XML
// escaping and in the active code page (whose character references keep
// what the code page cannot hold), or as it stands.
std::string Shape::GetXMLTextA() const {
  return Guarded("Shape::GetXMLTextA",
                 [&] { return textBox_ ? WideToAnsi(XmlEscape(textBox_->GetText())) : std::string(); });
}

std::u16string Shape::GetXMLTextW() const {
  return Guarded("Shape::GetXMLTextW", [&] { return textBox_ ? textBox_->GetText() : std::u16string(); });
}

// The colour of the scheme that applies to the slide: its master's when the
// slide follows the master's scheme, else its own; white where there is no
// scheme or no such colour. A slide that says it follows a master it does
// not have (main masters often say so: they have none) takes its own.
const PPTColor* Shape::GetColor(const Presentation* presentation, const Slide* slide, int index) const {
  return Guarded("Shape::GetColor", [&]() -> const PPTColor* {
    static const PPTColor kDefault(0xFFFFFFFF);
    if (!slide || index < 0 || index > 7) return &kDefault;
    const Slide* source = slide;
    if ((slide->GetSlideFlags() & Slide::kFollowMasterScheme) && presentation) {
      const int32_t masterId = int32_t(slide->GetMasterId());
      const Slide* master = presentation->FindMasterSlide(masterId);
      if (!master) master = presentation->FindTitleMasterSlide(masterId);
      if (master && master != slide) source = master;
    }
    for (const ColorScheme* scheme : source->GetColorSchemes().Items<ColorScheme>())
      return &scheme->GetColor(size_t(index));
    return &kDefault;
  });
}

std::string Shape::GetGroupTextA() const { return GetXMLTextA() + " "; }
std::u16string Shape::GetGroupText() const { return GetXMLTextW() + u" "; }

SwfColor Shape::ResolveColor(uint32_t color, const Presentation* presentation, const Slide* slide) const {
  const PPTColor value(color);
  if (!value.IsSchemeColor()) return SwfColor(value.Red(), value.Green(), value.Blue(), 255);
  const PPTColor* scheme = GetColor(presentation, slide, value.Red());
  if (!scheme) return SwfColor(255, 255, 255, 255);
  return SwfColor(scheme->Red(), scheme->Green(), scheme->Blue(), 255);
}

std::string GroupShape::GetGroupTextA() const {
  return Guarded("GroupShape::GetGroupText", [&] {
    std::string text;
    for (const Shape* child : Children().Items<Shape>()) {
      if (child->IsGroup()) {
        text += child->GetGroupTextA();
      } else if (std::string own = child->GetXMLTextA(); !own.empty()) {
        text += own + " ";
      }
    }
    return text;
  });
}

std::u16string GroupShape::GetGroupText() const {
  return Guarded("GroupShape::GetGroupText", [&] {
    std::u16string text;
    for (const Shape* child : Children().Items<Shape>()) {
      if (child->IsGroup()) {
        text += child->GetGroupText();
      } else if (std::u16string own = child->GetXMLTextW(); !own.empty()) {
        text += own + u" ";
      }
    }
    return text;
  });
}
