// The command flows that connect the Flash host dialog, the interaction
// wizard and the on-demand dialog with the smart-object record and the
// shape on the slide, and the placement of that shape.
//
// Every flow keeps the shape it placed or edits. A later save or Finish
// replaces that shape only while it is still a smart object, and otherwise
// places a new one; a selected picture or text is never deleted. A
// replacement takes every tag of the old shape first, so that fields the
// flow does not write (mastery score, weight, play movie, on-demand id)
// survive.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"

class FlashControlSite;
class SmartObjectInfo;
class PPTController;

using ShapePtr = platform::com::DispatchPtr;

// The flows of the exports, run inside the command context.
void RunBuilderFlow(const std::u16string& smartObjectsFolder, const std::u16string& builderMovie);
void RunBrowseWizard(const std::u16string& smartObjectsFolder);
void RunFlashMovieWizard(const std::u16string& moviePath);
void RunEditSmartObjects(const std::u16string& smartObjectsFolder, const std::u16string& movieReference);
void InsertOnDemandContent(const std::u16string& smartObjectsFolder);
// The on-demand object edited is target, or the selected shape without one.
void EditOnDemandContent(const std::u16string& smartObjectsFolder, const std::u16string& movieReference,
                         const ShapePtr& target = nullptr);

// Fills the record for the current slide from the folder and the movie
// reference (see the flows).
void InitSmartObjectInfo(SmartObjectInfo& record, const std::u16string& smartObjectsFolder,
                         const std::u16string& movieReference);

// A new control covering the current slide; fields written, selected. The
// shape, or null after "Unable to insert flash object".
ShapePtr InsertSmartObjectShape(SmartObjectInfo& record, FlashControlSite* flash);
// Replaces target (at its rectangle, its tags carried over) while it is a
// smart object; otherwise inserts a new shape. Null when nothing was placed
// (the old shape then stays as it was).
ShapePtr UpdateSmartObjectShape(SmartObjectInfo& record, FlashControlSite* flash, const ShapePtr& target);
// The same for the selected shape.
ShapePtr UpdateSelectedSmartObject(SmartObjectInfo& record, FlashControlSite* flash);
// A control at the rectangle with the movie address; configured, or null
// when its Movie does not read back.
ShapePtr AddFlashControlShape(PPTController& controller, const std::u16string& url, float left, float top,
                              float width, float height);
// Kinds 12, 9, 10, 2, 3, 4, 1 and 7, then the save and the trust entry.
void WriteShapeSmartObjectFields(const ShapePtr& shape, SmartObjectInfo& record);
void ReadShapeSmartObjectFields(const ShapePtr& shape, SmartObjectInfo& record);
// The record's movie address as placed: "file:///" in front (of an
// absolute path "file://", which makes the same address) unless it
// already names http://, file:// or file:///.
std::u16string PlacedMovieUrl(SmartObjectInfo& record);

// The "Last Browsed" value of the smart-objects settings.
void SaveLastBrowsed(const std::u16string& movie);
std::u16string LoadLastBrowsed();
std::u16string GetLibraryRelativeMovie(const std::u16string& movie);

// The type field of the selected (else the first) smart object is "odcontent".
bool IsOnDemandShape(PPTController& controller, const ShapePtr& shape);
extern const char16_t kInsertFailedText[];
