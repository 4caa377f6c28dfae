// Late-bound calls on PowerPoint's objects and the save lock of the core.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

// Calls a member by name; arguments in their natural order. False when the
// object is null, the name is unknown or the call failed (a call that
// raised an error is a failure too).
bool InvokeByName(platform::com::CallKind kind, platform::com::Variant* result,
                  const platform::com::DispatchPtr& object, const std::u16string& name,
                  platform::com::Args args = {});

// A 32-bit integer in decimal, a date as "Tuesday, March 04, 2008", a text
// unchanged; any other variant gives the empty text.
std::u16string VariantToText(const platform::com::Variant& value);

// Calls the core's Addin_LockSaveEvents with the value (1 take, 0 give
// back); nothing when QvHub or the export is missing.
void LockSaveEvents(int lock);
// The core's own lock, set by the core while it runs (null when it stops):
// LockSaveEvents then calls it directly instead of looking it up by name, so
// the core's saves count on the core's counter even where the library was
// not loaded by name.
void SetSaveLockHandler(void (*handler)(int));

// Saves the presentation (member 2035) between LockSaveEvents(1) and (0).
// True when the save succeeded; a failed save is returned to the caller,
// never dropped, with its description when asked for.
bool SavePresentationLocked(const platform::com::DispatchPtr& presentation,
                            platform::com::ErrorInfo* error = nullptr);

// A late-bound call by name whose arguments a format text describes, one
// letter each ("&" before a letter: the argument is a Variant* that is
// passed and then given the value the callee left in it; a referenced
// boolean is cleared first):
//   b int (non-zero true)   c int64_t (currency, 1/10000 units)
//   d double (date)         e int32_t (error code)
//   i int (low 16 bits)     I int32_t
//   r double (as float)     R double
//   s const char16_t* text  v const Variant*
//   D, U const DispatchPtr*
// The format ends at its end or at the first other character. Returns the
// call's code: E_INVALIDARG without an object or for a property put
// without arguments, DISP_E_UNKNOWNNAME for an unknown member.
platform::com::HRESULT InvokeWithFormat(const platform::com::DispatchPtr& object,
                                        platform::com::CallKind kind, platform::com::Variant* result,
                                        platform::com::ErrorInfo* error, unsigned* argError,
                                        const std::u16string& name, const char* format, ...);

// A Flash display control's object: its members called by name. The
// wrapper keeps the object for as long as it lives (Detach forgets it).
class FlashWrapper {
public:
  explicit FlashWrapper(platform::com::DispatchPtr object) : object_(std::move(object)) {}
  virtual ~FlashWrapper() = default;
  FlashWrapper(const FlashWrapper&) = delete;
  FlashWrapper& operator=(const FlashWrapper&) = delete;

  // The movie address; empty when it cannot be read or is not a text.
  std::u16string GetMovie();
  bool SetMovie(const std::u16string& url);
  bool SetEmbedMovie(bool embed);
  bool SetScaleMode(int32_t mode);
  bool TGotoLabel(const std::u16string& target, const std::u16string& label);
  void Detach() { object_.reset(); }
  const platform::com::DispatchPtr& Object() const { return object_; }

private:
  platform::com::DispatchPtr object_;
};
