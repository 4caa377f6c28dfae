#pragma once
// What the object makers of the stand-in share: an object whose members its
// maker gives one by one, and the step from a weak owner to a live object.
#include <memory>
#include <string>

#include "powerpoint/PowerPoint.h"

namespace platform::powerpoint {

// An object made of members given by its maker.
class Facade : public DispatchObject {
public:
  explicit Facade(std::u16string className) : DispatchObject(std::move(className)) {}
  Facade& Member(com::DISPID id, const std::u16string& name, Handler handler) {
    AddMember(id, name, std::move(handler));
    return *this;
  }
  using DispatchObject::BoolArg;
  using DispatchObject::DoubleArg;
  using DispatchObject::LongArg;
  using DispatchObject::NeedArgs;
  using DispatchObject::ObjectArg;
  using DispatchObject::OnlyGet;
  using DispatchObject::TextArg;
};

// The object behind a weak owner; an object deleted meanwhile fails the call.
template <class T>
std::shared_ptr<T> Lock(const std::weak_ptr<T>& w) {
  std::shared_ptr<T> p = w.lock();
  if (!p) throw com::ComError(com::E_FAIL, u"The object was deleted");
  return p;
}

}  // namespace platform::powerpoint
