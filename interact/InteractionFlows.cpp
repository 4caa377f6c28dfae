/*
 * Turns a movie reference into a SmartObjectInfo record, lets a dialog or the wizard fill it, and
 * writes the result to the current slide as a Flash control with fields. Each run starts with
 * InitSmartObjectInfo and shows the host dialog, the wizard or the on-demand dialog. Placement
 * then goes through InsertSmartObjectShape or UpdateSmartObjectShape, which share
 * AddFlashControlShape and WriteShapeSmartObjectFields. The presentation is reached through
 * CommandController(), which may be null, so the routines that fetch it test it first. A null
 * ShapePtr is the sign that nothing was placed, and callers must expect it.
 */
#include "interact/InteractionFlows.h"

#include <algorithm>

#include "interact/DFlashHostDialog.h"
#include "interact/DInteractionWizard.h"
#include "interact/FlashBridge.h"
#include "interact/FlashControlSite.h"
#include "interact/InteractionCommand.h"
#include "interact/OnDemandBrowseDlg.h"
#include "interact/OnDemandPresentation.h"
#include "platform/com/ComError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/FlashTrust.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/SmartObjectInfo.h"
#include "shared/SmartObjects.h"

using namespace platform::com;

const char16_t kInsertFailedText[] = u"Unable to insert flash object";

namespace {

constexpr char16_t kControlClass[] = u"Vandrelite.QvSwfViewCtrl.1";

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Supplies the picture for the control about to be added, so both placement routines call it
// before AddFlashControlShape. A picture file named by the record wins. Without one, the window
// that owns the live player is captured, and when there is no such window no picture is set.
void AnnouncePicture(SmartObjectInfo& record, FlashControlSite* flash) {
  if (!record.pictureFile.empty()) {
    SetFlashControlImage(record.GetPicturePath(), false);
    return;
  }
  if (!flash || !flash->Control() || !flash->Control()->Owner()) return;
  // The name is fixed, so each capture uses the same file in the work folder.
  const std::u16string bmp = JoinPath(GetWorkFolder(), u"so_insert.bmp");
  if (CaptureWindowToBmp(flash->Control()->Owner(), bmp)) SetFlashControlImage(bmp, true);
}

// Still a smart object on a slide (not deleted, not replaced meanwhile).
bool IsLiveSmartObject(PPTController& controller, const ShapePtr& shape) {
  if (!shape || !controller.IsSmartObjectShape(shape)) return false;
  // Being a smart object is not enough: the shape must also be found among the shapes of its own
  // parent. A ComError on the way there counts as not live.
  try {
    DispatchPtr shapes = Get(Get(shape, u"Parent").ToObject(), u"Shapes").ToObject();
    long count = Get(shapes, u"Count").ToLong().value_or(0);
    for (long i = 1; i <= count; ++i)
      if (Call(shapes, u"Item", {Variant::I4(int32_t(i))}).ToObject() == shape) return true;
  } catch (const ComError&) {}
  return false;
}

// Copies tag by tag, by name, so a tag the target already has under that name takes the source's
// value. The collection is counted from 1, and an unreadable count becomes 0, which copies
// nothing.
void CopyTags(PPTController& controller, const ShapePtr& from, const ShapePtr& to) {
  try {
    DispatchPtr tags = controller.GetObjectTags(from);
    long count = Get(tags, u"Count").ToLong().value_or(0);
    for (long i = 1; i <= count; ++i) {
      std::u16string name = Call(tags, u"Name", {Variant::I4(int32_t(i))}).ToText().value_or(u"");
      std::u16string value = Call(tags, u"Value", {Variant::I4(int32_t(i))}).ToText().value_or(u"");
      // A tag whose name cannot be read has nothing to be stored under and is passed over.
      if (!name.empty()) controller.SetObjectTagByName(to, name, value);
    }
  } catch (const ComError&) {}
}

// The way back from the dialog, after it was accepted. With withPicture false the record keeps the
// picture it had. The movies and the picture go through setters, the rest is assigned directly.
void CopyDialogResults(const DFlashHostDialog& host, SmartObjectInfo& record, bool withPicture) {
  record.data = host.data;
  record.SetThumbnailMovie(host.thumbnailMovie);
  record.SetConfigMovie(host.configMovie);
  record.SetPlayMovie(host.playMovie);
  if (withPicture) record.SetPictureFile(host.pictureFile);
  record.interactionCount = host.interactionCount;
  record.visitReporting = host.visitReporting;
  record.canBeRequired = host.canBeRequired;
  record.canBeScored = host.canBeScored;
  record.required = host.required;
  record.scored = host.scored;
  record.passSlide = host.passSlide;
  record.failSlide = host.failSlide;
  record.type = host.type;
}

// The way into the dialog. The movie is handed over relative to the library, while the folders go
// separately. What the interaction is capable of (canBeRequired, canBeScored, visitReporting) is
// not passed in, since the dialog reports it back.
void FillHostDialog(DFlashHostDialog& host, const SmartObjectInfo& record) {
  host.smartObjectsFolder = record.smartObjectsFolder;
  host.libraryFolder = JoinPath(record.smartObjectsFolder, u"Interactions Library");
  host.movie = record.MakeLibraryRelative(record.movie);
  host.data = record.data;
  host.slideIndex = record.slideIndex;
  host.required = record.required;
  host.scored = record.scored;
  host.passSlide = record.passSlide;
  host.failSlide = record.failSlide;
  host.type = record.type;
}

// The mode must be set before the wizard opens. The flows here pass 0 to browse, 1 to edit and 2
// to build when the host dialog did not run, 3 and 4 after it was accepted without a picture (new
// and existing), and 5 for a plain Flash movie.
void RunWizard(DInteractionWizard& wizard, int mode) {
  wizard.SetMode(mode);
  wizard.DoModal();
}

// After the host dialog ran standalone and was accepted: place the result
// or let the properties page do it.
void FinishAcceptedHost(DFlashHostDialog& host, DInteractionWizard& wizard, bool editing) {
  SmartObjectInfo& record = wizard.Record();
  CopyDialogResults(host, record, true);
  // With a picture file there is nothing left to capture from a running movie, so the shape is
  // placed at once and the wizard is not shown.
  if (!record.pictureFile.empty()) {
    // A new shape needs both conditions. If the dialog no longer reports a new interaction, or the
    // flow began as an edit, host.shape is replaced instead; UpdateSmartObjectShape inserts after
    // all when that shape is null or no longer live.
    if (host.newInteraction && !editing)
      InsertSmartObjectShape(record, &host.Site());
    else
      UpdateSmartObjectShape(record, &host.Site(), host.shape);
    return;
  }
  // The properties page passes this shape to UpdateSmartObjectShape when the record is marked as
  // editing, so it has to be set before the wizard runs.
  wizard.targetShape = host.shape;
  RunWizard(wizard, host.newInteraction && !editing ? 3 : 4);
}

}  // namespace

std::u16string PlacedMovieUrl(SmartObjectInfo& record) {
  std::u16string url = record.GetMovieUrl();
  if (StartsWithNoCase(url, u"http://") || StartsWithNoCase(url, u"https://") ||
      StartsWithNoCase(url, u"file://"))
    return url;
  // An absolute path already brings the address's third slash.
  return (!url.empty() && url[0] == u'/' ? u"file://" : u"file:///") + url;
}

ShapePtr AddFlashControlShape(PPTController& controller, const std::u16string& url, float left, float top,
                              float width, float height) {
  ShapePtr shape = controller.AddOLEObjectToCurrentSlide(left, top, width, height, kControlClass);
  if (!shape) return nullptr;
  DispatchPtr control = Get(Get(shape, u"OLEFormat").ToObject(), u"Object").ToObject();
  Put(control, u"Movie", Variant::Text(url));
  // Reading the address back shows whether the control took it. The comparison is exact, so even a
  // change of case or of slashes counts as a failure. The settings below are made only for an
  // accepted movie.
  if (Get(control, u"Movie").ToText().value_or(u"") != url) return nullptr;
  Put(control, u"EmbedMovie", Variant::Bool(true));
  Call(control, u"TGotoLabel", {Variant::Text(u"/"), Variant::Text(u"Play")});
  Put(control, u"ScaleMode", Variant::I4(2));
  return shape;
}

// Needs a controller and a shape, otherwise it does nothing. The record holds its flags as
// numbers, but the shape gets the texts "true" and "false", which ReadShapeSmartObjectFields turns
// back with ReadFlashBool.
void WriteShapeSmartObjectFields(const ShapePtr& shape, SmartObjectInfo& record) {
  PPTController* controller = CommandController();
  if (!controller || !shape) return;
  auto flag = [](int32_t on) { return on ? u"true" : u"false"; };
  controller->WriteShapeFieldNumber(shape, kSoInteractionCount, record.interactionCount);
  controller->WriteShapeFieldNumber(shape, kSoPassSlide, record.passSlide);
  controller->WriteShapeFieldNumber(shape, kSoFailSlide, record.failSlide);
  controller->WriteShapeField(shape, kSoRequired, flag(record.required));
  controller->WriteShapeField(shape, kSoScored, flag(record.scored));
  controller->WriteShapeField(shape, kSoVisitReporting, flag(record.visitReporting));
  controller->WriteShapeField(shape, kSoType, record.type);
  // Stored relative to the library, so that the field does not depend on where the library folder
  // lies.
  controller->WriteShapeField(shape, kSoConfigMovie, record.MakeLibraryRelative(record.GetConfigMovie()));
  // The save follows the last field, so the saved presentation contains all of them. Writing
  // another field below this line would leave it out of this save.
  controller->SavePresentation();
  if (!CommandLibraryFolder().empty()) AddFlashTrustPath(CommandLibraryFolder());
}

// Reads only part of what WriteShapeSmartObjectFields stores: the interaction count, visit
// reporting and configuration movie are not taken back. The type is overwritten even by an empty
// text.
void ReadShapeSmartObjectFields(const ShapePtr& shape, SmartObjectInfo& record) {
  PPTController* controller = CommandController();
  if (!controller || !shape) return;
  record.required = ReadFlashBool(controller->GetShapeSmartObjectField(shape, kSoRequired), record.required);
  record.scored = ReadFlashBool(controller->GetShapeSmartObjectField(shape, kSoScored), record.scored);
  record.type = controller->GetShapeSmartObjectField(shape, kSoType);
  std::u16string pass = controller->GetShapeSmartObjectField(shape, kSoPassSlide);
  std::u16string fail = controller->GetShapeSmartObjectField(shape, kSoFailSlide);
  // An empty field leaves the slide number already in the record; a text such as "4" sets it to 4.
  if (!pass.empty()) record.passSlide = int32_t(LeadingNumber(pass));
  if (!fail.empty()) record.failSlide = int32_t(LeadingNumber(fail));
}

// The control starts at 0, 0 with the slide's full width and height. A missing controller, a null
// from AddFlashControlShape and an exception all end in the same message box and a null result.
ShapePtr InsertSmartObjectShape(SmartObjectInfo& record, FlashControlSite* flash) {
  PPTController* controller = CommandController();
  ShapePtr shape;
  if (controller) {
    try {
      AnnouncePicture(record, flash);
      shape = AddFlashControlShape(*controller, PlacedMovieUrl(record), 0, 0,
                                   float(controller->GetSlideWidth()), float(controller->GetSlideHeight()));
      if (shape) {
        // Fields are written before the shape is selected, so a failure while writing them leaves
        // the selection untouched.
        WriteShapeSmartObjectFields(shape, record);
        controller->SelectShape(shape);
      }
    } catch (...) {
      shape = nullptr;
    }
  }
  if (!shape) platform::ui::AppMessageBox(kInsertFailedText, platform::ui::kMbOk | platform::ui::kMbIconHand);
  return shape;
}

// Shows no message of its own when the replacement fails, unlike the insert it falls back on, so
// the caller has to look at the result.
ShapePtr UpdateSmartObjectShape(SmartObjectInfo& record, FlashControlSite* flash, const ShapePtr& target) {
  PPTController* controller = CommandController();
  if (!controller) return nullptr;
  if (!IsLiveSmartObject(*controller, target)) return InsertSmartObjectShape(record, flash);
  try {
    AnnouncePicture(record, flash);
    // The rectangle has to be read while the old shape still exists. A value that cannot be
    // converted becomes 0.
    const float left = float(Get(target, u"Left").ToDouble().value_or(0));
    const float top = float(Get(target, u"Top").ToDouble().value_or(0));
    const float width = float(Get(target, u"Width").ToDouble().value_or(0));
    const float height = float(Get(target, u"Height").ToDouble().value_or(0));
    // The new control is added before the old shape is touched, so a null here returns with the
    // old shape still on the slide.
    ShapePtr shape = AddFlashControlShape(*controller, PlacedMovieUrl(record), left, top, width, height);
    if (!shape) return nullptr;
    // The order matters: tags can only be copied before the delete, and the record's fields are
    // written after the copy so that the new values win over those carried along.
    CopyTags(*controller, target, shape);
    Call(target, u"Delete");
    WriteShapeSmartObjectFields(shape, record);
    controller->SelectShape(shape);
    return shape;
  } catch (...) {
    return nullptr;
  }
}

// Without a selection it returns null and inserts nothing. A selected shape that is not a smart
// object stays, and a new one is inserted.
ShapePtr UpdateSelectedSmartObject(SmartObjectInfo& record, FlashControlSite* flash) {
  PPTController* controller = CommandController();
  if (!controller) return nullptr;
  ShapePtr selected = controller->GetFirstSelectedShape();
  if (!selected) return nullptr;
  return UpdateSmartObjectShape(record, flash, selected);
}

void InitSmartObjectInfo(SmartObjectInfo& record, const std::u16string& smartObjectsFolder,
                         const std::u16string& movieReference) {
  PPTController* controller = CommandController();
  // -1 stands for no slide, when there is no controller to ask; the two asset folders are then
  // empty as well.
  record.slideIndex = controller ? int32_t(controller->GetCurrentSlideIndex()) : -1;
  record.smartObjectsFolder = smartObjectsFolder;
  record.assetsFolder = controller ? controller->GetAssetsFolder() : u"";
  record.xoAssetsFolder = record.assetsFolder.empty() ? u"" : record.assetsFolder + u"/xoassets";
  record.ParseMovieUrl(movieReference);
  // A movie that comes back unchanged from MakeLibraryRelative and exists under that path lies
  // outside the library, so the record drops the library folder. The existence test keeps the
  // folder for a reference that names no file as it stands, and an empty movie is never tested.
  if (!record.movie.empty() && EqualsNoCase(record.MakeLibraryRelative(record.movie), record.movie) &&
      FileExists(record.movie))
    record.smartObjectsFolder.clear();
  // Comes last, when the folders and the movie of the record are settled.
  record.LoadDataFile();
}

// RunModal returning false means the dialog did not handle the movie, and the wizard takes over in
// mode 2. When it did run but was not accepted, the flow ends without touching the slide.
void RunBuilderFlow(const std::u16string& smartObjectsFolder, const std::u16string& builderMovie) {
  DFlashHostDialog host(nullptr);
  DInteractionWizard wizard(nullptr);
  SmartObjectInfo& record = wizard.Record();
  InitSmartObjectInfo(record, smartObjectsFolder, JoinPath(CommandLibraryFolder(), builderMovie));
  FillHostDialog(host, record);
  if (!host.RunModal()) {
    RunWizard(wizard, 2);
    return;
  }
  if (!host.accepted) return;
  FinishAcceptedHost(host, wizard, false);
}

void RunBrowseWizard(const std::u16string& smartObjectsFolder) {
  DInteractionWizard wizard(nullptr);
  InitSmartObjectInfo(wizard.Record(), smartObjectsFolder, u"");
  RunWizard(wizard, 0);
}

// The empty folder keeps the library out of the record, so the movie is treated as a file of its
// own.
void RunFlashMovieWizard(const std::u16string& moviePath) {
  DInteractionWizard wizard(nullptr);
  InitSmartObjectInfo(wizard.Record(), u"", moviePath);
  RunWizard(wizard, 5);
}

// A null shape is simply not on-demand, so callers need not test it first.
bool IsOnDemandShape(PPTController& controller, const ShapePtr& shape) {
  return shape && EqualsNoCase(controller.GetShapeSmartObjectField(shape, kSoType), u"odcontent");
}

void RunEditSmartObjects(const std::u16string& smartObjectsFolder, const std::u16string& movieReference) {
  PPTController* controller = CommandController();
  if (!controller) return;
  // The shape the author chose; the slide's first smart object only when
  // nothing is selected.
  ShapePtr shape = controller->GetFirstSelectedShape();
  if (!shape) shape = controller->GetSmartObjectShape(controller->GetCurrentSlideIndex(), 0);
  // On-demand content has its own dialog, so this test comes before the host dialog and the wizard
  // are created.
  if (IsOnDemandShape(*controller, shape)) {
    EditOnDemandContent(smartObjectsFolder, movieReference, shape);
    return;
  }
  DFlashHostDialog host(nullptr);
  DInteractionWizard wizard(nullptr);
  SmartObjectInfo& record = wizard.Record();
  InitSmartObjectInfo(record, smartObjectsFolder, movieReference);
  // The shape's stored fields must reach the record before FillHostDialog copies it; otherwise the
  // dialog would open with the record's values from before the shape was read.
  if (shape) ReadShapeSmartObjectFields(shape, record);
  FillHostDialog(host, record);
  // The shape goes to both the dialog and the wizard, because either may finish the edit. It may
  // be null on a slide without smart objects, and the update then inserts.
  host.newInteraction = false;
  host.shape = shape;
  wizard.targetShape = shape;
  if (!host.RunModal()) {
    RunWizard(wizard, 1);
    return;
  }
  if (!host.accepted) return;
  FinishAcceptedHost(host, wizard, true);
}

// ---- on-demand content ----

namespace {
void PrepareOnDemandRecord(SmartObjectInfo& record, const std::u16string& folder,
                           const std::u16string& reference) {
  InitSmartObjectInfo(record, folder, reference);
  // Joined without a separator, here and below, so CommandLibraryFolder() must end with one.
  // Without a reference the viewer movie itself becomes the record's movie.
  if (reference.empty()) record.ParseMovieUrl(CommandLibraryFolder() + u"Other/ODAssetViewer.swf");
  // The on-demand flows have no player to capture, so the picture has to come from a file.
  record.SetPictureFile(CommandLibraryFolder() + u"Other/ODAssetViewer.png");
}

// Where the shape stands among the smart objects of its slide; -1 when it
// is not one of them.
long SmartObjectOrdinal(PPTController& controller, long slide, const ShapePtr& shape) {
  // Counts from 0 and compares the objects themselves, so two shapes with equal contents are still
  // told apart.
  for (long n = 0, count = controller.CountSmartObjects(slide); n < count; ++n)
    if (controller.GetSmartObjectShape(slide, n) == shape) return n;
  return -1;
}

// After the dialog's OK: the content's folder and ids, then the folders no
// slide uses any more.
void PlaceOnDemandContent(const ShapePtr& shape, OnDemandBrowseDlg& dialog) {
  PPTController* controller = CommandController();
  if (!controller || !shape) return;
  const long slide = controller->GetCurrentSlideIndex();
  const long ordinal = SmartObjectOrdinal(*controller, slide, shape);
  CopyOnDemandContent(*controller, slide, std::max(ordinal, 0L), dialog.Content());
  // Runs after the copy, so the folders are checked against the slide's new content.
  RemoveUnusedOnDemandFolders(*controller);
}
}  // namespace

void InsertOnDemandContent(const std::u16string& smartObjectsFolder) {
  OnDemandBrowseDlg dialog(nullptr);
  SmartObjectInfo record;
  PrepareOnDemandRecord(record, smartObjectsFolder, u"");
  dialog.SetRecord(&record);
  dialog.SetMode(0);
  // Anything but OK leaves the slide alone, and so does a record without a picture.
  if (dialog.DoModal() != platform::ui::kIdOk || record.pictureFile.empty()) return;
  // A failed insert passes null on, which PlaceOnDemandContent ignores.
  PlaceOnDemandContent(InsertSmartObjectShape(record, nullptr), dialog);
}

void EditOnDemandContent(const std::u16string& smartObjectsFolder, const std::u16string& movieReference,
                         const ShapePtr& target) {
  OnDemandBrowseDlg dialog(nullptr);
  SmartObjectInfo record;
  PrepareOnDemandRecord(record, smartObjectsFolder, movieReference);
  dialog.SetRecord(&record);
  dialog.SetMode(1);
  if (dialog.DoModal() != platform::ui::kIdOk || record.pictureFile.empty()) return;
  ShapePtr shape =
      target ? UpdateSmartObjectShape(record, nullptr, target) : UpdateSelectedSmartObject(record, nullptr);
  PlaceOnDemandContent(shape, dialog);
}

// ---- last browsed ----

void SaveLastBrowsed(const std::u16string& movie) { WriteSmartObjectsSetting(u"Last Browsed", movie); }

std::u16string LoadLastBrowsed() { return ReadSmartObjectsSetting(u"Last Browsed"); }

std::u16string GetLibraryRelativeMovie(const std::u16string& movie) {
  // The temporary record only lends its folder to MakeLibraryRelative; no other field is filled.
  SmartObjectInfo record;
  record.smartObjectsFolder = CommandSmartObjectsFolder();
  return record.MakeLibraryRelative(movie);
}
