/*
 * Answers automation calls on the application by building small objects on demand: the constructor
 * registers members by number and name, and several handlers return a new Facade whose own
 * handlers read the live state. Those nested handlers hold a weak pointer and lock it on each
 * call, so a facade kept by a caller does not keep the application alive. The presentation list,
 * the active pointer, the current slide and the selected shapes are shared state. Activate and
 * Close move them together, so that slide and selection belong to the active presentation.
 */
#include <algorithm>

#include "platform/com/Classes.h"
#include "powerpoint/CommandBars.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/Facade.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

// Turns an ended application into a COM error, so handlers can use the result without a null test.
// Holding the returned pointer keeps the application alive while it is in use.
std::shared_ptr<Application> LockApp(const std::weak_ptr<Application>& w) {
  std::shared_ptr<Application> a = w.lock();
  if (!a) throw ComError(com::E_FAIL, u"The application has ended");
  return a;
}

// Adds the same kind of check for the presentation: windowless ones never become active, so this
// can throw while presentations are open.
std::shared_ptr<Presentation> Active(const std::weak_ptr<Application>& w) {
  std::shared_ptr<Presentation> p = LockApp(w)->ActivePresentation();
  if (!p) throw ComError(com::E_FAIL, u"No presentation is open in a window");
  return p;
}

// An optional argument: missing or empty gives the default.
bool OptionalBool(const Args& args, size_t at, bool fallback) {
  // The length is tested first, so a short argument list is never read past its end. A value that
  // is present but cannot become a bool is an error and does not fall back to the default.
  if (args.size() <= at || args[at].IsEmpty()) return fallback;
  std::optional<bool> b = args[at].ToBool();
  if (!b) throw ComError(com::DISP_E_TYPEMISMATCH, u"A true or false value was expected");
  return *b;
}

// The object stores no selection of its own. One fetched before GotoSlide reports the state after
// it.
DispatchPtr SelectionOf(const std::weak_ptr<Application>& weak) {
  auto selection = std::make_shared<Facade>(u"Selection");
  selection->Member(2001, u"Type", [weak](CallKind, Args&) {
    std::shared_ptr<Application> app = LockApp(weak);
    // Shapes win over the slide: with currentSlide 3 and one selected shape the answer is 2, with
    // no shape it is 1, and with currentSlide 0 and no shape it is 0.
    return Variant::I4(!app->selectedShapes.empty() ? 2 : app->currentSlide > 0 ? 1 : 0);
  });
  selection->Member(2009, u"ShapeRange", [weak](CallKind, Args&) {
    std::shared_ptr<Application> app = LockApp(weak);
    // Tested only when the range is fetched. If the selection is cleared later, the same range
    // object gives Count 0 and rejects every index.
    if (app->selectedShapes.empty()) throw ComError(com::E_FAIL, u"No shape is selected");
    auto range = std::make_shared<Facade>(u"ShapeRange");
    range->Member(9, u"Count", [weak](CallKind, Args&) {
      return Variant::I4(int32_t(LockApp(weak)->selectedShapes.size()));
    });
    range->Member(0, u"Item", [weak](CallKind, Args& args) {
      auto& shapes = LockApp(weak)->selectedShapes;
      int32_t i = Facade::LongArg(args, 0);
      // Indexes are 1-based: with three shapes 1 to 3 are valid and 3 reads element 2. Zero has to
      // be refused here, since i - 1 would be negative.
      if (i < 1 || size_t(i) > shapes.size())
        throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
      return Variant::Object(shapes[size_t(i - 1)]);
    });
    return Variant::Object(range);
  });
  selection->Member(2002, u"SlideRange", [weak](CallKind, Args&) {
    std::shared_ptr<Application> app = LockApp(weak);
    std::shared_ptr<Presentation> p = Active(weak);
    // currentSlide is a plain number kept apart from the slide list, so it is compared with the
    // list's present length before it is used as an index. Zero means no slide.
    if (app->currentSlide < 1 || size_t(app->currentSlide) > p->Slides().size())
      throw ComError(com::E_FAIL, u"No slide is selected");
    return Variant::Object(p->Slides()[size_t(app->currentSlide - 1)]);
  });
  return selection;
}

// There is no window state behind this object. A window kept by a caller follows whichever
// presentation is active at the time of each call.
DispatchPtr WindowOf(const std::weak_ptr<Application>& weak) {
  auto window = std::make_shared<Facade>(u"DocumentWindow");
  window->Member(2001, u"Presentation", [weak](CallKind, Args&) { return Variant::Object(Active(weak)); });
  window->Member(2002, u"Selection", [weak](CallKind, Args&) { return Variant::Object(SelectionOf(weak)); });
  window->Member(2003, u"View", [weak](CallKind, Args&) {
    auto view = std::make_shared<Facade>(u"View");
    view->Member(2001, u"Slide", [weak](CallKind, Args&) {
      std::shared_ptr<Application> app = LockApp(weak);
      std::shared_ptr<Presentation> p = Active(weak);
      if (app->currentSlide < 1 || size_t(app->currentSlide) > p->Slides().size())
        throw ComError(com::E_FAIL, u"The view shows no slide");
      return Variant::Object(p->Slides()[size_t(app->currentSlide - 1)]);
    });
    view->Member(2006, u"GotoSlide", [weak](CallKind, Args& args) {
      std::shared_ptr<Application> app = LockApp(weak);
      int32_t i = Facade::LongArg(args, 0);
      // Checked before anything is changed, so a bad index leaves the current slide and the
      // selection as they were.
      if (i < 1 || size_t(i) > Active(weak)->Slides().size())
        throw ComError(com::DISP_E_BADINDEX, u"The slide index is out of range");
      app->currentSlide = i;
      // The selected shapes were chosen on the slide being left.
      app->selectedShapes.clear();
      return Variant();
    });
    return Variant::Object(view);
  });
  return window;
}

}  // namespace

// The handlers call shared_from_this when they run, not here, because no shared pointer owns the
// object during construction. The application must therefore be created through a shared pointer.
Application::Application() : DispatchObject(u"Application") {
  AddMember(2001, u"Presentations", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto list = std::make_shared<Facade>(u"Presentations");
    list->Member(11, u"Count", [weak](CallKind, Args&) {
      return Variant::I4(int32_t(LockApp(weak)->Presentations().size()));
    });
    list->Member(0, u"Item", [weak](CallKind, Args& args) {
      auto& all = LockApp(weak)->Presentations();
      int32_t i = Facade::LongArg(args, 0);
      if (i < 1 || size_t(i) > all.size()) throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
      return Variant::Object(all[size_t(i - 1)]);
    });
    list->Member(2005, u"Open", [weak](CallKind, Args& args) {
      // FileName, ReadOnly, Untitled, WithWindow.
      std::u16string path = Facade::TextArg(args, 0);
      // A call with only a path opens the presentation for writing and in a window.
      bool readOnly = OptionalBool(args, 1, false), withWindow = OptionalBool(args, 3, true);
      return Variant::Object(LockApp(weak)->Open(path, readOnly, withWindow));
    });
    list->Member(2003, u"Add", [weak](CallKind, Args& args) {
      return Variant::Object(LockApp(weak)->Add(OptionalBool(args, 0, true)));
    });
    return Variant::Object(list);
  });
  AddMember(2004, u"ActiveWindow", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    if (!ActivePresentation()) throw ComError(com::E_FAIL, u"No window is open");
    return Variant::Object(WindowOf(std::static_pointer_cast<Application>(shared_from_this())));
  });
  AddMember(2005, u"ActivePresentation", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::shared_ptr<Presentation> p = ActivePresentation();
    if (!p) throw ComError(com::E_FAIL, u"No presentation is open in a window");
    return Variant::Object(p);
  });
  AddMember(2007, u"CommandBars", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Object(GetCommandBars());
  });
  AddMember(2016, u"SlideShowWindows", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto list = std::make_shared<Facade>(u"SlideShowWindows");
    list->Member(2, u"Count", [weak](CallKind, Args&) {
      // An ended application is not an error here, unlike in most other handlers: Count gives 0
      // and Item refuses every index, so the list looks empty.
      std::shared_ptr<Application> app = weak.lock();
      return Variant::I4(app ? int32_t(app->slideShows.size()) : 0);
    });
    list->Member(0, u"Item", [weak](CallKind, Args& args) {
      std::shared_ptr<Application> app = weak.lock();
      int32_t i = Facade::LongArg(args, 0);
      if (!app || i < 1 || size_t(i) > app->slideShows.size())
        throw com::ComError(com::DISP_E_BADINDEX, u"The index is out of range");
      return Variant::Object(app->slideShows[size_t(i - 1)]);
    });
    return Variant::Object(list);
  });
  AddMember(2014, u"Version", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    return Variant::Text(version_);
  });
  AddMember(2015, u"Name", [](CallKind, Args&) { return Variant::Text(u"Microsoft PowerPoint"); });
  // The options object: its member 2011 is the alert setting as a long
  // (-1 alerts shown, 0 none), the same setting DisplayAlerts gives.
  AddMember(2037, u"Options", [this](CallKind kind, Args&) {
    OnlyGet(kind);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto options = std::make_shared<Facade>(u"Options");
    options->Member(2011, u"DisplayAlerts", [weak](CallKind kind, Args& args) {
      std::shared_ptr<Application> app = LockApp(weak);
      if (kind == CallKind::PropertyPut) {
        // Any nonzero number switches alerts on and reads back as -1, so putting 2 gives -1.
        app->displayAlerts = Facade::LongArg(args, 0) != 0;
        return Variant();
      }
      return Variant::I4(app->displayAlerts ? -1 : 0);
    });
    return Variant::Object(options);
  });
  AddMember(2050, u"DisplayAlerts", [this](CallKind kind, Args& args) {
    // ppAlertsNone 1, ppAlertsAll 2.
    if (kind == CallKind::PropertyPut) {
      // This member shares its flag with the one in Options but not its numbers: 1 switches alerts
      // off here, 0 does so there.
      displayAlerts = LongArg(args, 0) != 1;
      return Variant();
    }
    return Variant::I4(displayAlerts ? 2 : 1);
  });
}

Application::~Application() = default;

// The pointer refers to a member of the application and is good only as long as the application
// lives. The identifier is compared as exact text, and others give null.
com::ConnectionPoint* Application::FindConnectionPoint(const std::u16string& iid) {
  return iid == kApplicationEventsIid ? &events_ : nullptr;
}

// Made on the first request and then kept, so controls added by one caller are there for the next.
std::shared_ptr<CommandBars> Application::GetCommandBars() {
  if (!commandBars_) commandBars_ = std::make_shared<CommandBars>();
  return commandBars_;
}

std::shared_ptr<Presentation> Application::Add(bool withWindow) {
  auto p = std::make_shared<Presentation>(std::static_pointer_cast<Application>(shared_from_this()), u"");
  // Must be set before Activate, which ignores a presentation without a window.
  p->withWindow = withWindow;
  presentations_.push_back(p);
  if (withWindow) Activate(p.get());
  return p;
}

// A pointer that is not in the list is ignored, so closing twice does nothing the second time.
void Application::Close(Presentation* presentation) {
  auto it = std::find_if(presentations_.begin(), presentations_.end(),
                         [&](const auto& p) { return p.get() == presentation; });
  if (it == presentations_.end()) return;
  std::shared_ptr<Presentation> keep = *it;  // alive until the end of the call
  presentations_.erase(it);
  // A closed presentation's shows end with it.
  slideShows.erase(std::remove_if(slideShows.begin(), slideShows.end(),
                                  [&](const auto& w) {
                                    // A show whose presentation no longer exists is dropped in the
                                    // same pass.
                                    std::shared_ptr<Presentation> shown = w->GetPresentation();
                                    return !shown || shown.get() == presentation;
                                  }),
                   slideShows.end());
  if (active_ == presentation) {
    // Cleared before the search, because no remaining presentation may have a window and Activate
    // would then not run.
    active_ = nullptr;
    currentSlide = 0;
    selectedShapes.clear();
    // Searched from the back, so the latest added presentation with a window takes over. With A in
    // a window, B without one and C just closed, A becomes active.
    for (auto r = presentations_.rbegin(); r != presentations_.rend(); ++r)
      if ((*r)->withWindow) {
        Activate(r->get());
        break;
      }
  }
}

// Finds the raw active pointer in the list to return an owning one. Null active_ matches no entry
// and gives null.
std::shared_ptr<Presentation> Application::ActivePresentation() const {
  for (const auto& p : presentations_)
    if (p.get() == active_) return p;
  return nullptr;
}

void Application::Activate(Presentation* presentation) {
  if (!presentation || !presentation->withWindow) return;
  active_ = presentation;
  // Activation starts again at slide 1, or at 0 for an empty presentation, even when the
  // presentation was already active.
  currentSlide = presentation->Slides().empty() ? 0 : 1;
  selectedShapes.clear();
}

std::shared_ptr<Application> TheApplication() {
  // Created on the first call. The static pointer keeps its own reference, so the application does
  // not end when the last outside caller lets go.
  static std::shared_ptr<Application> app = std::make_shared<Application>();
  return app;
}

void RegisterApplicationClass() {
  struct Factory : com::ClassFactory {
    com::HRESULT CreateInstance(DispatchPtr& object) override {
      // Each creation hands out the same instance, so two creators share presentations, selection
      // and alert setting.
      object = TheApplication();
      return com::S_OK;
    }
  };
  // Static because its address is handed to the registration and has to stay valid after this
  // function returns.
  static Factory factory;
  com::RegisterProcessFactory(u"PowerPoint.Application", &factory);
}

}  // namespace platform::powerpoint
