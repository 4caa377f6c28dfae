/*
 * Exports the controls among a presentation's multimedia entries, either from a Presentation or
 * from a MediaExportContext. Both ways share ExportWith, and the list form passes each entry
 * through ExportListItems, which hands the work on each item to GuardedLoopItem.
 */
#include "converter/reader/Multimedia.h"
#include "converter/media/MediaExport.h"

#include "converter/base/Progress.h"

#include <cstdio>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/List.h"
#include "converter/reader/Presentation.h"

namespace {

// The progress line is written for entries of other kinds as well, but not when the export throws.
template <class ExportControl>
void ExportWith(Multimedia& entry, ExportControl&& exportControl) {
  try {
    if (entry.GetKind() == Multimedia::kControl) exportControl(*entry.GetControl());
  } catch (WException& e) {
    e.AddToStack("Multimedia::Export2SWF");
    throw;
  }
  WriteProgress("nextmultimedia");
}

}  // namespace

void Export2SWF(Multimedia& entry, Presentation* presentation) {
  ExportWith(entry, [&](ExOleControl& control) { Export2SWF(control, presentation); });
}

void Export(Multimedia& entry, const MediaExportContext& context) {
  ExportWith(entry, [&](ExOleControl& control) { Export(control, context); });
}

void ExportListItems(List& list, Presentation* presentation, const std::function<void(Object&)>& exportItem) {
  // The presentation's own log comes first; without one the general log is used.
  ConversionLog* log = presentation && presentation->GetLog() ? presentation->GetLog() : GetConversionLog();
  bool first = true;
  for (Object* item : list.Items()) {
    const char* reason = first ? kFirstObjectReason : kOtherObjectsReason;
    // Cleared before the item runs, so a null or failing first item still uses up the first
    // reason.
    first = false;
    GuardedLoopItem(log, "List::Export2SWF", reason, [&] {
      if (item) exportItem(*item);
    });
  }
}

void Export2SWF(List& multimedia, Presentation* presentation) {
  ExportListItems(multimedia, presentation, [&](Object& item) {
    // Items of another type are passed over.
    if (auto* entry = dynamic_cast<Multimedia*>(&item)) Export2SWF(*entry, presentation);
  });
}
