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

// Saves the presentation (member 2035) between LockSaveEvents(1) and (0).
// True when the save succeeded; a failed save is returned to the caller,
// never dropped, with its description when asked for.
bool SavePresentationLocked(const platform::com::DispatchPtr& presentation,
                            platform::com::ErrorInfo* error = nullptr);
