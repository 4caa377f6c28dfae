// Bytes in, no crash: an embedded control's ExOleObjStg body.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "converter/base/WException.h"
#include "converter/media/MediaExport.h"
#include "converter/reader/ExOleControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and kept for the whole run, so the folder is made once and not for
  // each input.
  static const MediaExportContext context = [] {
    auto dir = std::filesystem::temp_directory_path() / "fuzz_exolecontrol";
    std::filesystem::create_directories(dir);
    MediaExportContext c;
    c.exportFolder = dir.u16string();
    c.pptPath = (dir / "deck.ppt").u16string();
    return c;
  }();
  ExOleControl control(1, 2, 1, 0, 1, 0);
  try {
    // A WException is an accepted answer to bad input; another exception type would escape and end
    // the run.
    ExportStorage(control, std::span<const uint8_t>(data, size), context);
  } catch (const WException&) {}
  return 0;
}
