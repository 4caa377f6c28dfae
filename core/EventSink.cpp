/*
 * Receives PowerPoint's save events and passes them to two virtual handlers. Connect registers the
 * object at the application's connection point, Invoke then picks the handler by event number, and
 * Disconnect, also run by the destructor, ends the registration.
 */
#include "core/EventSink.h"

#include "powerpoint/PowerPoint.h"

namespace core {

namespace com = platform::com;
namespace pp = platform::powerpoint;

PPTEventHandler::~PPTEventHandler() { Disconnect(); }

const std::u16string& PPTEventHandler::EventInterfaceId() {
  static const std::u16string id = pp::kApplicationEventsIid;
  return id;
}

com::HRESULT PPTEventHandler::Connect(com::Dispatch* application) {
  auto* container = dynamic_cast<pp::ConnectionPointContainer*>(application);
  if (!container) return com::E_NOINTERFACE;
  com::ConnectionPoint* point = container->FindConnectionPoint(EventInterfaceId());
  if (!point) return com::E_FAIL;
  // An earlier connection is dropped only once the new point is found, so a Connect that finds
  // none leaves it in place.
  Disconnect();
  try {
    source_ = application->shared_from_this();
  } catch (const std::bad_weak_ptr&) {
    // An application not owned by a shared pointer is still connected, but its owner must keep it
    // alive until Disconnect.
    source_.reset();
  }
  point_ = point;
  // The sink itself must be owned by a shared pointer, or shared_from_this throws.
  cookie_ = point->Advise(shared_from_this());
  return com::S_OK;
}

void PPTEventHandler::Disconnect() {
  if (!point_) return;
  // Unadvise comes before source_ is released, since that reference keeps the point alive.
  point_->Unadvise(cookie_);
  point_ = nullptr;
  cookie_ = 0;
  source_.reset();
}

com::HRESULT PPTEventHandler::GetIDOfName(const std::u16string& name, com::DISPID& id) {
  if (name == u"PresentationSave") {
    id = pp::kEventPresentationSave;
    return com::S_OK;
  }
  if (name == u"PresentationBeforeSave") {
    id = pp::kEventPresentationBeforeSave;
    return com::S_OK;
  }
  id = com::DISPID_UNKNOWN;
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT PPTEventHandler::Invoke(com::DISPID id, com::CallKind, com::Args& args, com::Variant* result,
                                     com::ErrorInfo*) {
  if (result) *result = com::Variant();
  if (id == pp::kEventPresentationSave) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    OnPresentationSave(args[0].ToObject());
    return com::S_OK;
  }
  if (id == pp::kEventPresentationBeforeSave) {
    if (args.size() != 2) return com::DISP_E_BADPARAMCOUNT;
    // The flag is read, never written back: the save goes on.
    OnPresentationBeforeSave(args[0].ToObject(), args[1].ToBool().value_or(false));
    return com::S_OK;
  }
  return com::DISP_E_MEMBERNOTFOUND;
}

}  // namespace core
