// Dialog templates: any bytes are read without a crash or an overrun, and
// what is read is written back to a template that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ui::DialogTemplateData t;
  if (!platform::ui::ReadDialogTemplate({data, size}, t)) return 0;
  std::vector<uint8_t> again = platform::ui::WriteDialogTemplate(t);
  platform::ui::DialogTemplateData back;
  if (!platform::ui::ReadDialogTemplate(again, back) || back.items.size() != t.items.size() ||
      back.caption != t.caption)
    abort();
  return 0;
}
