// The walk of List::Export2SWF: a converter error of one item is logged and
// the next item follows; any other error ends the walk.
#include "converter/media/MediaExport.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/Presentation.h"
#include "platform/fs/tests/TestScratch.h"

namespace {

// A model object that can be told how its export fails.
struct Probe : Object {
  int fail = 0;
  bool exported = false;
};

void ExportProbe(Object& item) {
  auto& probe = static_cast<Probe&>(item);
  probe.exported = true;
  if (probe.fail == 1) throw WException("bad shape", "why", "Shape::Export2SWF", 2);
  if (probe.fail == 2) throw std::runtime_error("boom");
}

TEST(ListTest, Export2SWFLogsWExceptionsAndGoesOn) {
  std::string path = fw_test::ScratchPath("list_export.html");
  ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
  SetConversionLog(&log);
  List list;
  Probe* a = list.Add(std::make_unique<Probe>());
  a->fail = 1;
  Probe* b = list.Add(std::make_unique<Probe>());
  ExportListItems(list, nullptr, ExportProbe);
  EXPECT_TRUE(b->exported);
  EXPECT_EQ(log.GetErrorCount(), 1);

  // Any other error stops the walk as a system error that names the item.
  for (int firstFails : {1, 0}) {
    List l;
    Probe* p = l.Add(std::make_unique<Probe>());
    Probe* q = l.Add(std::make_unique<Probe>());
    (firstFails ? p : q)->fail = 2;
    try {
      ExportListItems(l, nullptr, ExportProbe);
      ADD_FAILURE() << "no exception";
    } catch (WException& e) {
      EXPECT_EQ(e.GetMessage(), "System error occurred!");
      EXPECT_EQ(e.GetReason(), firstFails ? "First object" : "Other objects");
      EXPECT_EQ(e.GetStack(), "List::Export2SWF");
      EXPECT_EQ(q->exported, !firstFails);
    }
  }
  SetConversionLog(nullptr);
}

TEST(ListTest, Export2SWFLogsToThePresentationsLog) {
  std::string path = std::string(FW_TEST_BINARY_DIR) + "/list_export_presentation.html";
  ConversionLog log(path, ConversionLog::kOutputHtml, 0, 1, 1);
  Presentation p;
  p.SetLog(&log);
  List list;
  list.Add(std::make_unique<Probe>())->fail = 1;
  Probe* b = list.Add(std::make_unique<Probe>());
  ExportListItems(list, &p, ExportProbe);
  EXPECT_TRUE(b->exported);
  EXPECT_EQ(log.GetErrorCount(), 1);
}

}  // namespace
