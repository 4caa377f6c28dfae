// The image page's Finish: one new title-only slide per picture, the
// picture at its own size, shrunk into the box and centred there.
#include <cstdio>
#include <memory>

#include "media/DImportImagePage.h"
#include "media/DMarginPreview.h"
#include "media/ImportRowList.h"
#include "media/MediaResources.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/CmdBarDispatch.h"

namespace ui = platform::ui;
using platform::com::CallKind;
using platform::com::ComError;
using platform::com::DispatchPtr;

namespace {

constexpr long kTitleOnlyLayout = 11;
constexpr long kSlideDelete = 2030, kSlideShapes = 2003;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The format has to take exactly one unsigned; a result longer than 63 characters is cut off.
std::u16string Count(const char* format, unsigned n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return Ascii(text);
}

// Reads a property that takes no arguments and returns it as an object. A null object and a failed
// call both end in ComError, the one type AddImageSlide catches to undo its slide.
DispatchPtr Member(const DispatchPtr& object, platform::com::DISPID id) {
  if (!object) throw ComError(platform::com::E_POINTER, u"No object to call");
  platform::com::Variant result;
  platform::com::ErrorInfo error;
  platform::com::Args none;
  auto hr = object->Invoke(id, CallKind::PropertyGet, none, &result, &error);
  if (platform::com::Failed(hr)) throw ComError(hr, error.description);
  return result.ToObject();
}

}  // namespace

void DImportImagePage::AddImageSlide(const std::u16string& title, const std::u16string& path, float left,
                                     float top, float boxWidth, float boxHeight) {
  PPTController& c = Controller();
  const long n = c.GetSlideCount();
  DispatchPtr slides = c.GetSlides();
  // Slides count from 1, so n + 1 is the new last position. This stands outside the try because a
  // failure here has left no slide to remove.
  DispatchPtr slide = PptDispatch::CallObject2004(slides, n + 1, kTitleOnlyLayout);
  try {
    c.SetSlideTitle(n + 1, title);
    DispatchPtr picture =
        PptDispatch::CallObject15(Member(slide, kSlideShapes), path, 0, -1, left, top, boxWidth, boxHeight);
    PptDispatch::Call19(picture, 1.0f, -1, 1);
    PptDispatch::Call20(picture, 1.0f, -1, 1);
    // The aspect ratio is locked: one side brings the other with it.
    if (PptDispatch::GetFloat128(picture) > boxWidth) PptDispatch::SetFloat128(picture, boxWidth);
    // Tested after the width was brought down, as that changes the height too. In a box of 600 by
    // 400 a picture of 1200 by 1000 becomes 600 by 500, then 480 by 400. One already smaller than
    // the box is not enlarged.
    if (PptDispatch::GetFloat109(picture) > boxHeight) PptDispatch::SetFloat109(picture, boxHeight);
    // Read back, because setting one side has changed the other.
    const float width = PptDispatch::GetFloat128(picture), height = PptDispatch::GetFloat109(picture);
    // Half the box less half the picture, from the box's edge: with left 60, box width 600 and
    // picture width 480 that is 300 + 60 - 240 = 120.
    PptDispatch::SetFloat111(picture, boxWidth * 0.5f + left - width * 0.5f);
    PptDispatch::SetFloat123(picture, boxHeight * 0.5f + top - height * 0.5f);
  } catch (const ComError&) {
    // A slide without its picture is not left behind.
    try {
      platform::com::Variant ignored;
      platform::com::Args none;
      if (slide) slide->Invoke(kSlideDelete, CallKind::Method, none, &ignored, nullptr);
    } catch (const ComError&) {}
    // Passes on the first error; a ComError from the clean-up is swallowed above so that it cannot
    // take its place.
    throw;
  }
}

int DImportImagePage::ImportImages() {
  if (!Wizard()) return 1;
  // Only looked at, not taken: the list has to stay with the wizard in case the import stops and
  // Finish is pressed again.
  ImportRowList* rows = PeekImportRows(*Wizard());
  if (!rows) return 1;
  const int left = EditNumber(Get<ui::Edit>(kLeftEditId)), top = EditNumber(Get<ui::Edit>(kTopEditId));
  const int right = EditNumber(Get<ui::Edit>(kRightEditId)),
            bottom = EditNumber(Get<ui::Edit>(kBottomEditId));
  // What the two margins leave of the slide: 720 with margins of 50 and 70 gives a box 600 wide.
  const float boxWidth = SlideWidth() - float(right) - float(left);
  const float boxHeight = SlideHeight() - float(bottom) - float(top);
  const std::u16string prefix = GetItemText(kTitlePrefixId);
  unsigned placed = 0;
  for (size_t r = 0; r < rows->RowCount(); ++r) {
    const ImportRowList::Row& row = rows->At(r);
    try {
      // Prefix and slide name are joined with nothing between them, so a space has to come from
      // the prefix itself.
      AddImageSlide(prefix + row[0], row[2], float(left), float(top), boxWidth, boxHeight);
    } catch (const ComError& e) {
      // The import stops at this picture. The rows placed so far are done:
      // a second Finish starts with this one.
      rows->DropFront(placed);
      std::u16string why = e.Description().empty() ? u"PowerPoint refused it." : e.Description();
      ui::AppMessageBox(u"The picture could not be inserted:\n" + row[2] + u"\n" + why + u"\n\n" +
                            Count("Imported %u image(s).", placed),
                        ui::kMbIconExclamation);
      return 0;
    }
    // Counted only after AddImageSlide has returned, so in the handler placed equals r, the number
    // of rows already done.
    ++placed;
  }
  ui::AppMessageBox(Count("Imported %u image(s).", placed), ui::kMbIconAsterisk);
  // The returned pointer is dropped at once, which frees the list; rows must not be used after
  // this.
  TakeImportRows(*Wizard());
  return 1;
}
