// Late-bound objects: members found by name or by dispatch identifier and
// called with a list of variants. Arguments are given in their natural
// order (first argument first); a property put takes the new value as its
// last argument.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace platform::com {

using DISPID = int32_t;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

enum class CallKind : uint16_t { Method = 1, PropertyGet = 2, PropertyPut = 4 };

using Args = std::vector<Variant>;

class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
  virtual ~Dispatch() = default;
  // The identifier of a member name (without regard to case), or
  // DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDOfName(const std::u16string& name, DISPID& id) = 0;
  // Calls a member. On failure the code is returned and, when asked for,
  // the error's description is filled in; result is then left empty.
  virtual HRESULT Invoke(DISPID id, CallKind kind, Args& args, Variant* result, ErrorInfo* error) = 0;
  // The class name its type information gives ("Unknown" without one).
  virtual std::u16string ClassName() const { return u"Unknown"; }
};

// Calls by name: the identifier is looked up first (DISP_E_UNKNOWNNAME
// when the object has no such member, a null object gives E_POINTER).
HRESULT InvokeName(const DispatchPtr& object, const std::u16string& name, CallKind kind, Args args,
                   Variant* result = nullptr, ErrorInfo* error = nullptr);
// The same by identifier.
HRESULT InvokeId(const DispatchPtr& object, DISPID id, CallKind kind, Args args, Variant* result = nullptr,
                 ErrorInfo* error = nullptr);
// Calls that throw ComError on failure, for code that reads a chain of
// members: Get(app, u"ActivePresentation").
Variant Get(const DispatchPtr& object, const std::u16string& name, Args args = {});
Variant Call(const DispatchPtr& object, const std::u16string& name, Args args = {});
void Put(const DispatchPtr& object, const std::u16string& name, Variant value);
Variant GetId(const DispatchPtr& object, DISPID id, Args args = {});
Variant CallId(const DispatchPtr& object, DISPID id, Args args = {});

// An object whose members are a table: each member has a name, an
// identifier and one handler for the call kinds it answers. A handler
// throws ComError to fail; any other exception becomes DISP_E_EXCEPTION.
// Tests make a member fail with a chosen code (FailMember).
class DispatchObject : public Dispatch {
public:
  using Handler = std::function<Variant(CallKind kind, Args& args)>;

  HRESULT GetIDOfName(const std::u16string& name, DISPID& id) override;
  HRESULT Invoke(DISPID id, CallKind kind, Args& args, Variant* result, ErrorInfo* error) override;
  std::u16string ClassName() const override { return className_; }

  // The next `times` calls of the member (every call when times < 0) fail
  // with the code and description.
  void FailMember(const std::u16string& name, HRESULT code, std::u16string description, int times = 1);

protected:
  explicit DispatchObject(std::u16string className) : className_(std::move(className)) {}
  // Adds a member; a later member with the same identifier replaces it for
  // calls by identifier, the name stays with the first.
  void AddMember(DISPID id, const std::u16string& name, Handler handler);

  // Helpers for handlers: the argument at a place, converted; a missing
  // one or one that does not convert throws the automation error.
  static int32_t LongArg(const Args& args, size_t at);
  static double DoubleArg(const Args& args, size_t at);
  static bool BoolArg(const Args& args, size_t at);
  static std::u16string TextArg(const Args& args, size_t at);
  static DispatchPtr ObjectArg(const Args& args, size_t at);
  static void NeedArgs(const Args& args, size_t count);
  // A member that answers only a property get.
  static void OnlyGet(CallKind kind);

private:
  struct Fault {
    HRESULT code;
    std::u16string description;
    int times;
  };
  std::u16string className_;
  std::unordered_map<std::u16string, DISPID> ids_;  // lower-case name -> id
  std::unordered_map<DISPID, Handler> handlers_;
  std::unordered_map<DISPID, Fault> faults_;
};

// A source of events: sinks are dispatch objects whose members the event
// identifiers call. Fire calls every sink in the order they were advised;
// a sink may change arguments passed by reference (a Cancel flag), and the
// caller reads them back from args.
class ConnectionPoint {
public:
  // A cookie above 0 for the connection.
  uint32_t Advise(const DispatchPtr& sink);
  // CONNECT_E_NOCONNECTION for a cookie that is not connected.
  HRESULT Unadvise(uint32_t cookie);
  void Fire(DISPID id, Args& args);
  size_t SinkCount() const { return sinks_.size(); }

private:
  std::map<uint32_t, DispatchPtr> sinks_;
  uint32_t next_ = 1;
};

}  // namespace platform::com
