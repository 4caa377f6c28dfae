// The C exports of QvStaging.so. Texts come as wide (UTF-16) text when
// isWide is set, else as 8-bit text in the active code page.
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"
#include "staging/DPreconverter.h"
#include "staging/StagingApp.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char16_t* kPreviewProduct = u"Vandrelite Fenwright";

void SeedRandom() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

}  // namespace

QV_EXPORT int StartPreconvert(const void* copyPath, const void* productName, const void* lmsMode,
                              int16_t* flash6Answer, uint16_t* courseStatus, int useTopics, int isWide) {
  try {
    StagingApp();
    SeedRandom();
    const int wide = isWide & 0xFF;
    std::u16string path = ToWString(copyPath, wide);
    std::u16string product = ToWString(productName, wide), lms = ToWString(lmsMode, wide);
    // The copy's folder is the process's work folder: the course files go
    // beside the copy.
    std::u16string drive, folder;
    SplitPath(path, &drive, &folder, nullptr, nullptr);
    SetWorkFolder(MakePath(drive, folder, u"", u""));
    DPreconverter engine(product, lms, (useTopics & 0xFF) != 0);
    if (!engine.Start(path)) return engine.GetStatus();
    if (flash6Answer) *flash6Answer = int16_t(engine.GetFlash6Answer());
    if (courseStatus) *courseStatus = engine.GetCourseStructureStatus();
    return 1;
  } catch (...) {
    return -1;
  }
}

QV_EXPORT int CreatePreviewShow(const void* copyPath, int firstSlide, int lastSlide, int isWide) {
  try {
    StagingApp();
    SeedRandom();
    DPreconverter engine(kPreviewProduct, u"NONE", true);
    return engine.Run(ToWString(copyPath, isWide & 0xFF), firstSlide, lastSlide) ? 1 : engine.GetStatus();
  } catch (...) {
    return -1;
  }
}

// The same entry under its second name.
QV_EXPORT int CreatePreconvertShow(const void* copyPath, int firstSlide, int lastSlide, int isWide)
    __attribute__((alias("CreatePreviewShow")));

QV_EXPORT int CreateSlidePreviewShow(const void* copyPath, int firstSlide, int lastSlide, int isWide) {
  try {
    StagingApp();
    SeedRandom();
    DPreconverter engine(kPreviewProduct, u"NONE", true);
    return engine.CreateSlidePreview(ToWString(copyPath, isWide & 0xFF), firstSlide, lastSlide) ? 1 : -1;
  } catch (...) {
    return -1;
  }
}
