// The rows the file-list page hands to the image page: three texts a row
// (slide name, file name, full path), whole, in row order. It travels as
// the wizard's shared data; whoever consumes it takes it back
// (TakeImportRows) and the wizard's pointer is empty again.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class DWizardDialog;

class ImportRowList {
public:
  using Row = std::array<std::u16string, 3>;
  void Add(Row row) { rows_.push_back(std::move(row)); }
  size_t RowCount() const { return rows_.size(); }
  const Row& At(size_t row) const { return rows_[row]; }
  // Drops the first count rows (those already dealt with).
  void DropFront(size_t count);

private:
  std::vector<Row> rows_;
};

// Stores the list as the wizard's shared data; a list stored before is freed.
void StoreImportRows(DWizardDialog& wizard, std::unique_ptr<ImportRowList> rows);
// Takes the stored list back (null when none); the wizard's pointer is empty.
std::unique_ptr<ImportRowList> TakeImportRows(DWizardDialog& wizard);
// The stored list, still stored; null when none.
ImportRowList* PeekImportRows(const DWizardDialog& wizard);
