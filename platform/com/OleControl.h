// What a container asks of an embedded control beyond its automation
// members: its persisted stream, its size, its window, its drawing and its
// verbs; and the event source of an object that raises events. A control
// object implements both Dispatch and OleControl; the container finds the
// second with AsOleControl.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

namespace platform::imaging {
class Image;
}

namespace platform::com {

// A verb of a control as the container's menu shows it.
struct OleVerb {
  int32_t number = 0;
  std::u16string name;
  bool operator==(const OleVerb&) const = default;
};

// Standard verbs a container may run on any control.
constexpr int32_t kVerbPrimary = 0;
constexpr int32_t kVerbProperties = -7;

class OleControl {
public:
  virtual ~OleControl();
  // A new control, not loaded from a stream.
  virtual HRESULT InitNew() = 0;
  // The whole stream the control keeps in its storage ("Contents").
  virtual HRESULT SaveContents(std::vector<uint8_t>& stream) = 0;
  virtual HRESULT LoadContents(std::span<const uint8_t> stream) = 0;
  // Its client size in pixels.
  virtual void SetClientSize(int width, int height) = 0;
  // Its window, made when the container shows it active, and removed.
  virtual HRESULT CreateControlWindow() = 0;
  virtual void DestroyControlWindow() = 0;
  // Draws into the picture inside the rectangle.
  virtual void Draw(imaging::Image& target, int left, int top, int width, int height) = 0;
  // Runs a verb (0 the primary verb, the container's double click).
  virtual HRESULT DoVerb(int32_t verb) = 0;
  // The control's own verbs, in the order of the container's menu.
  virtual std::vector<OleVerb> Verbs() const { return {}; }
  // The OLE miscellaneous-status flags of the control's content.
  virtual uint32_t MiscStatus() const { return 0; }
  // Changed since it was last saved or loaded.
  virtual bool IsModified() const = 0;
};

// The control side of an object; null for an object that is no control.
OleControl* AsOleControl(const DispatchPtr& object);

// An object that raises events through one connection point.
class EventSource {
public:
  virtual ~EventSource();
  virtual ConnectionPoint& EventPoint() = 0;
};
EventSource* AsEventSource(const DispatchPtr& object);

}  // namespace platform::com
