// Walks over the real decks of the corpus, for the tests that look at every
// shape they hold. Start such a test with FW_NEED_CORPUS().
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "shared/TextConversion.h"

namespace fw_test {

// Groups nested deeper than this are left out of a walk.
constexpr int kMaxGroupDepth = 32;

// Every shape of the list that is not a group, with the groups opened.
template <class Visit>
void ForEachLeafShape(List& shapes, Visit&& visit, int depth = 0) {
  for (Shape* s : shapes.Items<Shape>()) {
    if (s->IsGroup()) {
      if (depth < kMaxGroupDepth && s->GetChildren()) ForEachLeafShape(*s->GetChildren(), visit, depth + 1);
      continue;
    }
    visit(*s);
  }
}

// Each .ppt deck of the corpus that imports, handed to visit as a
// Presentation&; the import writes into the folder named scratch under the
// test binaries. Decks the reader refuses are skipped: the reader's own
// corpus test says why.
template <class Visit>
void ForEachCorpusDeck(const std::string& scratch, Visit&& visit) {
  namespace fs = std::filesystem;
  const std::u16string output = Utf8ToWide((fs::path(FW_TEST_BINARY_DIR) / scratch).string());
  for (const auto& entry : fs::directory_iterator(CorpusFolder())) {
    if (entry.path().extension() != ".ppt") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Presentation p;
    try {
      if (!p.Import(Utf8ToWide(entry.path().string()), output)) continue;
    } catch (const WException&) {
      continue;
    }
    visit(p);
  }
}

}  // namespace fw_test
