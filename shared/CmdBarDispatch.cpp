/*
 * Turns typed calls on Office objects into calls by dispatch identifier. Getters and setters pass
 * through Get or Put into Invoke, which deals with null objects and failures in one place, and
 * Long, Text or ToObject unpacks the variant that comes back. The two save functions bypass Invoke
 * and use LockedSave, because the save lock has to be released whatever the outcome.
 */
#include "shared/CmdBarDispatch.h"

#include "shared/PptDispatch.h"

using namespace platform::com;

namespace {

// A null object is answered before any call is made, so the wrappers below need no test of their
// own. On failure the HRESULT and the description filled in by the call both go into the
// exception.
Variant Invoke(const DispatchPtr& object, DISPID id, CallKind kind, Args args = {}) {
  if (!object) return Variant();
  Variant result;
  ErrorInfo error;
  HRESULT hr = object->Invoke(id, kind, args, &result, &error);
  if (Failed(hr)) throw ComError(hr, error.description);
  return result;
}

Variant Get(const DispatchPtr& o, DISPID id, Args args = {}) {
  return Invoke(o, id, CallKind::PropertyGet, args);
}
void Put(const DispatchPtr& o, DISPID id, Variant v) { Invoke(o, id, CallKind::PropertyPut, {std::move(v)}); }
// A value that cannot be converted comes out as 0, which the caller cannot tell from a real 0;
// Text does the same with an empty string.
long Long(const Variant& v) { return v.ToLong().value_or(0); }
std::u16string Text(const Variant& v) { return v.ToText().value_or(u""); }

bool LockedSave(const DispatchPtr& presentation, Args args, ErrorInfo* error) {
  LockSaveEvents(1);
  // This start value makes a null presentation count as a failed save; error is then left as the
  // caller passed it.
  HRESULT hr = E_POINTER;
  try {
    if (presentation) hr = presentation->Invoke(2036, CallKind::Method, args, nullptr, error);
  } catch (...) {
    // Swallowing the exception lets control reach the unlock below; otherwise save events would
    // stay locked after a failed save.
    hr = E_FAIL;
  }
  LockSaveEvents(0);
  return Succeeded(hr);
}

}  // namespace

namespace CmdBarDispatch {

long GetBarCount(const DispatchPtr& bars) { return Long(Get(bars, 0x60030003)); }
DispatchPtr GetBarItem(const DispatchPtr& bars, long index) {
  // Identifier 0 is the default member in automation, here the collection's item lookup with the
  // index as its argument. Office collections count from 1.
  return Get(bars, 0, {Variant::I4(int32_t(index))}).ToObject();
}
std::u16string GetBarName(const DispatchPtr& bar) { return Text(Get(bar, 0x6004000E)); }
DispatchPtr GetBarControls(const DispatchPtr& bar) { return Get(bar, 0x60040003).ToObject(); }
DispatchPtr GetPopupControls(const DispatchPtr& popup) { return Get(popup, 0x60050001).ToObject(); }
long GetControlCount(const DispatchPtr& controls) { return Long(Get(controls, 0x60030001)); }
DispatchPtr GetControlItem(const DispatchPtr& controls, long index) {
  return Get(controls, 0, {Variant::I4(int32_t(index))}).ToObject();
}
DispatchPtr AddControl(const DispatchPtr& controls, const Variant& type, const Variant& id,
                       const Variant& parameter, const Variant& before, const Variant& temporary) {
  return Invoke(controls, 0x60030000, CallKind::Method, {type, id, parameter, before, temporary}).ToObject();
}
std::u16string GetCaption(const DispatchPtr& control) { return Text(Get(control, 0x60040003)); }
// Uses the same identifier as GetCaption; only the call kind separates reading from writing.
void SetCaption(const DispatchPtr& control, const std::u16string& caption) {
  Put(control, 0x60040003, Variant::Text(caption));
}
void SetBeginGroup(const DispatchPtr& control, bool flag) { Put(control, 0x60040000, Variant::Bool(flag)); }
void SetEnabled(const DispatchPtr& control, bool flag) { Put(control, 0x6004000A, Variant::Bool(flag)); }
// Test the result against 0, not 1, because a true value arrives as -1.
long GetVisible(const DispatchPtr& control) { return Long(Get(control, 0x60040029)); }
void SetPicture(const DispatchPtr& control, const DispatchPtr& picture) {
  Put(control, 0x6005000E, Variant::Object(picture));
}

}  // namespace CmdBarDispatch

namespace PptDispatch {

DispatchPtr GetObject2001(const DispatchPtr& application) { return Get(application, 2001).ToObject(); }
DispatchPtr GetObject2007(const DispatchPtr& application) { return Get(application, 2007).ToObject(); }
DispatchPtr GetObject2037(const DispatchPtr& application) { return Get(application, 2037).ToObject(); }
long GetLong2011(const DispatchPtr& object) { return Long(Get(object, 2011)); }
void SetLong2011(const DispatchPtr& object, long value) { Put(object, 2011, Variant::I4(int32_t(value))); }
DispatchPtr GetObject2009(const DispatchPtr& selection) { return Get(selection, 2009).ToObject(); }
DispatchPtr GetObject2010(const DispatchPtr& selection) { return Get(selection, 2010).ToObject(); }
long GetLong9(const DispatchPtr& range) { return Long(Get(range, 9)); }
DispatchPtr GetObject2002(const DispatchPtr& textRange) { return Get(textRange, 2002).ToObject(); }
// The number 2011 is a property in the two functions above but a method here: an identifier has
// meaning only for the interface it is sent to.
void Call2011(const DispatchPtr& shape, long how) {
  Invoke(shape, 2011, CallKind::Method, {Variant::I4(int32_t(how))});
}
std::u16string GetString2024(const DispatchPtr& presentation) { return Text(Get(presentation, 2024)); }
long GetLong2027(const DispatchPtr& presentation) { return Long(Get(presentation, 2027)); }
// Passes two arguments and leaves the rest to PowerPoint's defaults, whereas SaveAs3 also sets the
// third. Both call the same member.
bool SaveAs2(const DispatchPtr& presentation, const std::u16string& file, long format, ErrorInfo* error) {
  return LockedSave(presentation, {Variant::Text(file), Variant::I4(int32_t(format))}, error);
}
bool SaveAs3(const DispatchPtr& presentation, const std::u16string& file, long format, long third,
             ErrorInfo* error) {
  return LockedSave(presentation,
                    {Variant::Text(file), Variant::I4(int32_t(format)), Variant::I4(int32_t(third))}, error);
}

}  // namespace PptDispatch
