/*
 * Sends late-bound calls from a name or an identifier to a handler and turns handler exceptions
 * into result codes and back. The throwing helpers go through InvokeName or InvokeId, which reach
 * DispatchObject::Invoke; there a planted fault is tried before the handler runs. Names resolve to
 * identifiers first, and both handlers and faults are keyed by identifier, so the two ways of
 * calling meet at the same entry. ConnectionPoint uses the same Invoke to deliver events to its
 * sinks.
 */
#include "platform/com/Dispatch.h"

#include "platform/base/AsciiCase.h"

namespace platform::com {

namespace {

// Takes the info by reference, so it is read after the call has filled it in. S_FALSE is not
// negative and passes as success.
void ThrowIfFailed(HRESULT hr, const ErrorInfo& info) {
  if (Failed(hr)) throw ComError(hr, info.description);
}

}  // namespace

HRESULT InvokeId(const DispatchPtr& object, DISPID id, CallKind kind, Args args, Variant* result,
                 ErrorInfo* error) {
  if (!object) return E_POINTER;
  // args is this function's own copy, so what a handler writes into it does not reach the caller.
  // Code that needs such changes back calls Invoke with its own list, as Fire does.
  return object->Invoke(id, kind, args, result, error);
}

HRESULT InvokeName(const DispatchPtr& object, const std::u16string& name, CallKind kind, Args args,
                   Variant* result, ErrorInfo* error) {
  if (!object) return E_POINTER;
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDOfName(name, id);
  if (Failed(hr)) {
    if (error) error->description = u"Unknown member " + name;
    return hr;
  }
  return object->Invoke(id, kind, args, result, error);
}

Variant Get(const DispatchPtr& object, const std::u16string& name, Args args) {
  Variant r;
  ErrorInfo e;
  ThrowIfFailed(InvokeName(object, name, CallKind::PropertyGet, std::move(args), &r, &e), e);
  return r;
}

Variant Call(const DispatchPtr& object, const std::u16string& name, Args args) {
  Variant r;
  ErrorInfo e;
  ThrowIfFailed(InvokeName(object, name, CallKind::Method, std::move(args), &r, &e), e);
  return r;
}

void Put(const DispatchPtr& object, const std::u16string& name, Variant value) {
  ErrorInfo e;
  ThrowIfFailed(InvokeName(object, name, CallKind::PropertyPut, Args{std::move(value)}, nullptr, &e), e);
}

Variant GetId(const DispatchPtr& object, DISPID id, Args args) {
  Variant r;
  ErrorInfo e;
  ThrowIfFailed(InvokeId(object, id, CallKind::PropertyGet, std::move(args), &r, &e), e);
  return r;
}

Variant CallId(const DispatchPtr& object, DISPID id, Args args) {
  Variant r;
  ErrorInfo e;
  ThrowIfFailed(InvokeId(object, id, CallKind::Method, std::move(args), &r, &e), e);
  return r;
}

HRESULT DispatchObject::GetIDOfName(const std::u16string& name, DISPID& id) {
  auto it = ids_.find(base::AsciiLower(name));
  if (it == ids_.end()) {
    id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  id = it->second;
  return S_OK;
}

HRESULT DispatchObject::Invoke(DISPID id, CallKind kind, Args& args, Variant* result, ErrorInfo* error) {
  // Cleared before anything can fail, so no failure below leaves an old value behind.
  if (result) *result = Variant();
  auto h = handlers_.find(id);
  if (h == handlers_.end()) {
    if (error) error->description = u"No member with this identifier";
    return DISP_E_MEMBERNOTFOUND;
  }
  auto f = faults_.find(id);
  if (f != faults_.end()) {
    // Copied because the erase below invalidates f. With times 2 the first call leaves 1, the
    // second reaches 0 and removes the entry, and the third runs the handler; a negative count is
    // never lowered.
    Fault fault = f->second;
    if (fault.times > 0 && --f->second.times == 0) faults_.erase(f);
    if (error) {
      error->source = className_;
      error->description = fault.description;
    }
    return fault.code;
  }
  // ComError must be caught before std::exception, its indirect base, or its own code would be
  // lost to DISP_E_EXCEPTION.
  try {
    Variant r = h->second(kind, args);
    if (result) *result = std::move(r);
    return S_OK;
  } catch (const ComError& e) {
    if (error) {
      error->source = className_;
      error->description = e.Description();
    }
    return e.Code();
  } catch (const std::exception& e) {
    if (error) {
      error->source = className_;
      std::string what = e.what();
      error->description = std::u16string(what.begin(), what.end());
    }
    return DISP_E_EXCEPTION;
  }
}

void DispatchObject::FailMember(const std::u16string& name, HRESULT code, std::u16string description,
                                int times) {
  DISPID id = DISPID_UNKNOWN;
  // An unknown name or a count of 0 is ignored silently and leaves an earlier fault in place.
  if (times == 0 || Failed(GetIDOfName(name, id))) return;
  faults_[id] = Fault{code, std::move(description), times};
}

void DispatchObject::AddMember(DISPID id, const std::u16string& name, Handler handler) {
  // emplace keeps the first identifier of a repeated name, while the handler below is overwritten.
  // Two names added with identifier 7 both reach the second handler.
  ids_.emplace(base::AsciiLower(name), id);
  handlers_[id] = std::move(handler);
}

void DispatchObject::NeedArgs(const Args& args, size_t count) {
  if (args.size() < count) throw ComError(DISP_E_BADPARAMCOUNT, u"Too few arguments");
}

void DispatchObject::OnlyGet(CallKind kind) {
  if (kind != CallKind::PropertyGet) throw ComError(DISP_E_MEMBERNOTFOUND, u"The property is read-only");
}

int32_t DispatchObject::LongArg(const Args& args, size_t at) {
  // The count is checked first because operator[] checks nothing: place 1 needs two arguments.
  NeedArgs(args, at + 1);
  std::optional<int32_t> v = args[at].ToLong();
  if (!v) throw ComError(DISP_E_TYPEMISMATCH, u"A number was expected");
  return *v;
}

double DispatchObject::DoubleArg(const Args& args, size_t at) {
  NeedArgs(args, at + 1);
  std::optional<double> v = args[at].ToDouble();
  if (!v) throw ComError(DISP_E_TYPEMISMATCH, u"A number was expected");
  return *v;
}

bool DispatchObject::BoolArg(const Args& args, size_t at) {
  NeedArgs(args, at + 1);
  std::optional<bool> v = args[at].ToBool();
  if (!v) throw ComError(DISP_E_TYPEMISMATCH, u"A true or false value was expected");
  return *v;
}

std::u16string DispatchObject::TextArg(const Args& args, size_t at) {
  NeedArgs(args, at + 1);
  std::optional<std::u16string> v = args[at].ToText();
  if (!v) throw ComError(DISP_E_TYPEMISMATCH, u"A text was expected");
  return *v;
}

DispatchPtr DispatchObject::ObjectArg(const Args& args, size_t at) {
  NeedArgs(args, at + 1);
  DispatchPtr p = args[at].ToObject();
  // ToObject gives null for another type and for an empty object reference alike, so both are
  // refused here.
  if (!p) throw ComError(DISP_E_TYPEMISMATCH, u"An object was expected");
  return p;
}

uint32_t ConnectionPoint::Advise(const DispatchPtr& sink) {
  if (!sink) return 0;
  // Counts up from 1 and does not reuse a cookie after Unadvise, which leaves 0 to mean no
  // connection. A sink advised twice is called twice.
  uint32_t cookie = next_++;
  sinks_.emplace(cookie, sink);
  return cookie;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
  return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

void ConnectionPoint::Fire(DISPID id, Args& args) {
  // A sink may unadvise itself while it is called: walk a copy.
  std::map<uint32_t, DispatchPtr> sinks = sinks_;
  // Ascending cookies give the order of advising. All sinks share args, so a later one sees what
  // an earlier one changed, and a failing sink does not stop the rest.
  for (auto& [cookie, sink] : sinks) sink->Invoke(id, CallKind::Method, args, nullptr, nullptr);
}

}  // namespace platform::com
