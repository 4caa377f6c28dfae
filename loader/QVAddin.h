// The add-in object that PowerPoint creates at start-up. It holds no feature
// of its own: connected at start-up, it loads the core library from the
// installation's bin folder and hands it PowerPoint's application; at host
// shutdown it tells the core to stop. Besides the add-in interface it
// answers the same five calls by dispatch (dual interface).
#pragma once

#include <atomic>
#include <memory>

#include "platform/com/AddIn.h"
#include "platform/com/Classes.h"
#include "platform/com/Dispatch.h"

namespace loader {

inline constexpr char16_t kAddInProgId[] = u"Vandrelite.QVAddin";
inline constexpr char16_t kAddInVersionedProgId[] = u"Vandrelite.QVAddin.1";
inline constexpr char16_t kAddInClassId[] = u"{6E1C2F4A-3B7D-4C59-9A0E-51D8B2F7C301}";

using platform::com::Args;
using platform::com::DispatchPtr;
using platform::com::HRESULT;

class QVAddin : public platform::com::DispatchObject, public platform::com::AddIn {
public:
  QVAddin();
  ~QVAddin() override;
  QVAddin(const QVAddin&) = delete;
  QVAddin& operator=(const QVAddin&) = delete;

  HRESULT OnConnection(const DispatchPtr& application, int32_t connectMode, const DispatchPtr& addInInstance,
                       Args& custom) override;
  HRESULT OnDisconnection(int32_t removeMode, Args& custom) override;
  HRESULT OnAddInsUpdate(Args& custom) override;
  HRESULT OnStartupComplete(Args& custom) override;
  HRESULT OnBeginShutdown(Args& custom) override;

  bool Connected() const { return connected_; }

private:
  // Borrowed: PowerPoint's application outlives its add-ins.
  std::weak_ptr<platform::com::Dispatch> application_;
  bool connected_ = false;
  bool toldCoreMissing_ = false;
};

// The module's class factory and its count of live objects and locks.
class QVAddinFactory : public platform::com::ClassFactory {
public:
  HRESULT CreateInstance(DispatchPtr& object) override;
};
QVAddinFactory& TheFactory();
// Objects of the module alive now.
int LiveObjects();

// The text of the box shown when the core is missing or fails to start.
std::u16string StartFailedText();

}  // namespace loader
