/*
 * Registers slide members that read and change two flags and the slide's own background colour.
 * AddSlideBackgroundMembers hands three handlers to the caller's adder, and Background leads on
 * through small objects built anew at each call down to the colour. Those objects hold only a weak
 * reference and lock the slide again at each use, so they neither keep a slide alive nor work on
 * one that is gone. A write goes straight into the slide's fields and marks its presentation
 * unsaved. The colour can be set only after FollowMasterBackground has been turned off.
 */
#include "powerpoint/StagingMembers.h"

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

// Makes the protected registration and argument helpers of DispatchObject usable from free
// functions and lambdas, so a small object needs no class of its own.
class Member : public DispatchObject {
public:
  explicit Member(std::u16string className) : DispatchObject(std::move(className)) {}
  void Add(com::DISPID id, const std::u16string& name, Handler handler) {
    AddMember(id, name, std::move(handler));
  }
  using DispatchObject::BoolArg;
  using DispatchObject::LongArg;
};

std::shared_ptr<Slide> Lock(const std::weak_ptr<Slide>& weak) {
  std::shared_ptr<Slide> s = weak.lock();
  if (!s) throw ComError(com::E_FAIL, u"The slide was deleted");
  return s;
}

// A slide that belongs to no presentation is changed without marking anything.
void Touch(Slide& s) {
  if (auto p = s.GetPresentation()) p->saved = false;
}

// True is the integer -1 here, not a boolean variant.
Variant MsoBool(bool v) { return Variant::I4(v ? -1 : 0); }

// A flag of the slide as an Office boolean property.
Variant FlagProperty(const std::weak_ptr<Slide>& weak, bool Slide::*flag, CallKind kind, Args& args) {
  std::shared_ptr<Slide> s = Lock(weak);
  if (kind == CallKind::PropertyPut) {
    (*s).*flag = Member::BoolArg(args, 0);
    Touch(*s);
    return Variant();
  }
  return MsoBool((*s).*flag);
}

DispatchPtr BackgroundFill(const std::weak_ptr<Slide>& weak) {
  auto fill = std::make_shared<Member>(u"FillFormat");
  fill->Add(101, u"Solid", [weak](CallKind, Args&) {
    std::shared_ptr<Slide> s = Lock(weak);
    if (s->followMasterBackground) throw ComError(com::E_FAIL, u"The slide follows the master's background");
    // A colour set earlier is kept; only a slide without one becomes white.
    s->backgroundColor = s->backgroundColor.value_or(0xFFFFFF);
    Touch(*s);
    return Variant();
  });
  fill->Add(102, u"Type", [weak](CallKind, Args&) {
    std::shared_ptr<Slide> s = Lock(weak);
    return Variant::I4(s->backgroundColor ? 1 : -2);  // solid, or the master's (mixed)
  });
  fill->Add(103, u"ForeColor", [weak](CallKind, Args&) {
    auto color = std::make_shared<Member>(u"ColorFormat");
    color->Add(0, u"RGB", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Slide> s = Lock(weak);
      if (kind == CallKind::PropertyPut) {
        if (s->followMasterBackground)
          throw ComError(com::E_FAIL, u"The slide follows the master's background");
        int32_t rgb = Member::LongArg(args, 0);
        // Checked while still signed: -1 cast to unsigned would become 0xFFFFFFFF and be stored as
        // a colour.
        if (rgb < 0 || rgb > 0xFFFFFF) throw ComError(com::E_INVALIDARG, u"The colour is out of range");
        s->backgroundColor = uint32_t(rgb);
        Touch(*s);
        return Variant();
      }
      return Variant::I4(int32_t(s->backgroundColor.value_or(0xFFFFFF)));
    });
    return Variant::Object(color);
  });
  return fill;
}

}  // namespace

void AddSlideBackgroundMembers(Slide& slide, const MemberAdder& add) {
  Slide* self = &slide;
  // The weak reference is made when a member is called, not here, because shared_from_this works
  // only once a shared_ptr owns the slide.
  auto weak = [self] {
    return std::weak_ptr<Slide>(std::static_pointer_cast<Slide>(self->shared_from_this()));
  };
  add(2041, u"DisplayMasterShapes", [weak](CallKind kind, Args& args) {
    return FlagProperty(weak(), &Slide::displayMasterShapes, kind, args);
  });
  add(2042, u"FollowMasterBackground", [weak](CallKind kind, Args& args) {
    return FlagProperty(weak(), &Slide::followMasterBackground, kind, args);
  });
  add(2007, u"Background", [weak](CallKind kind, Args&) {
    auto background = std::make_shared<Member>(u"ShapeRange");
    std::weak_ptr<Slide> w = weak();
    background->Add(107, u"Fill", [w](CallKind, Args&) { return Variant::Object(BackgroundFill(w)); });
    return Variant::Object(background);
  });
}

}  // namespace platform::powerpoint
