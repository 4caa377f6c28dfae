// The dispatch members of the object model. Collections and small helper
// objects (text frames, page setup, windows) are made on each request and
// hold their owner weakly; presentations, slides, shapes and tags are one
// object each.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "platform/base/AsciiCase.h"
#include "powerpoint/EditControls.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/NarrationMembers.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/SaveFile.h"
#include "powerpoint/ShapeEdits.h"
#include "powerpoint/SlideExport.h"
#include "powerpoint/StagingMembers.h"
#include "powerpoint/Facade.h"

namespace platform::powerpoint {

using com::ComError;
using com::HRESULT;

namespace {

// shared_from_this works only once a shared pointer owns the object. The constructors below
// therefore call this inside handlers, which run later, and not in their own bodies.
template <class T>
std::shared_ptr<T> Self(T* p) {
  return std::static_pointer_cast<T>(p->shared_from_this());
}

Variant Long(int32_t v) { return Variant::I4(v); }
// Office's true is -1, not 1, and scripts compare against it.
Variant MsoBool(bool v) { return Variant::I4(v ? -1 : 0); }

// A 1-based index argument checked against a count.
size_t Index(const Args& args, size_t count) {
  // A missing argument and one that cannot be read as a number both end as a bad index.
  std::optional<int32_t> i = args.empty() ? std::nullopt : args[0].ToLong();
  // Zero has to be caught here, since subtracting 1 from it would give no usable offset. With 3
  // items, 1 to 3 become 0 to 2.
  if (!i || *i < 1 || size_t(*i) > count) throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
  return size_t(*i - 1);
}

// A property of a double held by reference: get, or put with the value.
Variant DoubleProperty(double& field, CallKind kind, Args& args) {
  if (kind == CallKind::PropertyPut) {
    field = Facade::DoubleArg(args, 0);
    return Variant();
  }
  // The field keeps double precision, but callers read a single, so a value read back may have
  // fewer digits than the one stored.
  return Variant::R4(float(field));
}

// Values are kept as given, with no check of type or range. A put takes the last argument as the
// value, and a name that was never set reads as 0.
Variant PropertyBag(std::map<std::u16string, Variant>& bag, const std::u16string& name, CallKind kind,
                    Args& args) {
  if (kind == CallKind::PropertyPut) {
    Facade::NeedArgs(args, 1);
    bag[name] = args.back();
    return Variant();
  }
  auto it = bag.find(name);
  return it == bag.end() ? Long(0) : it->second;
}

}  // namespace

// ---- Tags

Tags::Tags() : DispatchObject(u"Tags") {
  AddMember(11, u"Count", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Long(int32_t(items_.size()));
  });
  // Looks up by name, and an unknown name answers empty text and not an error. Name and Value
  // below go by 1-based position instead and do raise one.
  AddMember(0, u"Item", [this](CallKind, Args& args) { return Variant::Text(Get(TextArg(args, 0))); });
  AddMember(2001, u"Add", [this](CallKind, Args& args) {
    std::u16string name = TextArg(args, 0);
    if (name.empty()) throw ComError(com::E_INVALIDARG, u"A tag needs a name");
    Set(name, TextArg(args, 1));
    return Variant();
  });
  AddMember(2002, u"Delete", [this](CallKind, Args& args) {
    Remove(TextArg(args, 0));
    return Variant();
  });
  // Positions follow the order in which tags were added, and those behind a removed tag move down
  // by one.
  AddMember(2003, u"Name",
            [this](CallKind, Args& args) { return Variant::Text(items_[Index(args, items_.size())].first); });
  AddMember(2004, u"Value", [this](CallKind, Args& args) {
    return Variant::Text(items_[Index(args, items_.size())].second);
  });
}

// The index is keyed by the upper-case name, so a lookup ignores the case of ASCII letters.
std::u16string Tags::Get(const std::u16string& name) const {
  auto it = index_.find(base::AsciiUpper(name));
  return it == index_.end() ? std::u16string() : items_[it->second].second;
}

// items_ keeps the tags in order and index_ maps each upper-case name to its position; both must
// change together. A name already present keeps its position and only gets the new value.
void Tags::Set(const std::u16string& name, const std::u16string& value) {
  std::u16string key = base::AsciiUpper(name);
  auto it = index_.find(key);
  if (it != index_.end()) {
    items_[it->second].second = value;
    return;
  }
  // The size is read before the entry is appended, so it is the position the entry will have. The
  // stored name is the upper-case key: a tag added as "abc" is listed as "ABC".
  index_.emplace(key, items_.size());
  items_.emplace_back(key, value);
}

bool Tags::Remove(const std::u16string& name) {
  auto it = index_.find(base::AsciiUpper(name));
  if (it == index_.end()) return false;
  items_.erase(items_.begin() + ptrdiff_t(it->second));
  // Erasing moves each later entry down by one, so the old positions no longer hold. After A is
  // removed from A, B, C, B must map to 0 and C to 1. The stored names are already upper case and
  // can serve as keys directly.
  index_.clear();
  for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
  return true;
}

// ---- Shape

namespace {

// Builds the text object of a shape from three sources: its own Text member, and the paragraph and
// character members made elsewhere. The text stays in the shape, so two ranges of one shape see
// each other's changes.
DispatchPtr TextRangeOf(const std::weak_ptr<Shape>& weak) {
  auto range = std::make_shared<Facade>(u"TextRange");
  range->Member(0, u"Text", [weak](CallKind kind, Args& args) {
    std::shared_ptr<Shape> s = Lock(weak);
    if (kind == CallKind::PropertyPut) {
      s->text = Facade::TextArg(args, 0);
      return Variant();
    }
    return Variant::Text(s->text);
  });
  // This callback captures the local range by reference, so it may be used only while the call
  // runs and must not be stored.
  AddParagraphsMember(weak, [&](com::DISPID id, const std::u16string& n, DispatchObject::Handler h) {
    range->Member(id, n, std::move(h));
  });
  AddCharactersMember(weak, [&](com::DISPID id, const std::u16string& n, DispatchObject::Handler h) {
    range->Member(id, n, std::move(h));
  });
  return range;
}

// Answers for an OLE shape that has no control object of its own. The movie path is kept in the
// shape, so it outlasts this helper, which is made anew on each request.
DispatchPtr ControlOf(const std::weak_ptr<Shape>& weak, const std::u16string& className) {
  auto control = std::make_shared<Facade>(className);
  control->Member(2001, u"Movie", [weak](CallKind kind, Args& args) {
    std::shared_ptr<Shape> s = Lock(weak);
    if (kind == CallKind::PropertyPut) {
      s->movie = Facade::TextArg(args, 0);
      return Variant();
    }
    return Variant::Text(s->movie);
  });
  return control;
}

// Marks the presentation as changed. A shape whose slide or presentation can no longer be reached
// is passed over without an error.
void Touch(const std::shared_ptr<Shape>& s) {
  if (auto slide = s->GetSlide())
    if (auto p = slide->GetPresentation()) p->saved = false;
}

// A format object with a Visible property over one of the shape's flags;
// unset flags answer the default (lines shown, shadow and 3-D not).
DispatchPtr VisibleFormat(const std::weak_ptr<Shape>& weak, const std::u16string& className,
                          std::optional<bool> Shape::*flag, bool shownByDefault,
                          com::DISPID visibleId = 100) {
  // The flag arrives as a pointer to member, so one function serves fill, line, shadow and 3-D.
  // The handler applies it to the locked shape at each call.
  auto format = std::make_shared<Facade>(className);
  format->Member(visibleId, u"Visible", [weak, flag, shownByDefault](CallKind kind, Args& args) {
    std::shared_ptr<Shape> s = Lock(weak);
    if (kind == CallKind::PropertyPut) {
      (*s).*flag = Facade::BoolArg(args, 0);
      Touch(s);
      return Variant();
    }
    // Reading does not store the default, so a flag nobody set stays unset and can be told from
    // one set to the same value.
    return MsoBool(((*s).*flag).value_or(shownByDefault));
  });
  return format;
}

// The Office fill type of a file's fill type: solid, patterned, textured,
// picture, the gradients and the background.
int32_t OfficeFillType(int32_t fileType) {
  // The position is the file's type: 3 gives 6, each of 4 to 8 gives 3, and 9 gives 5. Numbers
  // outside 0 to 9 answer -2 without touching the table.
  static const int32_t kTypes[] = {1, 2, 4, 6, 3, 3, 3, 3, 3, 5};
  return fileType >= 0 && fileType < 10 ? kTypes[fileType] : -2;  // mixed
}

DispatchPtr FillOf(const std::weak_ptr<Shape>& weak) {
  // Visible is given id 114 here because 100, its usual id, belongs to ForeColor on a fill.
  auto fill = VisibleFormat(weak, u"FillFormat", &Shape::fillVisible, true, 114);
  // The cast holds because VisibleFormat makes a Facade; it must change if that function ever
  // returns another class.
  auto& facade = static_cast<Facade&>(*fill);
  facade.Member(15, u"Solid", [weak](CallKind, Args&) {
    std::shared_ptr<Shape> s = Lock(weak);
    // Visibility is set as well, since Type answers -2 for a hidden fill whatever its type is.
    // After this call Type reads 1, and the colour is left as it was.
    s->fillType = 0, s->fillVisible = true;
    Touch(s);
    return Variant();
  });
  facade.Member(112, u"Type", [weak](CallKind kind, Args&) {
    Facade::OnlyGet(kind);
    std::shared_ptr<Shape> s = Lock(weak);
    if (!s->fillVisible.value_or(true)) return Long(-2);  // no fill: mixed, as Office answers
    // A fill whose type was never set counts as type 0, which reads as solid.
    return Long(OfficeFillType(s->fillType.value_or(0)));
  });
  // The property itself cannot be assigned; a colour is changed through the RGB member of the
  // object it returns.
  facade.Member(100, u"ForeColor", [weak](CallKind kind, Args&) {
    Facade::OnlyGet(kind);
    auto color = std::make_shared<Facade>(u"ColorFormat");
    color->Member(0, u"RGB", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Shape> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        int32_t rgb = Facade::LongArg(args, 0);
        // A colour takes 24 bits, so negative numbers and anything above 0xFFFFFF are refused
        // before the field is written.
        if (rgb < 0 || rgb > 0xFFFFFF) throw ComError(com::E_INVALIDARG, u"The colour is out of range");
        s->fillColor = uint32_t(rgb);
        Touch(s);
        return Variant();
      }
      // An unset colour reads as white. The mask keeps the answer within the range a put accepts,
      // whatever the upper byte of the stored value holds.
      return Long(int32_t(s->fillColor.value_or(0xFFFFFF) & 0xFFFFFF));
    });
    return Variant::Object(color);
  });
  return fill;
}

}  // namespace

// Fills the shape's member table. The handlers capture this, because the table belongs to the
// shape, while helper objects given to callers get a weak pointer, because they can be held
// longer. Type tests sit inside the handlers, so every shape has the same members and an
// unsuitable one raises an error when used.
Shape::Shape(std::weak_ptr<Slide> slide, int32_t id, int32_t type, std::u16string name)
    : DispatchObject(u"Shape"),
      slide_(std::move(slide)),
      id_(id),
      type_(type),
      name_(std::move(name)),
      tags_(std::make_shared<Tags>()) {
  AddMember(1, u"Parent", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(Lock(slide_));
  });
  AddMember(120, u"HasTextFrame",
            [this](CallKind, Args&) { return MsoBool(type_ != kPicture && type_ != kOleControl); });
  AddMember(121, u"TextFrame", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    if (type_ == kPicture || type_ == kOleControl || type_ == kMedia)
      throw ComError(com::E_FAIL, u"This shape has no text frame");
    // A caller may keep the frame after the shape is deleted; the weak pointer keeps the frame
    // from holding the shape alive.
    std::weak_ptr<Shape> weak = Self(this);
    auto frame = std::make_shared<Facade>(u"TextFrame");
    frame->Member(2004, u"TextRange", [weak](CallKind, Args&) { return Variant::Object(TextRangeOf(weak)); });
    frame->Member(2005, u"HasText", [weak](CallKind, Args&) { return MsoBool(!Lock(weak)->text.empty()); });
    return Variant::Object(frame);
  });
  AddMember(124, u"Type", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Long(type_);
  });
  AddMember(2003, u"OLEFormat", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    if (type_ != kOleControl) throw ComError(com::E_FAIL, u"This shape is not an OLE object");
    std::weak_ptr<Shape> weak = Self(this);
    auto format = std::make_shared<Facade>(u"OLEFormat");
    // The class name is copied into the handlers, so the format object keeps the name it was made
    // with.
    std::u16string cls = oleClass;
    format->Member(2004, u"Object", [weak, cls](CallKind, Args&) {
      std::shared_ptr<Shape> s = Lock(weak);
      // Asked again at each request, so a control attached later is found. Without one, the caller
      // gets the small object that knows only Movie.
      return Variant::Object(s->control ? s->control : ControlOf(weak, cls));
    });
    // The ProgID falls back to the class name when the shape has none of its own.
    std::u16string progId = this->progId.empty() ? cls : this->progId;
    format->Member(2005, u"ProgID", [progId](CallKind, Args&) { return Variant::Text(progId); });
    return Variant::Object(format);
  });
  // Unlike the helper objects, the tags are one shared object, so a caller that holds them sees
  // later changes and changes the shape's own set.
  AddMember(2008, u"Tags", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(tags_);
  });
  AddMember(2004, u"Name", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      name_ = TextArg(args, 0);
      return Variant();
    }
    return Variant::Text(name_);
  });
  AddMember(2020, u"Id", [this](CallKind, Args&) { return Long(id_); });
  AddAnimationSettingsMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  // Registered on shapes of every type; the handler itself refuses those that are not linked
  // media.
  AddLinkFormatMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddMediaTypeMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddShapeActionSettingsMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddMember(100, u"Left", [this](CallKind kind, Args& args) { return DoubleProperty(left, kind, args); });
  AddMember(101, u"Top", [this](CallKind kind, Args& args) { return DoubleProperty(top, kind, args); });
  // With the aspect ratio locked, a new width or height scales the other
  // side with it.
  for (auto [id, name, wide] : {std::tuple{102, u"Width", true}, std::tuple{103, u"Height", false}}) {
    // The table entry is copied into the handler, since the loop variable is gone by the time the
    // member is called.
    AddMember(id, name, [this, wide = wide](CallKind kind, Args& args) {
      double& side = wide ? width : height;
      double& other = wide ? height : width;
      // The old length must be read before the put overwrites it, as the ratio is taken from it. A
      // locked shape of 200 by 100 whose width is set to 300 gets height 100 * 300 / 200 = 150.
      double before = side;
      Variant v = DoubleProperty(side, kind, args);
      // A side of zero length gives no ratio to scale by, so then only the one side changes. The
      // finite test keeps a bad number from spreading to the other side.
      if (kind == CallKind::PropertyPut && lockAspectRatio && before > 0 && std::isfinite(side))
        other *= side / before;
      return v;
    });
  }
  AddMember(2011, u"Select", [this](CallKind, Args&) {
    std::shared_ptr<Slide> s = Lock(slide_);
    // Turning the result back into a weak pointer lets Lock treat a missing presentation, and
    // below a missing application, the same way as an expired owner.
    std::shared_ptr<Presentation> p = Lock(std::weak_ptr<Presentation>(s->GetPresentation()));
    std::shared_ptr<Application> app = Lock(std::weak_ptr<Application>(p->GetApplication()));
    // The assignment replaces the earlier selection; it does not add to it.
    app->selectedShapes = {Self(this)};
    return Variant();
  });
  // Switching the lock changes no size by itself. It takes effect in later Width, Height,
  // ScaleHeight and ScaleWidth calls.
  AddMember(134, u"LockAspectRatio", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      lockAspectRatio = BoolArg(args, 0);
      return Variant();
    }
    return MsoBool(lockAspectRatio);
  });
  // ScaleHeight and ScaleWidth: Factor, RelativeToOriginalSize (a shape
  // that is no picture has no original size), Scale (0 from the top left
  // corner, 1 from the middle, 2 from the bottom right).
  for (auto [id, name, height] :
       {std::tuple{135, u"ScaleHeight", true}, std::tuple{136, u"ScaleWidth", false}}) {
    AddMember(id, name, [this, height = height](CallKind, Args& args) {
      double factor = DoubleArg(args, 0);
      // NaN compares false with both limits, so it needs the finite test. A factor of 0 is allowed
      // and shrinks the side to nothing.
      if (!std::isfinite(factor) || factor < 0 || factor > 1e4)
        throw ComError(com::E_INVALIDARG, u"The scale factor is out of range");
      // A picture added here knows its own size.
      bool original = args.size() > 1 && !args[1].IsEmpty() && BoolArg(args, 1);
      // Checked before any side is changed, because the picture's own size is read further down
      // without another test.
      if (original && !picture)
        throw ComError(com::E_INVALIDARG, u"Only a picture can be scaled to its original size");
      int32_t from = args.size() > 2 && !args[2].IsEmpty() ? LongArg(args, 2) : 0;
      if (from < 0 || from > 2) throw ComError(com::E_INVALIDARG, u"The scale origin is out of range");
      // Half of the origin number is the share of the growth that goes to the left or top. With
      // start 50, size 100 and factor 2, the size becomes 200 and the start 50, 0 or -50 for
      // origin 0, 1 or 2.
      auto scale = [from](double& start, double& size, double f) {
        double grown = size * f;
        start -= (grown - size) * (from / 2.0);
        size = grown;
      };
      // Moves the start by the same rule, but towards a given length and not by a factor of the
      // present one.
      auto resize = [from](double& start, double& size, double want) {
        start -= (want - size) * (from / 2.0);
        size = want;
      };
      if (original) {
        // Relative to the picture's own size; a locked aspect ratio brings
        // the other side to the same share of its own size.
        if (height || lockAspectRatio) resize(top, this->height, picture->height * factor);
        // The present size does not count here. A picture of 400 by 300 scaled by 0.5 with a
        // locked ratio becomes 200 by 150, however far it was stretched before.
        if (!height || lockAspectRatio) resize(left, width, picture->width * factor);
      } else if (height) {
        scale(top, this->height, factor);
        // The second side uses the same origin, so a locked shape scaled from the middle keeps its
        // centre in both directions.
        if (lockAspectRatio) scale(left, width, factor);
      } else {
        scale(left, width, factor);
        if (lockAspectRatio) scale(top, this->height, factor);
      }
      if (auto s = slide_.lock())
        if (auto p = s->GetPresentation()) p->saved = false;
      return Variant();
    });
  }
  AddMember(130, u"Fill", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(FillOf(Self(this)));
  });
  for (auto [id, name, which] :
       {std::tuple{131, u"Line", &Shape::lineVisible}, std::tuple{132, u"Shadow", &Shape::shadowVisible},
        std::tuple{133, u"ThreeD", &Shape::threeDVisible}}) {
    // One handler serves three formats. The flag pointer also decides the default: only
    // lineVisible counts as shown when unset. The class names become LineFormat, ShadowFormat and
    // ThreeDFormat.
    AddMember(id, name, [this, name = name, which = which](CallKind kind, Args&) {
      OnlyGet(kind);
      return Variant::Object(
          VisibleFormat(Self(this), std::u16string(name) + u"Format", which, which == &Shape::lineVisible));
    });
  }
  AddMember(2012, u"Delete", [this](CallKind, Args&) {
    // The slide's list may have held the last owner of this shape, so nothing of the shape is read
    // after this call.
    Lock(slide_)->RemoveShape(this);
    return Variant();
  });
  AddShapeEditMembers(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
}

// ---- Slide

Slide::Slide(std::weak_ptr<Presentation> presentation, int32_t slideId, bool master)
    : DispatchObject(master ? u"Master" : u"Slide"),
      presentation_(std::move(presentation)),
      slideId_(slideId),
      master_(master),
      tags_(std::make_shared<Tags>()) {
  AddMember(1, u"Parent", [this](CallKind, Args&) { return Variant::Object(Lock(presentation_)); });
  // A fresh collection is built for each request, but its members look into the slide's own list,
  // so a collection kept by a caller shows shapes added or removed later.
  AddMember(2003, u"Shapes", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Slide> weak = Self(this);
    auto shapes = std::make_shared<Facade>(u"Shapes");
    shapes->Member(2, u"Count",
                   [weak](CallKind, Args&) { return Long(int32_t(Lock(weak)->Shapes().size())); });
    shapes->Member(0, u"Item", [weak](CallKind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      Facade::NeedArgs(args, 1);
      // Text is taken as a name even when it looks like a number: "2" looks for a shape of that
      // name. Names are compared exactly, and the first match wins.
      if (args[0].Type() == com::VarType::Bstr) {
        for (const auto& shape : s->Shapes())
          if (shape->Name() == args[0].TextValue()) return Variant::Object(shape);
        throw ComError(com::E_INVALIDARG, u"No shape is named " + args[0].TextValue());
      }
      return Variant::Object(s->Shapes()[Index(args, s->Shapes().size())]);
    });
    shapes->Member(2004, u"HasTitle", [weak](CallKind, Args&) {
      for (const auto& shape : Lock(weak)->Shapes())
        if (shape->isTitle) return MsoBool(true);
      return MsoBool(false);
    });
    // The first shape flagged as a title is returned. With none this raises an error, so callers
    // can ask HasTitle first.
    shapes->Member(2006, u"Title", [weak](CallKind, Args&) {
      for (const auto& shape : Lock(weak)->Shapes())
        if (shape->isTitle) return Variant::Object(shape);
      throw ComError(com::E_FAIL, u"The slide has no title placeholder");
    });
    // AddShape(Type, Left, Top, Width, Height) and AddTextbox(Orientation,
    // Left, Top, Width, Height): an auto shape or a text box saved with the
    // slide's drawing.
    for (auto [id, name, textBox] :
         {std::tuple{2005, u"AddShape", false}, std::tuple{2011, u"AddTextbox", true}}) {
      shapes->Member(id, name, [weak, textBox = textBox](CallKind, Args& args) {
        std::shared_ptr<Slide> s = Lock(weak);
        Facade::LongArg(args, 0);
        double l = Facade::DoubleArg(args, 1), t = Facade::DoubleArg(args, 2);
        double w = Facade::DoubleArg(args, 3), h = Facade::DoubleArg(args, 4);
        // Checked before the shape is made, so a refused call adds nothing. The finite tests are
        // needed because NaN is not less than 0 and would pass the size test.
        if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(w) || !std::isfinite(h) || w < 0 ||
            h < 0)
          throw ComError(com::E_INVALIDARG, u"The shape's position or size is out of range");
        // The empty name makes MakeShape build one from the new id, such as "Shape 7".
        auto shape = s->AddShape(textBox ? kTextBox : kAutoShape, u"");
        shape->madeHere = true;
        shape->left = l, shape->top = t, shape->width = w, shape->height = h;
        return Variant::Object(shape);
      });
    }
    shapes->Member(2008, u"AddOLEObject", [weak](CallKind, Args& args) {
      // Left, Top, Width, Height, ClassName (further arguments are taken
      // as given: no file, not linked, not as an icon).
      std::shared_ptr<Slide> s = Lock(weak);
      std::u16string cls = Facade::TextArg(args, 4);
      if (cls.empty()) throw ComError(com::E_INVALIDARG, u"An OLE object needs a class name");
      auto shape = s->AddShape(kOleControl, cls);
      // The class is stored apart from the name, which starts out the same: renaming the shape
      // must not change the class that OLEFormat reports.
      shape->oleClass = cls;
      shape->left = Facade::DoubleArg(args, 0), shape->top = Facade::DoubleArg(args, 1);
      shape->width = Facade::DoubleArg(args, 2), shape->height = Facade::DoubleArg(args, 3);
      // A registered control is made and drawn once, as the editing view
      // shows it; a save writes its stream into the file.
      MakeControl(*shape, cls);
      return Variant::Object(shape);
    });
    // These callbacks put the members into the collection made above. They capture it by reference
    // and so must be used up before this request returns.
    AddMediaObjectMember(weak, [&](com::DISPID id, const std::u16string& n, Handler h) {
      shapes->Member(id, n, std::move(h));
    });
    AddShapesEditMembers(weak, [&](com::DISPID id, const std::u16string& n, Handler h) {
      shapes->Member(id, n, std::move(h));
    });
    for (auto* add : {&AddPictureMember, &AddMediaObject2Member})
      (*add)(weak, [&](com::DISPID id, const std::u16string& n, Handler h) {
        shapes->Member(id, n, std::move(h));
      });
    return Variant::Object(shapes);
  });
  // The transition object keeps no values; each member reads or writes a field of the slide, so a
  // new object shows what an older one set.
  AddMember(2005, u"SlideShowTransition", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Slide> weak = Self(this);
    auto t = std::make_shared<Facade>(u"SlideShowTransition");
    t->Member(2007, u"Hidden", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        s->hidden = Facade::BoolArg(args, 0);
        return Variant();
      }
      return MsoBool(s->hidden);
    });
    t->Member(2008, u"AdvanceOnTime", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        s->advanceOnTime = Facade::BoolArg(args, 0);
        return Variant();
      }
      return MsoBool(s->advanceOnTime);
    });
    // Setting the time does not switch AdvanceOnTime on; the two are separate fields, and a caller
    // who wants a timed advance sets both.
    t->Member(2009, u"AdvanceTime", [weak](CallKind kind, Args& args) {
      return DoubleProperty(Lock(weak)->advanceTime, kind, args);
    });
    t->Member(2010, u"EntryEffect", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        s->entryEffect = Facade::LongArg(args, 0);
        return Variant();
      }
      return Long(s->entryEffect);
    });
    return Variant::Object(t);
  });
  AddTimeLineMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddSlideBackgroundMembers(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddSlideHyperlinksMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  // A master offers its hyperlinks under a second id as well. The callback drops the id it is
  // handed and registers the same name and handler as 2012.
  if (master)
    AddSlideHyperlinksMember(
        *this, [this](com::DISPID, const std::u16string& n, Handler h) { AddMember(2012, n, std::move(h)); });
  // The id belongs to the slide and does not change when slides move, unlike SlideIndex below,
  // which follows the slide's position.
  AddMember(2009, u"SlideID", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Long(slideId_);
  });
  AddMember(2010, u"Layout", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      // Only the number is stored. No placeholder is added, moved or removed; AddSlide is where a
      // layout makes a shape.
      layout = LongArg(args, 0);
      return Variant();
    }
    return Long(layout);
  });
  AddMember(2017, u"Tags", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(tags_);
  });
  AddMember(2018, u"SlideIndex", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Long(SlideIndex());
  });
  AddMember(2021, u"NotesPage", [this](CallKind kind, Args&) {
    // The notes page as far as callers read it: its body placeholder
    // (placeholder 2) holds the notes text.
    OnlyGet(kind);
    std::weak_ptr<Slide> weak = Self(this);
    // One body object is made per notes page and shared by the handlers below, so repeated
    // requests to the same page return the same object.
    auto body = std::make_shared<Facade>(u"Shape");
    body->Member(121, u"TextFrame", [weak](CallKind, Args&) {
      auto frame = std::make_shared<Facade>(u"TextFrame");
      frame->Member(2004, u"TextRange", [weak](CallKind, Args&) {
        auto range = std::make_shared<Facade>(u"TextRange");
        range->Member(0, u"Text", [weak](CallKind kind, Args& args) {
          std::shared_ptr<Slide> s = Lock(weak);
          if (kind == CallKind::PropertyPut) {
            s->notes = Facade::TextArg(args, 0);
            // The separate flag tells changed notes from notes that were only read, which the text
            // alone cannot show.
            s->notesChanged = true;
            if (auto p = s->GetPresentation()) p->saved = false;
            return Variant();
          }
          return Variant::Text(s->notes);
        });
        return Variant::Object(range);
      });
      return Variant::Object(frame);
    });
    auto shapes = std::make_shared<Facade>(u"Shapes");
    shapes->Member(2014, u"Placeholders", [body](CallKind, Args& args) {
      auto list = std::make_shared<Facade>(u"Placeholders");
      list->Member(0, u"Item", [body](CallKind, Args& args) {
        // Only number 2 is answered, whatever other placeholders a notes page usually has.
        if (Facade::LongArg(args, 0) != 2)
          throw ComError(com::DISP_E_BADINDEX, u"The notes page has no such placeholder");
        return Variant::Object(body);
      });
      // Callers write both Placeholders(2) and Placeholders.Item(2). With arguments the request is
      // passed on to the collection's default member, whose id is 0; without them the collection
      // itself is returned.
      if (!args.empty()) {
        Variant v;
        com::ErrorInfo e;
        com::HRESULT hr = list->Invoke(0, CallKind::Method, args, &v, &e);
        // Invoke reports failure as a code, so it is thrown again to reach the outer caller with
        // its description.
        if (com::Failed(hr)) throw ComError(hr, e.description);
        return v;
      }
      return Variant::Object(list);
    });
    // Adds Count and Item, through which the same notes can be read as Shapes(1).
    AddNotesShapesMembers(weak, [&](com::DISPID id, const std::u16string& n, Handler h) {
      shapes->Member(id, n, std::move(h));
    });
    auto page = std::make_shared<Facade>(u"SlideRange");
    page->Member(2003, u"Shapes", [shapes](CallKind, Args&) { return Variant::Object(shapes); });
    return Variant::Object(page);
  });
  AddMember(2030, u"Delete", [this](CallKind, Args&) {
    if (master_) throw ComError(com::E_FAIL, u"A master cannot be deleted");
    // The presentation's list may have held the last owner of this slide, so nothing of the slide
    // is read afterwards.
    Lock(presentation_)->RemoveSlide(this);
    return Variant();
  });
  AddMember(2031, u"MoveTo", [this](CallKind, Args& args) {
    std::shared_ptr<Presentation> p = Lock(presentation_);
    int32_t to = LongArg(args, 0);
    if (master_) throw ComError(com::E_FAIL, u"A master has no place among the slides");
    // MoveSlide would silently pull a number out of range to the nearest end, so the range is
    // checked here, where the caller can be told.
    if (to < 1 || size_t(to) > p->Slides().size())
      throw ComError(com::E_INVALIDARG, u"The index is out of range");
    p->MoveSlide(this, to);
    return Variant();
  });
  AddMember(2025, u"Export", [this](CallKind, Args& args) {
    // FileName, FilterName, ScaleWidth, ScaleHeight.
    ExportSlide(*this, TextArg(args, 0), TextArg(args, 1), args.size() > 2 ? LongArg(args, 2) : 0,
                args.size() > 3 ? LongArg(args, 3) : 0);
    return Variant();
  });
}

int32_t Slide::SlideIndex() const {
  // RemoveSlide clears the link to the presentation, so a slide that a caller still holds reports
  // its deletion here and does not answer an old position.
  if (presentation_.expired()) throw ComError(com::E_FAIL, u"The slide was deleted");
  return index_;
}

// Makes the shape and puts it at the end of the list. The list and the caller share the shape, so
// fields set on the result are the slide's own.
std::shared_ptr<Shape> Slide::AddShape(int32_t type, const std::u16string& name) {
  auto shape = MakeShape(type, name);
  shapes_.push_back(shape);
  if (auto p = presentation_.lock()) p->saved = false;
  return shape;
}

// A position beyond the end appends. The shape's link to its slide is not touched here, so it
// should already belong to this slide.
void Slide::InsertShape(std::shared_ptr<Shape> shape, size_t at) {
  shapes_.insert(shapes_.begin() + ptrdiff_t(std::min(at, shapes_.size())), std::move(shape));
  if (auto p = presentation_.lock()) p->saved = false;
}

// Takes the shape out of the list and nothing more. Unlike RemoveShape, it keeps the shape's
// effects and records no deletion, so the shape can be put back with InsertShape.
bool Slide::DetachShape(const Shape* shape) {
  auto it = std::find_if(shapes_.begin(), shapes_.end(), [&](const auto& s) { return s.get() == shape; });
  if (it == shapes_.end()) return false;
  shapes_.erase(it);
  if (auto p = presentation_.lock()) p->saved = false;
  return true;
}

// Makes a shape that belongs to this slide but is not yet in its list; AddShape or InsertShape
// puts it there. The id comes from a counter that goes up with each call, whether or not the shape
// is ever inserted.
std::shared_ptr<Shape> Slide::MakeShape(int32_t type, const std::u16string& name) {
  int32_t id = nextShapeId_++;
  std::u16string n = name.empty() ? u"Shape " + std::u16string(u"") : name;
  if (name.empty()) {
    std::string digits = std::to_string(id);
    // The digits are ASCII, so each char can be widened to char16_t one by one.
    n += std::u16string(digits.begin(), digits.end());
  }
  return std::make_shared<Shape>(Self(this), id, type, n);
}

// Deletes a shape with all that depends on it in the slide's timing, and notes its file id. A
// shape that is not in the list changes nothing and gives false.
bool Slide::RemoveShape(const Shape* shape) {
  auto it = std::find_if(shapes_.begin(), shapes_.end(), [&](const auto& s) { return s.get() == shape; });
  if (it == shapes_.end()) return false;
  if ((*it)->fileShapeId > 0) deletedFileShapes.insert((*it)->fileShapeId);
  // The shape's effects and the sequences its click starts go with it.
  auto ofShape = [shape](const std::shared_ptr<TimingEffect>& e) { return e->shape.lock().get() == shape; };
  // The timing is marked as changed only if something in it really went. Two totals are taken
  // before and after: main effects plus interactive sequences, and effects inside those sequences.
  // Removal can only lower them, so equal totals mean that nothing was removed.
  size_t before = timing.main.size() + timing.interactive.size();
  size_t effectsBefore = 0, effectsAfter = 0;
  for (auto& seq : timing.interactive) effectsBefore += seq.effects.size();
  timing.main.erase(std::remove_if(timing.main.begin(), timing.main.end(), ofShape), timing.main.end());
  auto& inter = timing.interactive;
  // A sequence started by clicking this shape goes as a whole, including its effects on other
  // shapes, since nothing could start it any more.
  inter.erase(
      std::remove_if(inter.begin(), inter.end(),
                     [shape](const InteractiveSequence& q) { return q.trigger.lock().get() == shape; }),
      inter.end());
  for (auto& seq : inter) {
    seq.effects.erase(std::remove_if(seq.effects.begin(), seq.effects.end(), ofShape), seq.effects.end());
    effectsAfter += seq.effects.size();
  }
  if (timing.main.size() + inter.size() != before || effectsAfter != effectsBefore) timing.changed = true;
  // Must come after the timing is cleaned. The effects hold the shape weakly, and if this list
  // held its last owner, their pointers would be empty by then and match nothing.
  shapes_.erase(it);
  if (auto p = presentation_.lock()) p->saved = false;
  return true;
}

// ---- Presentation

namespace {

// The object keeps which list it belongs to and a position in it, and looks the entry up at each
// call instead of holding a reference, which would break when the vector grows.
DispatchPtr PropertyObject(const std::weak_ptr<Presentation>& weak, bool custom, size_t at) {
  auto list = [weak, custom]() -> std::vector<DocumentProperty>& {
    std::shared_ptr<Presentation> p = Lock(weak);
    return custom ? p->CustomProperties() : p->BuiltInProperties();
  };
  auto prop = std::make_shared<Facade>(u"DocumentProperty");
  prop->Member(3, u"Name", [list, at](CallKind, Args&) { return Variant::Text(list().at(at).name); });
  prop->Member(0, u"Value", [list, at, weak](CallKind kind, Args& args) {
    DocumentProperty& d = list().at(at);
    if (kind == CallKind::PropertyPut) {
      Facade::NeedArgs(args, 1);
      d.value = args[0];
      Lock(weak)->saved = false;
      return Variant();
    }
    return d.value;
  });
  prop->Member(6, u"Type", [list, at](CallKind, Args&) { return Long(list().at(at).type); });
  prop->Member(7, u"Delete", [list, at, weak, custom](CallKind, Args&) {
    if (!custom) throw ComError(com::E_FAIL, u"Built-in properties cannot be deleted");
    std::vector<DocumentProperty>& l = list();
    // Checked again, because entries may have been deleted since this object was made, which
    // leaves the list shorter than its position.
    if (at >= l.size()) throw ComError(com::E_INVALIDARG, u"The document property is gone");
    l.erase(l.begin() + std::ptrdiff_t(at));
    Lock(weak)->saved = false;
    return Variant();
  });
  return prop;
}

DispatchPtr PropertiesObject(const std::weak_ptr<Presentation>& weak, bool custom) {
  auto list = [weak, custom]() -> std::vector<DocumentProperty>& {
    std::shared_ptr<Presentation> p = Lock(weak);
    return custom ? p->CustomProperties() : p->BuiltInProperties();
  };
  auto props = std::make_shared<Facade>(u"DocumentProperties");
  props->Member(4, u"Count", [list](CallKind, Args&) { return Long(int32_t(list().size())); });
  props->Member(0, u"Item", [list, weak, custom](CallKind, Args& args) {
    Facade::NeedArgs(args, 1);
    std::vector<DocumentProperty>& l = list();
    // Text looks a property up by name; anything else is taken as a 1-based position.
    if (args[0].Type() == com::VarType::Bstr) {
      // Office matches property names without regard to case.
      std::u16string want = base::AsciiUpper(args[0].TextValue());
      for (size_t i = 0; i < l.size(); ++i)
        if (base::AsciiUpper(l[i].name) == want) return Variant::Object(PropertyObject(weak, custom, i));
      throw ComError(com::E_INVALIDARG, u"No document property is named " + args[0].TextValue());
    }
    return Variant::Object(PropertyObject(weak, custom, Index(args, l.size())));
  });
  props->Member(5, u"Add", [list, weak, custom](CallKind, Args& args) {
    // Name, LinkToContent, Type, Value.
    if (!custom) throw ComError(com::E_FAIL, u"Built-in properties cannot be added");
    std::u16string name = Facade::TextArg(args, 0);
    if (Facade::BoolArg(args, 1)) throw ComError(com::E_NOTIMPL, u"Linked properties are not kept");
    int32_t type = Facade::LongArg(args, 2);
    Facade::NeedArgs(args, 4);
    std::vector<DocumentProperty>& l = list();
    std::u16string want = base::AsciiUpper(name);
    // All checks run before the list is touched, so a refused property leaves both the list and
    // the saved flag as they were.
    for (const DocumentProperty& d : l)
      if (base::AsciiUpper(d.name) == want)
        throw ComError(com::E_INVALIDARG, u"A document property is already named " + name);
    if (name.empty() || type < 1 || type > 4) throw ComError(com::E_INVALIDARG, u"Bad document property");
    Variant v = args[3];
    // Type 4 is text, so its value is turned into text whatever was passed. Values of types 1 to 3
    // are stored as given.
    if (type == 4) v = Variant::Text(Facade::TextArg(args, 3));
    l.push_back(DocumentProperty{name, v, type});
    Lock(weak)->saved = false;
    return Variant::Object(PropertyObject(weak, custom, l.size() - 1));
  });
  return props;
}

}  // namespace

Presentation::Presentation(std::weak_ptr<Application> application, std::u16string fullName)
    : DispatchObject(u"Presentation"),
      application_(std::move(application)),
      fullName_(std::move(fullName)),
      tags_(std::make_shared<Tags>()) {
  // The built-in list starts with these five, all empty text. Add and Delete refuse this list, so
  // callers can change the values but not the set.
  for (const char16_t* name : {u"Title", u"Subject", u"Author", u"Keywords", u"Comments"})
    builtIn_.push_back(DocumentProperty{name, Variant::Text(u""), 4});
  AddMember(2001, u"Application", [this](CallKind, Args&) { return Variant::Object(Lock(application_)); });
  for (auto [id, name, title] :
       {std::tuple{2003, u"SlideMaster", false}, std::tuple{2004, u"TitleMaster", true}}) {
    AddMember(id, name, [this, title = title](CallKind kind, Args&) {
      OnlyGet(kind);
      // The field is read at each request, not at construction, so a master set later is found.
      const std::shared_ptr<Slide>& master = title ? titleMaster : slideMaster;
      if (!master)
        throw ComError(com::E_FAIL, title ? u"The presentation has no title master"
                                          : u"The presentation has no slide master");
      return Variant::Object(master);
    });
  }
  AddMember(2005, u"HasTitleMaster", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return MsoBool(titleMaster != nullptr);
  });
  AddMember(2011, u"Slides", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Presentation> weak = Self(this);
    auto slides = std::make_shared<Facade>(u"Slides");
    slides->Member(11, u"Count",
                   [weak](CallKind, Args&) { return Long(int32_t(Lock(weak)->Slides().size())); });
    // Takes only a position. A slide id goes through FindBySlideID, since the two numbers differ
    // as soon as slides are moved.
    slides->Member(0, u"Item", [weak](CallKind, Args& args) {
      std::shared_ptr<Presentation> p = Lock(weak);
      return Variant::Object(p->Slides()[Index(args, p->Slides().size())]);
    });
    slides->Member(2003, u"FindBySlideID", [weak](CallKind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak)->FindSlide(Facade::LongArg(args, 0));
      if (!s) throw ComError(com::E_INVALIDARG, u"No slide has this id");
      return Variant::Object(s);
    });
    // Arguments are the 1-based index and the layout. Unlike MoveTo, an index out of range is
    // accepted, and AddSlide pulls it to the nearest end.
    slides->Member(2004, u"Add", [weak](CallKind, Args& args) {
      return Variant::Object(Lock(weak)->AddSlide(Facade::LongArg(args, 0), Facade::LongArg(args, 1)));
    });
    return Variant::Object(slides);
  });
  AddMember(2012, u"PageSetup", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Presentation> weak = Self(this);
    auto setup = std::make_shared<Facade>(u"PageSetup");
    // Writes only the page size; shapes already on the slides keep their positions and sizes.
    setup->Member(2004, u"SlideHeight", [weak](CallKind kind, Args& args) {
      return DoubleProperty(Lock(weak)->slideHeight, kind, args);
    });
    setup->Member(2005, u"SlideWidth", [weak](CallKind kind, Args& args) {
      return DoubleProperty(Lock(weak)->slideWidth, kind, args);
    });
    return Variant::Object(setup);
  });
  AddMember(2013, u"Tags", [this](CallKind, Args&) { return Variant::Object(tags_); });
  AddMember(2014, u"BuiltInDocumentProperties",
            [this](CallKind, Args&) { return Variant::Object(PropertiesObject(Self(this), false)); });
  AddMember(2015, u"CustomDocumentProperties",
            [this](CallKind, Args&) { return Variant::Object(PropertiesObject(Self(this), true)); });
  AddMember(2016, u"SlideShowSettings", [this](CallKind, Args&) {
    std::weak_ptr<Presentation> weak = Self(this);
    auto settings = std::make_shared<Facade>(u"SlideShowSettings");
    // Ids are given out in the order of the names, StartingSlide 2001 to ShowWithAnimation 2008.
    // Reordering the list or inserting a name would change the ids that callers use.
    com::DISPID id = 2001;
    for (const char16_t* name :
         {u"StartingSlide", u"EndingSlide", u"RangeType", u"ShowType", u"LoopUntilStopped", u"AdvanceMode",
          u"ShowWithNarration", u"ShowWithAnimation"}) {
      std::u16string n = name;
      settings->Member(id++, n, [weak, n](CallKind kind, Args& args) {
        // The values live in the presentation, so they survive this settings object, and one that
        // was never set reads as 0.
        return PropertyBag(Lock(weak)->ShowSettings(), n, kind, args);
      });
    }
    settings->Member(2010, u"Run", [weak](CallKind, Args&) {
      std::shared_ptr<Presentation> p = Lock(weak);
      std::shared_ptr<Application> app = Lock(std::weak_ptr<Application>(p->GetApplication()));
      auto window = std::make_shared<SlideShowWindow>(p);
      // Appending keeps the shows in the order they were started, which the search for the newest
      // one in SlideShowWindow relies on.
      app->slideShows.push_back(window);
      return Variant::Object(window);
    });
    return Variant::Object(settings);
  });
  AddMember(2023, u"ReadOnly", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return MsoBool(readOnly);
  });
  AddMember(2024, u"FullName", [this](CallKind, Args&) { return Variant::Text(fullName_); });
  AddMember(2025, u"Name", [this](CallKind, Args&) { return Variant::Text(Name()); });
  AddMember(2026, u"Path", [this](CallKind, Args&) { return Variant::Text(Path()); });
  // The flag can also be set by the caller. It does not hold back a save: SaveTo writes whether or
  // not the presentation counts as saved.
  AddMember(2027, u"Saved", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      saved = BoolArg(args, 0);
      return Variant();
    }
    return MsoBool(saved);
  });
  AddMember(2035, u"Save", [this](CallKind, Args&) {
    com::ErrorInfo e;
    HRESULT hr = Save(&e);
    // The save functions return codes; here a failure becomes an exception so that the caller
    // receives its description.
    if (com::Failed(hr)) throw ComError(hr, e.description);
    return Variant();
  });
  // SaveAs and SaveCopyAs: FileName, FileFormat (only the presentation
  // format: ppSaveAsPresentation 1 or ppSaveAsDefault 11), EmbedTrueTypeFonts.
  for (auto [id, name, copy] : {std::tuple{2036, u"SaveAs", false}, std::tuple{2038, u"SaveCopyAs", true}}) {
    AddMember(id, name, [this, copy = copy](CallKind, Args& args) {
      std::u16string path = TextArg(args, 0);
      // A left-out or empty format means the presentation format. The check comes before any save
      // begins, so an unsupported format also fires no save event.
      if (args.size() > 1 && !args[1].IsEmpty()) {
        int32_t format = LongArg(args, 1);
        if (format != 1 && format != 11)
          throw ComError(com::E_NOTIMPL, u"Only .ppt presentations are written; nothing was written");
      }
      com::ErrorInfo e;
      HRESULT hr = copy ? SaveCopyAs(path, &e) : SaveAs(path, &e);
      if (com::Failed(hr)) throw ComError(hr, e.description);
      return Variant();
    });
  }
  AddSlideShowWindowMember(
      *this, [this](com::DISPID id, const std::u16string& n, Handler h) { AddMember(id, n, std::move(h)); });
  AddMember(2039, u"Close", [this](CallKind, Args&) {
    // Closing may release the presentation, so nothing of it is read after this call.
    Lock(application_)->Close(this);
    return Variant();
  });
}

// Both kinds of slash count as separators. "dir/b.ppt" gives "b.ppt", and a name without a slash
// is returned whole.
std::u16string Presentation::Name() const {
  size_t slash = fullName_.find_last_of(u"/\\");
  return slash == std::u16string::npos ? fullName_ : fullName_.substr(slash + 1);
}

// The result has no slash at its end: "dir/b.ppt" gives "dir". A bare file name gives empty text.
std::u16string Presentation::Path() const {
  size_t slash = fullName_.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : fullName_.substr(0, slash);
}

// Slides come first in their order, then the slide master and the title master where present. The
// result is a copy that shares ownership, so the presentation's list may change while a caller
// walks it.
std::vector<std::shared_ptr<Slide>> Presentation::SlidesAndMasters() const {
  std::vector<std::shared_ptr<Slide>> all = slides_;
  for (const auto& m : {slideMaster, titleMaster})
    if (m) all.push_back(m);
  return all;
}

// The map holds plain pointers, valid only while slides_ owns the slides. Code that adds or
// removes a slide must therefore change both.
std::shared_ptr<Slide> Presentation::FindSlide(int32_t slideId) const {
  auto it = byId_.find(slideId);
  return it == byId_.end() ? nullptr : Self(it->second);
}

std::shared_ptr<Slide> Presentation::AddSlide(int32_t index, int32_t layout) {
  int32_t id = nextSlideId_;
  while (byId_.count(id) && id < INT32_MAX) ++id;
  // The loop above also stops at the largest id, so a second look tells whether that last id is
  // free or taken.
  if (byId_.count(id)) throw ComError(com::E_FAIL, u"No slide id is left");
  // Staying at the largest value avoids an overflow; the next call then searches from there and
  // fails if it is taken.
  nextSlideId_ = id < INT32_MAX ? id + 1 : id;
  auto slide = std::make_shared<Slide>(Self(this), id);
  slide->layout = layout;
  // With 3 slides, index 0 or 1 inserts at the front, 2 makes the new slide the second, and 4 or
  // more appends it.
  size_t at = index < 1 ? 0 : std::min(size_t(index - 1), slides_.size());
  slides_.insert(slides_.begin() + ptrdiff_t(at), slide);
  byId_[id] = slide.get();
  Renumber();
  saved = false;
  if (layout == 11) {
    // Title only: the title placeholder across the top of the slide.
    auto title = slide->AddShape(kPlaceholder, u"Title 1");
    title->isTitle = title->madeHere = true;
    // The title is placed by shares of the page. On a page of 720 by 540 it gets left 36, top
    // 21.6, width 648 and height 91.8.
    title->left = slideWidth * 0.05, title->top = slideHeight * 0.04;
    title->width = slideWidth * 0.9, title->height = slideHeight * 0.17;
  }
  return slide;
}

// Takes a slide out and notes its id as deleted. The id and the link to the presentation are dealt
// with before the list entry goes, since erasing it may destroy the slide.
bool Presentation::RemoveSlide(const Slide* slide) {
  auto it = std::find_if(slides_.begin(), slides_.end(), [&](const auto& s) { return s.get() == slide; });
  if (it == slides_.end()) return false;
  deletedSlides_.insert((*it)->slideId_);
  byId_.erase((*it)->slideId_);
  (*it)->presentation_.reset();
  slides_.erase(it);
  Renumber();
  saved = false;
  return true;
}

bool Presentation::MoveSlide(const Slide* slide, int32_t index) {
  auto it = std::find_if(slides_.begin(), slides_.end(), [&](const auto& s) { return s.get() == slide; });
  if (it == slides_.end()) return false;
  // Erasing drops the list's ownership, so this copy keeps the slide alive until it is inserted
  // again.
  std::shared_ptr<Slide> keep = *it;
  slides_.erase(it);
  // The size is taken after the erase, so the index is the slide's final place. Moving A in A, B,
  // C, D to 3 gives B, C, A, D.
  size_t at = index < 1 ? 0 : std::min(size_t(index - 1), slides_.size());
  slides_.insert(slides_.begin() + ptrdiff_t(at), keep);
  Renumber();
  saved = false;
  return true;
}

// Appends a slide under a given id and answers null if the id is taken, where AddSlide would look
// for a free one. Like the other list changes, it leaves the presentation marked as unsaved.
std::shared_ptr<Slide> Presentation::AddSlideWithId(int32_t slideId) {
  if (byId_.count(slideId)) return nullptr;
  auto slide = std::make_shared<Slide>(Self(this), slideId);
  slides_.push_back(slide);
  slide->index_ = int32_t(slides_.size());
  byId_[slideId] = slide.get();
  // Keeps the counter above the ids in use: with the counter at 256, adding id 300 moves it to
  // 301, and a lower id leaves it alone.
  if (slideId >= nextSlideId_ && slideId < INT32_MAX) nextSlideId_ = slideId + 1;
  saved = false;
  return slide;
}

// Each slide stores its own 1-based position, so every insertion, removal or move within slides_
// has to be followed by this.
void Presentation::Renumber() {
  for (size_t i = 0; i < slides_.size(); ++i) slides_[i]->index_ = int32_t(i + 1);
}

HRESULT Presentation::Save(com::ErrorInfo* error) { return SaveTo(fullName_, SaveKind::Save, error); }

HRESULT Presentation::SaveAs(const std::u16string& path, com::ErrorInfo* error) {
  return SaveTo(path, SaveKind::SaveAs, error);
}

HRESULT Presentation::SaveCopyAs(const std::u16string& path, com::ErrorInfo* error) {
  return SaveTo(path, SaveKind::Copy, error);
}

// The common path of Save, SaveAs and SaveCopyAs: check, ask the handlers, write, then update the
// state. Failures come back as a code with a description, and error may be null.
HRESULT Presentation::SaveTo(const std::u16string& target, SaveKind kind, com::ErrorInfo* error) {
  auto fail = [&](HRESULT hr, const std::u16string& text) {
    if (error) error->description = text;
    return hr;
  };
  std::shared_ptr<Application> app = application_.lock();
  if (!app) return fail(com::E_FAIL, u"The presentation was closed");
  // Applies to all three kinds, because the writers are given the present file's name as well as
  // the target.
  if (fullName_.empty())
    return fail(com::E_NOTIMPL,
                u"A presentation made here has no .ppt file to save into yet; nothing was written");
  if (target.empty()) return fail(com::E_INVALIDARG, u"A file name is needed to save the presentation");
  // Read-only stops only writing over the file itself; SaveAs and SaveCopyAs may still write to
  // another name.
  if (kind == SaveKind::Save && readOnly)
    return fail(com::E_ACCESSDENIED, u"The presentation is read-only: " + fullName_);
  std::shared_ptr<Presentation> self = Self(this);  // alive while handlers run
  if (kind != SaveKind::Copy) {
    // The event lets handlers prepare the save; a handler may cancel it.
    Args args{Variant::Object(self), Variant::Bool(false)};
    // Fired before the write, so changes made by handlers are included in the file. A handler
    // cancels by setting the second argument to true; a value that does not read as a boolean
    // counts as no.
    app->Events().Fire(kEventPresentationBeforeSave, args);
    if (args[1].ToBool().value_or(false)) return fail(com::E_ABORT, u"The save was cancelled");
  }
  HRESULT hr;
  if (kind == SaveKind::Copy) {
    // The guard has to stay in scope across the write. A copy returns from here: it fires no
    // events and leaves the name, the read-only state and the saved flag as they were.
    SavedIdsKept keep(*this);
    return WritePresentationCopy(*this, fullName_, target, error);
  }
  hr = WritePresentationFile(*this, fullName_, target, error);
  // After a failure the old name and flags stand, so the presentation still counts as belonging to
  // its former file.
  if (com::Failed(hr)) return hr;
  MarkShapesSaved(*this);
  fullName_ = target;
  // The presentation now belongs to the file just written, so a later plain Save must not be
  // refused.
  if (kind == SaveKind::SaveAs) readOnly = false;
  saved = true;
  MarkAnimationsSaved(*this);
  Args args{Variant::Object(self)};
  // Fired last, so handlers find the new name and the saved flag already set. It has no cancel
  // argument, since the file is already written.
  app->Events().Fire(kEventPresentationSave, args);
  return com::S_OK;
}

}  // namespace platform::powerpoint
