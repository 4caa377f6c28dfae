// The Office command-bar members and the PowerPoint members that only the
// core calls, by dispatch identifier. A call on a null object makes no call
// and gives an empty result; a failing call raises ComError, except the
// save wrappers, which take the save lock around the save and report a
// failed save as false (with its description when asked for), unlocking
// either way.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

namespace CmdBarDispatch {

using platform::com::DispatchPtr;

long GetBarCount(const DispatchPtr& bars);
DispatchPtr GetBarItem(const DispatchPtr& bars, long index);
std::u16string GetBarName(const DispatchPtr& bar);
DispatchPtr GetBarControls(const DispatchPtr& bar);
DispatchPtr GetPopupControls(const DispatchPtr& popup);
long GetControlCount(const DispatchPtr& controls);
DispatchPtr GetControlItem(const DispatchPtr& controls, long index);
// Type, Id, Parameter, Before, Temporary, each a variant (an omitted one is
// the missing-argument error value).
DispatchPtr AddControl(const DispatchPtr& controls, const platform::com::Variant& type,
                       const platform::com::Variant& id, const platform::com::Variant& parameter,
                       const platform::com::Variant& before, const platform::com::Variant& temporary);
std::u16string GetCaption(const DispatchPtr& control);
void SetCaption(const DispatchPtr& control, const std::u16string& caption);
void SetBeginGroup(const DispatchPtr& control, bool flag);
void SetEnabled(const DispatchPtr& control, bool flag);
long GetVisible(const DispatchPtr& control);  // VARIANT_BOOL: -1 true
void SetPicture(const DispatchPtr& control, const DispatchPtr& picture);

}  // namespace CmdBarDispatch

namespace PptDispatch {

using platform::com::DispatchPtr;

DispatchPtr GetObject2001(const DispatchPtr& application);  // Presentations
DispatchPtr GetObject2007(const DispatchPtr& application);  // CommandBars
DispatchPtr GetObject2037(const DispatchPtr& application);
long GetLong2011(const DispatchPtr& object);
void SetLong2011(const DispatchPtr& object, long value);
DispatchPtr GetObject2009(const DispatchPtr& selection);  // shape range
DispatchPtr GetObject2010(const DispatchPtr& selection);  // text range
long GetLong9(const DispatchPtr& range);
DispatchPtr GetObject2002(const DispatchPtr& textRange);  // parent
void Call2011(const DispatchPtr& shape, long how);        // select
std::u16string GetString2024(const DispatchPtr& presentation);
long GetLong2027(const DispatchPtr& presentation);
bool SaveAs2(const DispatchPtr& presentation, const std::u16string& file, long format,
             platform::com::ErrorInfo* error = nullptr);
bool SaveAs3(const DispatchPtr& presentation, const std::u16string& file, long format, long third,
             platform::com::ErrorInfo* error = nullptr);

}  // namespace PptDispatch

// The calls of the interaction and course libraries: one member each, by
// PowerPoint's identifier; an automation error reaches the caller.
namespace PptDispatch {

void Call2003(const DispatchPtr& tags, const std::u16string& name, const std::u16string& value);  // Tags.Add
void Call2004(const DispatchPtr& tags, const std::u16string& name);  // Tags.Delete
std::u16string GetString2004(const DispatchPtr& soundFormat);
DispatchPtr CallObject2005(const DispatchPtr& sequence, const DispatchPtr& shape);  // FindFirstAnimationFor
long GetLong2005(const DispatchPtr& playSettings);
void Call2007(const DispatchPtr& view, long index);  // GotoSlide
DispatchPtr Call2008(const DispatchPtr& shapes, float left, float top, float width, float height,
                     const std::u16string& className, const std::u16string& fileName, long displayAsIcon,
                     const std::u16string& iconFileName, long iconIndex, const std::u16string& iconLabel,
                     long link);                           // AddOLEObject
long GetLong2008(const DispatchPtr& object);               // AdvanceMode
float GetFloat2009(const DispatchPtr& animationSettings);  // AdvanceTime
long GetLong2010(const DispatchPtr& effect);               // EffectType
// Shape.Delete: false when the call fails.
bool TryCall11(const DispatchPtr& shape);
long GetLong2013(const DispatchPtr& animationSettings);  // Animate
DispatchPtr GetObject2015(const DispatchPtr& shape);     // sound format
DispatchPtr GetObject2031(const DispatchPtr& slide);     // TimeLine
float GetFloat109(const DispatchPtr& shape);             // Height
float GetFloat111(const DispatchPtr& shape);             // Left
float GetFloat123(const DispatchPtr& shape);             // Top
float GetFloat128(const DispatchPtr& shape);             // Width

// The calls of the media import.
DispatchPtr CallObject2004(const DispatchPtr& slides, long index, long layout);  // Slides.Add
DispatchPtr CallObject15(const DispatchPtr& shapes, const std::u16string& fileName, long linkToFile,
                         long saveWithDocument, float left, float top, float width,
                         float height);  // Shapes.AddPicture
void Call19(const DispatchPtr& shape, float factor, long relativeToOriginalSize, long scale);  // ScaleHeight
void Call20(const DispatchPtr& shape, float factor, long relativeToOriginalSize, long scale);  // ScaleWidth
void SetFloat109(const DispatchPtr& shape, float value);                                       // Height
void SetFloat111(const DispatchPtr& shape, float value);                                       // Left
void SetFloat123(const DispatchPtr& shape, float value);                                       // Top
void SetFloat128(const DispatchPtr& shape, float value);                                       // Width
void SetString0(const DispatchPtr& textRange, const std::u16string& text);  // TextRange.Text

}  // namespace PptDispatch
