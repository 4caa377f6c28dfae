/*
 * Finds an object's control or event side by dynamic_cast, giving null when the object lacks it or
 * is null.
 */
#include "platform/com/OleControl.h"

namespace platform::com {

OleControl::~OleControl() = default;
EventSource::~EventSource() = default;

OleControl* AsOleControl(const DispatchPtr& object) { return dynamic_cast<OleControl*>(object.get()); }
EventSource* AsEventSource(const DispatchPtr& object) { return dynamic_cast<EventSource*>(object.get()); }

}  // namespace platform::com
