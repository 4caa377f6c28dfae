/*
 * Passes ownership of a row list through the wizard's untyped shared data: storing releases it to
 * a raw pointer and taking wraps it again. The casts hold only while that data is a row list or
 * null.
 */
#include "media/ImportRowList.h"

#include "shared/DWizardDialog.h"

void ImportRowList::DropFront(size_t count) {
  rows_.erase(rows_.begin(), rows_.begin() + ptrdiff_t(std::min(count, rows_.size())));
}

void StoreImportRows(DWizardDialog& wizard, std::unique_ptr<ImportRowList> rows) {
  // The temporary returned here frees the earlier list.
  TakeImportRows(wizard);
  wizard.SetSharedData(rows.release());
}

std::unique_ptr<ImportRowList> TakeImportRows(DWizardDialog& wizard) {
  auto* rows = static_cast<ImportRowList*>(wizard.GetSharedData());
  wizard.SetSharedData(nullptr);
  return std::unique_ptr<ImportRowList>(rows);
}

ImportRowList* PeekImportRows(const DWizardDialog& wizard) {
  return static_cast<ImportRowList*>(wizard.GetSharedData());
}
