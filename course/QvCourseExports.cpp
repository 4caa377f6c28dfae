// The exports of QvCourse.so, found by name: each runs one modal dialog
// over the presentation PowerPoint has open, with the library's
// application object as the current one.
#include "course/CourseStrings.h"
#include "course/DOrganizeTocDialog.h"
#include "course/DPresentationProperties.h"
#include "shared/TextConversion.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int StartCourseProperties(int, int) {
  platform::ui::AppScope scope(course::CourseApp());
  course::DPresentationPropertiesSheet sheet;
  return int(sheet.DoModal());
}

QV_EXPORT void StartCourseBuilder(const void* productName, const void* dataFolder, int isWide) {
  platform::ui::AppScope scope(course::CourseApp());
  course::DOrganizeTocDialog dialog(ToWString(productName, isWide), ToWString(dataFolder, isWide));
  dialog.DoModal();
}
