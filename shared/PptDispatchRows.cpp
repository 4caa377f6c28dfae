// PowerPoint's members by identifier, for the interaction, course and
// media libraries (CmdBarDispatch.h).
#include <cmath>

#include "shared/CmdBarDispatch.h"

using namespace platform::com;

namespace {

// Every helper below ends up here, so a null object or a failed call surfaces as ComError, the
// latter with the callee's description. Callers therefore get a result or an exception; TryCall11
// is the one that catches it.
Variant Invoke(const DispatchPtr& object, DISPID id, CallKind kind, Args args = {}) {
  if (!object) throw ComError(E_POINTER, u"No object to call");
  Variant result;
  ErrorInfo error;
  HRESULT hr = object->Invoke(id, kind, args, &result, &error);
  if (Failed(hr)) throw ComError(hr, error.description);
  return result;
}

Variant Get(const DispatchPtr& o, DISPID id) { return Invoke(o, id, CallKind::PropertyGet); }
// A result that does not convert to a number becomes 0, which callers cannot tell from a real 0. A
// failed call does not end up as 0, since Get throws before this runs.
long Long(const Variant& v) { return v.ToLong().value_or(0); }
// Not-a-number and infinite values become 0 as well, so they do not spread into the caller's
// arithmetic.
float Float(const Variant& v) {
  double d = v.ToDouble().value_or(0);
  return std::isfinite(d) ? float(d) : 0.0f;
}

}  // namespace

namespace PptDispatch {

// Arguments go by position: the name first, then the value.
void Call2003(const DispatchPtr& tags, const std::u16string& name, const std::u16string& value) {
  Invoke(tags, 2003, CallKind::Method, {Variant::Text(name), Variant::Text(value)});
}
void Call2004(const DispatchPtr& tags, const std::u16string& name) {
  Invoke(tags, 2004, CallKind::Method, {Variant::Text(name)});
}
// Identifiers have meaning only for one kind of object: 2004 is a text property here, a method
// taking a name in Call2004 and a method taking two numbers in CallObject2004. Passing the wrong
// object may reach a different member instead of failing.
std::u16string GetString2004(const DispatchPtr& o) { return Get(o, 2004).ToText().value_or(u""); }
DispatchPtr CallObject2005(const DispatchPtr& sequence, const DispatchPtr& shape) {
  return Invoke(sequence, 2005, CallKind::Method, {Variant::Object(shape)}).ToObject();
}
long GetLong2005(const DispatchPtr& o) { return Long(Get(o, 2005)); }
// Numbers travel as 32-bit integers. Where long is wider, the cast keeps the low 32 bits, so the
// index must fit; the same holds for the other long arguments here.
void Call2007(const DispatchPtr& view, long index) {
  Invoke(view, 2007, CallKind::Method, {Variant::I4(int32_t(index))});
}
// All eleven arguments are always sent in this order. Empty texts go out as empty texts, not as
// omitted arguments, and the rectangle comes before the file name.
DispatchPtr Call2008(const DispatchPtr& shapes, float left, float top, float width, float height,
                     const std::u16string& className, const std::u16string& fileName, long displayAsIcon,
                     const std::u16string& iconFileName, long iconIndex, const std::u16string& iconLabel,
                     long link) {
  return Invoke(shapes, 2008, CallKind::Method,
                {Variant::R4(left), Variant::R4(top), Variant::R4(width), Variant::R4(height),
                 Variant::Text(className), Variant::Text(fileName), Variant::I4(int32_t(displayAsIcon)),
                 Variant::Text(iconFileName), Variant::I4(int32_t(iconIndex)), Variant::Text(iconLabel),
                 Variant::I4(int32_t(link))})
      .ToObject();
}
long GetLong2008(const DispatchPtr& o) { return Long(Get(o, 2008)); }
float GetFloat2009(const DispatchPtr& o) { return Float(Get(o, 2009)); }
long GetLong2010(const DispatchPtr& o) { return Long(Get(o, 2010)); }
// Turns ComError into false, so a null shape and a refused call look the same and the reason is
// lost. Other exceptions still pass through.
bool TryCall11(const DispatchPtr& shape) {
  try {
    Invoke(shape, 11, CallKind::Method);
    return true;
  } catch (const ComError&) {
    return false;
  }
}
long GetLong2013(const DispatchPtr& o) { return Long(Get(o, 2013)); }
// If this yields a null object, the next helper called on it throws E_POINTER, so a chain of
// getters stops at that point.
DispatchPtr GetObject2015(const DispatchPtr& o) { return Get(o, 2015).ToObject(); }
DispatchPtr GetObject2031(const DispatchPtr& o) { return Get(o, 2031).ToObject(); }
float GetFloat109(const DispatchPtr& o) { return Float(Get(o, 109)); }
float GetFloat111(const DispatchPtr& o) { return Float(Get(o, 111)); }
float GetFloat123(const DispatchPtr& o) { return Float(Get(o, 123)); }
float GetFloat128(const DispatchPtr& o) { return Float(Get(o, 128)); }

DispatchPtr CallObject2004(const DispatchPtr& slides, long index, long layout) {
  return Invoke(slides, 2004, CallKind::Method, {Variant::I4(int32_t(index)), Variant::I4(int32_t(layout))})
      .ToObject();
}
// Unlike Call2008, the file name and the two flags come first and the rectangle last; swapping
// them would still compile, as numbers convert silently.
DispatchPtr CallObject15(const DispatchPtr& shapes, const std::u16string& fileName, long linkToFile,
                         long saveWithDocument, float left, float top, float width, float height) {
  return Invoke(shapes, 15, CallKind::Method,
                {Variant::Text(fileName), Variant::I4(int32_t(linkToFile)),
                 Variant::I4(int32_t(saveWithDocument)), Variant::R4(left), Variant::R4(top),
                 Variant::R4(width), Variant::R4(height)})
      .ToObject();
}
// Takes the same arguments as Call20 and differs only in the member called.
void Call19(const DispatchPtr& shape, float factor, long relative, long scale) {
  Invoke(shape, 19, CallKind::Method,
         {Variant::R4(factor), Variant::I4(int32_t(relative)), Variant::I4(int32_t(scale))});
}
void Call20(const DispatchPtr& shape, float factor, long relative, long scale) {
  Invoke(shape, 20, CallKind::Method,
         {Variant::R4(factor), Variant::I4(int32_t(relative)), Variant::I4(int32_t(scale))});
}
// The four float setters write the identifiers that GetFloat109, 111, 123 and 128 read, as
// single-precision values.
void SetFloat109(const DispatchPtr& o, float v) { Invoke(o, 109, CallKind::PropertyPut, {Variant::R4(v)}); }
void SetFloat111(const DispatchPtr& o, float v) { Invoke(o, 111, CallKind::PropertyPut, {Variant::R4(v)}); }
void SetFloat123(const DispatchPtr& o, float v) { Invoke(o, 123, CallKind::PropertyPut, {Variant::R4(v)}); }
void SetFloat128(const DispatchPtr& o, float v) { Invoke(o, 128, CallKind::PropertyPut, {Variant::R4(v)}); }
// Identifier 0 is Automation's default member (DISPID_VALUE), the one used when an object is
// treated as a value.
void SetString0(const DispatchPtr& o, const std::u16string& text) {
  Invoke(o, 0, CallKind::PropertyPut, {Variant::Text(text)});
}

}  // namespace PptDispatch
