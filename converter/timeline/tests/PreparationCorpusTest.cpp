// The animation preparation over the real presentations of the corpus:
// after the build orders are spread, every visible build of a slide has an
// order of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "converter/base/WException.h"
#include "converter/timeline/SlideAnimation.h"
#include "platform/testing/TestSupport.h"
#include "converter/reader/Animation.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "converter/reader/tests/ReaderTestSupport.h"

namespace {

TEST(PreparationCorpus, EveryVisibleBuildGetsAnOrderOfItsOwn) {
  FW_NEED_CORPUS();
  TestLog log("preparation");
  int sharedBefore = 0, slidesWithBuilds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fw_test::CorpusFolder())) {
    if (entry.path().extension() != ".ppt") continue;
    Presentation p;
    p.SetLog(log.get());
    try {
      p.Import(entry.path().u16string(), (fw_test::ScratchFolder() / "export").u16string());
    } catch (const WException&) {
      continue;  // the reader's corpus sweep lists the files that do not import
    }
    for (Slide* slide : p.slides.Items<Slide>()) {
      std::vector<Shape*> builds;
      std::set<uint32_t> ids;
      bool hiddenBuild = false;
      for (Shape* s : slide->GetShapes().Items<Shape>()) {
        if (!s || !s->GetAnimation()) continue;
        hiddenBuild |= s->IsHidden();
        builds.push_back(s);
        ids.insert(s->GetShapeId());
      }
      // Hidden builds keep their orders and may meet others; a shape id
      // twice is a sound companion that shares its shape's order.
      if (builds.empty() || hiddenBuild || ids.size() != builds.size()) continue;
      ++slidesWithBuilds;
      std::set<uint16_t> before;
      for (Shape* s : builds) before.insert(s->GetAnimation()->order);
      sharedBefore += before.size() != builds.size();
      SetShapesAnimations(*slide, p);
      SetDelayOrder(*slide, p);
      std::set<uint16_t> after;
      for (Shape* s : builds) after.insert(s->GetAnimation()->order);
      EXPECT_EQ(after.size(), builds.size()) << entry.path().filename() << " slide " << slide->GetId();
    }
  }
  EXPECT_GT(slidesWithBuilds, 0);
  EXPECT_GT(sharedBefore, 0);  // the corpus has slides whose builds share an order
  RecordProperty("slidesWithBuilds", slidesWithBuilds);
  RecordProperty("slidesWithSharedOrders", sharedBefore);
}

}  // namespace
