// The exports of QvCourse.so, found by name: each runs one modal dialog
// over the presentation PowerPoint has open.
#include "course/DOrganizeTocDialog.h"
#include "course/DPresentationProperties.h"
#include "shared/DWinApp.h"
#include "shared/TextConversion.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The library's application object: message boxes go through it.
DWinApp& CourseApp() {
  static DWinApp app(u"QvCourse");  // named after the module file
  return app;
}

}  // namespace

QV_EXPORT int StartCourseProperties(int, int) {
  CourseApp();
  course::DPresentationPropertiesSheet sheet;
  return int(sheet.DoModal());
}

QV_EXPORT void StartCourseBuilder(const void* productName, const void* dataFolder, int isWide) {
  CourseApp();
  course::DOrganizeTocDialog dialog(ToWString(productName, isWide), ToWString(dataFolder, isWide));
  dialog.DoModal();
}
