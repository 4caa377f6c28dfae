/*
 * Runs one import inside an allocation scope and turns exceptions into an error text.
 */
#include "bench/CountedImport.h"

#include <fstream>
#include <iterator>

#include "bench/AllocationCounter.h"
#include "converter/base/WException.h"

CountedImport ImportCounted(const std::vector<uint8_t>& file, const std::u16string& exportFolder) {
  CountedImport out;
  alloc_count::Scope scope;
  try {
    auto p = std::make_unique<Presentation>();
    p->Import(std::make_unique<Storage>(std::vector<uint8_t>(file)), exportFolder);
    // Moved only after Import returned, so a throw leaves the result's pointer null.
    out.presentation = std::move(p);
  } catch (const WException& e) {
    out.error = e.GetMessage() + ": " + e.GetReason();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  // Read while the model is still held; after a failure the figures cover the work up to the
  // throw.
  out.peakBytes = scope.PeakBytes();
  out.allocations = scope.Allocations();
  return out;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
