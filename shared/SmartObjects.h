// Recognising smart objects (Flash display controls whose movie address
// carries "testdata") and the names of their fields. The controller's
// members that walk slides are in PPTController.h.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/com/Dispatch.h"

class PPTController;

// The class names of Flash display controls, compared without regard to
// case.
constexpr int kFlashControlClassCount = 6;
extern const char16_t* const kFlashControlClassNames[kFlashControlClassCount];

// The class name an object's type information gives; "Unknown" without one.
std::u16string GetOleObjectClassName(const platform::com::DispatchPtr& object);
bool IsFlashControlClass(const std::u16string& name);
// The movie address of a Flash control shape; empty on any error.
std::u16string GetFlashMovieUrl(const platform::com::DispatchPtr& shape);

// "?name=" when first is set, "&name=" otherwise.
std::u16string MakeUrlParamPrefix(const std::u16string& name, bool first);
// Whether the address has the parameter ("?name=" looked for first, then
// "&name=", case-sensitive). start is the place of the "?" or "&", end the
// place where the value begins; both -1 when absent.
bool HasUrlParam(const std::u16string& url, const std::u16string& name, long* start = nullptr,
                 long* end = nullptr);

// Field kinds of a smart object.
enum SmartObjectField {
  kSoId = 0,
  kSoType,
  kSoRequired,  // a tag of the shape's slide
  kSoScored,
  kSoVisitReporting,
  kSoMasteryScore,
  kSoWeight,
  kSoConfigMovie,
  kSoPlayMovie,
  kSoPassSlide,  // stored as a slide id, read as a course position
  kSoFailSlide,
  kSoOnDemandId,
  kSoInteractionCount,
  kSoFieldCount
};
// The tag name of a field kind; empty for other kinds.
std::u16string GetSmartObjectParamName(int kind);

// A content id that names one folder: not empty, not "." or "..", without
// separators, drive colons or control characters.
bool IsBareOnDemandId(const std::u16string& id);
// Id -> number of slides whose first smart object carries it.
std::map<std::u16string, long> CountOnDemandIds(PPTController& controller);
bool SlideHasSmartObjects(PPTController& controller, long slide);

namespace platform::ui {
class Window;
}
namespace platform::imaging {
class Image;
}

// Hands a picture to the next display control made: it shows the file
// until its movie plays, and deletes it afterwards when deleteAfter is set.
void SetFlashControlImage(const std::u16string& path, bool deleteAfter);

// Writes a 32-bit BMP of the window's client size. There is no screen to
// copy from: the picture is white unless paint draws what the window
// shows. False without a window, with an empty client area or path, or
// when the file cannot be written.
bool CaptureWindowToBmp(platform::ui::Window* window, const std::u16string& path,
                        const std::function<void(platform::imaging::Image&)>& paint = {});
