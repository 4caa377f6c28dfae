// The sink of PowerPoint's application events (EApplication). Of its events
// only PresentationSave (2005, the presentation) and PresentationBeforeSave
// (2018, the presentation and the cancel flag, taken by value so that a
// handler cannot cancel the save) reach code; every other event is answered
// as an unknown member.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

namespace core {

class PPTEventHandler : public platform::com::Dispatch {
public:
  PPTEventHandler() = default;
  ~PPTEventHandler() override;
  PPTEventHandler(const PPTEventHandler&) = delete;
  PPTEventHandler& operator=(const PPTEventHandler&) = delete;

  // The event interface this sink implements.
  static const std::u16string& EventInterfaceId();
  // Advises the sink on the application's EApplication connection point:
  // E_NOINTERFACE when the application is no event source, E_FAIL when it
  // has no such connection point.
  platform::com::HRESULT Connect(platform::com::Dispatch* application);
  // Unadvises; nothing when not advised.
  void Disconnect();
  bool IsConnected() const { return point_ != nullptr; }

  platform::com::HRESULT GetIDOfName(const std::u16string& name, platform::com::DISPID& id) override;
  platform::com::HRESULT Invoke(platform::com::DISPID id, platform::com::CallKind kind,
                                platform::com::Args& args, platform::com::Variant* result,
                                platform::com::ErrorInfo* error) override;

  virtual void OnPresentationSave(const platform::com::DispatchPtr& presentation) {}
  virtual void OnPresentationBeforeSave(const platform::com::DispatchPtr& presentation, bool cancel) {}

private:
  platform::com::DispatchPtr source_;  // keeps the connection point alive while advised
  platform::com::ConnectionPoint* point_ = nullptr;
  uint32_t cookie_ = 0;
};

}  // namespace core
