#include "converter/reader/Multimedia.h"
#include "converter/media/MediaExportContext.h"

#include "converter/base/Progress.h"

#include <cstdio>

#include "converter/base/WException.h"

Multimedia::Multimedia(int32_t soundRef, int32_t soundLength, uint32_t objectId, uint32_t flags)
    : kind_(kSound), id_(objectId), soundRef_(soundRef), soundLength_(soundLength), flags_(flags) {}

Multimedia::Multimedia(std::unique_ptr<ExOleControl> control)
    : kind_(kControl), id_(static_cast<uint32_t>(control->GetId())), control_(std::move(control)) {}

Multimedia::Multimedia(const std::u16string& path, uint32_t objectId, uint32_t flags)
    : kind_(kVideo), id_(objectId), flags_(flags), path_(path) {}

template <class ExportControl>
void Multimedia::ExportWith(ExportControl&& exportControl) {
  try {
    if (kind_ == kControl) exportControl(*control_);
  } catch (WException& e) {
    e.AddToStack("Multimedia::Export2SWF");
    throw;
  }
  WriteProgress("nextmultimedia");
}

void Multimedia::Export2SWF(Presentation* presentation) {
  ExportWith([&](ExOleControl& control) { control.Export2SWF(presentation); });
}

void Multimedia::Export(const MediaExportContext& context) {
  ExportWith([&](ExOleControl& control) { control.Export(context); });
}
