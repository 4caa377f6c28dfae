// The library as the core calls it: QvCourse.so loaded by file name, its two
// exports found by name, each running its dialog modally over the
// presentation PowerPoint has open; its message boxes carry the library's
// own caption: the file's name, as the class library names an application
// object made without one.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "course/DPresentationProperties.h"
#include "powerpoint/PowerPoint.h"
#include "shared/XMessageBox.h"
#include "shared/tests/UiTestSupport.h"

namespace pp = platform::powerpoint;
namespace ui = platform::ui;
using ui::UiStep;

namespace {

using PropertiesFn = int (*)(int, int);
using BuilderFn = void (*)(const void*, const void*, int);

class CourseModuleTest : public uitest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    pp::RegisterApplicationClass();
    app_ = pp::TheApplication();
    module_ = dlopen(FW_COURSE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    properties_ = reinterpret_cast<PropertiesFn>(dlsym(module_, "StartCourseProperties"));
    builder_ = reinterpret_cast<BuilderFn>(dlsym(module_, "StartCourseBuilder"));
    ASSERT_NE(properties_, nullptr);
    ASSERT_NE(builder_, nullptr);
  }
  void TearDown() override {
    while (!app_->Presentations().empty()) app_->Close(app_->Presentations().back().get());
    if (module_) dlclose(module_);
    UiTest::TearDown();
  }
  const uitest::Snapshot* Shown(const std::u16string& name) const {
    for (const auto& s : driver_->snapshots)
      if (s.name == name) return &s;
    return nullptr;
  }
  std::shared_ptr<pp::Application> app_;
  void* module_ = nullptr;
  PropertiesFn properties_ = nullptr;
  BuilderFn builder_ = nullptr;
};

TEST_F(CourseModuleTest, TheBuilderWithoutAPresentationSaysSoAndCloses) {
  Script().Then(UiStep::Click(ui::kIdOk).For(u"QvCourse"));
  builder_(u"Fenwright", u"/data", 1);
  const uitest::Snapshot* box = Shown(u"XMessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->texts.at(kIdXmbText), u"Please load a presentation first.");
  EXPECT_EQ(box->caption, u"QvCourse");
  EXPECT_EQ(box->smallIcon, 0);
  ASSERT_EQ(Script().Closed().size(), 2u);
  EXPECT_EQ(Script().Closed()[1].first, u"17001 \"Organize Table of Contents\"");
  EXPECT_EQ(Script().Closed()[1].second, ui::kIdCancel);
  ExpectScriptUsedUp();
}

TEST_F(CourseModuleTest, EachExportRunsItsDialogOverTheOpenPresentation) {
  auto deck = app_->Add(true);
  deck->AddSlide(1, 12);
  deck->AddSlide(2, 12);
  // 8-bit texts are taken as well as wide ones.
  Script().Then(UiStep::Escape().For(u"17001"));
  builder_("Fenwright", "/data", 0);
  const uitest::Snapshot* toc = Shown(u"17001");
  ASSERT_NE(toc, nullptr);
  EXPECT_EQ(toc->caption, u"Organize Table of Contents");
  EXPECT_EQ(toc->smallIcon, 17001);

  // Properties: turning the duration of silent slides on asks on OK, in a
  // box of the library; Cancel there keeps the sheet, which is then left.
  Script()
      .Then(UiStep::Click(course::kIdTimingOn).For(u"17039"))
      .Then(UiStep::Click(ui::kIdOk).For(u"17039"))
      .Then(UiStep::Click(ui::kIdCancel).For(u"QvCourse"))
      .Then(UiStep::Escape().For(u"17039"));
  properties_(1, 1);
  const uitest::Snapshot* sheet = Shown(u"17039");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->caption, u"Presentation Properties");
  const uitest::Snapshot* box = Shown(u"XMessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->texts.at(kIdXmbText).find(u"Do you wish to continue?"), std::u16string::npos);
  EXPECT_EQ(box->caption, u"QvCourse");
  EXPECT_EQ(Script().Closed().back().first, u"17039 \"Presentation Properties\"");
  EXPECT_EQ(Script().Closed().back().second, ui::kIdCancel);
  ExpectScriptUsedUp();
}

}  // namespace
