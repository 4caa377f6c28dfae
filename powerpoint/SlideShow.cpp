// The slide-show window and its view: going to a slide, next and previous
// through the click steps of each slide, the show position and exit.
#include <algorithm>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

constexpr int32_t kRunning = 1, kDone = 5;

int32_t Setting(Presentation& p, const std::u16string& name, int32_t otherwise) {
  auto it = p.ShowSettings().find(name);
  if (it == p.ShowSettings().end()) return otherwise;
  return it->second.ToLong().value_or(otherwise);
}

}  // namespace

SlideShowWindow::SlideShowWindow(std::shared_ptr<Presentation> presentation)
    : DispatchObject(u"SlideShowWindow"), presentation_(presentation) {
  int32_t count = int32_t(presentation->Slides().size());
  first_ = 1, last_ = count;
  // A slide range (range type 2) limits the show to its slides.
  if (Setting(*presentation, u"RangeType", 1) == 2) {
    first_ = std::clamp(Setting(*presentation, u"StartingSlide", 1), 1, std::max(count, 1));
    last_ = std::clamp(Setting(*presentation, u"EndingSlide", count), first_, std::max(count, 1));
  }
  // The first slide of the range that is not hidden; a show with none is
  // done at once.
  position_ = 0, state_ = kDone;
  for (int32_t i = first_; i <= last_; ++i)
    if (Shown(i)) {
      position_ = i, state_ = kRunning;
      break;
    }
  AddMember(2001, u"View", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    // The view's members act on the window: the view is the same object.
    return Variant::Object(shared_from_this());
  });
  AddMember(2002, u"Presentation", [this](CallKind, Args&) {
    std::shared_ptr<Presentation> p = presentation_.lock();
    if (!p) throw ComError(com::E_FAIL, u"The presentation was closed");
    return Variant::Object(p);
  });
  AddMember(2010, u"Slide", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::shared_ptr<Slide> s = Current();
    if (!s) throw ComError(com::E_FAIL, u"The slide show shows no slide");
    return Variant::Object(s);
  });
  AddMember(2011, u"CurrentShowPosition", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(position_);
  });
  AddMember(2012, u"State", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::I4(state_);
  });
  AddMember(2013, u"GotoSlide", [this](CallKind, Args& args) {
    GoToSlide(LongArg(args, 0));
    return Variant();
  });
  AddMember(2014, u"Next", [this](CallKind, Args&) {
    Next();
    return Variant();
  });
  AddMember(2015, u"Previous", [this](CallKind, Args&) {
    Previous();
    return Variant();
  });
  AddMember(2016, u"Exit", [this](CallKind, Args&) {
    Exit();
    return Variant();
  });
  AddMember(2019, u"PointerType", [this](CallKind kind, Args& args) {
    if (kind == CallKind::PropertyPut) {
      pointerType = LongArg(args, 0);
      return Variant();
    }
    return Variant::I4(pointerType);
  });
  // The window's Activate (its view's members share this object, so it has
  // an id of its own here): the show's presentation becomes the active one.
  AddMember(2040, u"Activate", [this](CallKind, Args&) {
    std::shared_ptr<Presentation> p = presentation_.lock();
    if (!p) throw ComError(com::E_FAIL, u"The presentation was closed");
    if (std::shared_ptr<Application> app = p->GetApplication()) app->Activate(p.get());
    return Variant();
  });
  AddMember(2017, u"GetClickIndex", [this](CallKind, Args&) { return Variant::I4(click_); });
  AddMember(2018, u"GetClickCount", [this](CallKind, Args&) {
    std::shared_ptr<Slide> s = Current();
    return Variant::I4(s ? std::max(s->clickSteps, 0) : 0);
  });
}

std::shared_ptr<Slide> SlideShowWindow::Current() const {
  std::shared_ptr<Presentation> p = presentation_.lock();
  if (!p || position_ < 1 || size_t(position_) > p->Slides().size()) return nullptr;
  return p->Slides()[size_t(position_ - 1)];
}

bool SlideShowWindow::Shown(int32_t index) const {
  std::shared_ptr<Presentation> p = presentation_.lock();
  return p && index >= first_ && index <= last_ && size_t(index) <= p->Slides().size() &&
         !p->Slides()[size_t(index - 1)]->hidden;
}

void SlideShowWindow::GoToSlide(int32_t index) {
  std::shared_ptr<Presentation> p = presentation_.lock();
  if (!p || index < 1 || size_t(index) > p->Slides().size())
    throw ComError(com::E_INVALIDARG, u"The slide index is out of range");
  // Going to a slide shows it even when it is hidden, from its first click.
  position_ = index, click_ = 0, state_ = kRunning;
}

void SlideShowWindow::Next() {
  if (state_ == kDone) return;
  if (std::shared_ptr<Slide> s = Current(); s && click_ < s->clickSteps) {
    ++click_;
    return;
  }
  for (int32_t i = std::max(position_ + 1, first_); i <= last_; ++i)
    if (Shown(i)) {
      position_ = i, click_ = 0;
      return;
    }
  state_ = kDone;  // past the last slide: the show's end
}

void SlideShowWindow::Previous() {
  if (state_ == kDone) {
    state_ = kRunning;  // back from the end to the last slide as it was left
    if (Current()) return;
  }
  if (click_ > 0) {
    --click_;
    return;
  }
  for (int32_t i = std::min(position_ - 1, last_); i >= first_; --i)
    if (Shown(i)) {
      position_ = i;
      std::shared_ptr<Slide> s = Current();
      click_ = s ? std::max(s->clickSteps, 0) : 0;  // a slide gone back to shows all its builds
      return;
    }
}

void SlideShowWindow::Exit() {
  std::shared_ptr<Presentation> p = presentation_.lock();
  std::shared_ptr<Application> app = p ? p->GetApplication() : nullptr;
  state_ = kDone;
  if (!app) return;
  auto& shows = app->slideShows;
  shows.erase(std::remove_if(shows.begin(), shows.end(), [this](const auto& w) { return w.get() == this; }),
              shows.end());
}

}  // namespace platform::powerpoint
