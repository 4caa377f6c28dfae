// Bytes in: load them as the display control's stream, save it again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "swfview/QvSwfViewCtrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto control = std::make_shared<CQvSwfViewCtrl>();
  if (control->LoadContents({data, size}) == platform::com::S_OK) {
    std::vector<uint8_t> out;
    control->SaveContents(out);
  }
  return 0;
}
