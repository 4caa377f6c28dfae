// Bytes in: a .ppt file (compound-file signature first), or else a document
// stream whose first 4 bytes give the offset of the current user edit. The
// second form reaches the record readers without the compound-file layer.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "converter/base/WException.h"
#include "converter/reader/Presentation.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"

namespace {

std::vector<uint8_t> AsFile(const uint8_t* data, size_t size) {
  if (platform::storage::CompoundFile::HasSignature(data, size) || size < 4)
    return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> cu = {0, 0, 0xF6, 0x0F, 20, 0, 0, 0, 20, 0, 0, 0, 0x5F, 0xC0, 0x91, 0xE3};
  cu.insert(cu.end(), data, data + 4);
  cu.insert(cu.end(), {0, 0, 0xF4, 0x03, 3, 0, 0, 0});
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Current User", cu);
  w.AddStream(u"PowerPoint Document", std::vector<uint8_t>(data + 4, data + size));
  return w.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string folder = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "fuzz_ppt_reader").string();
    return std::u16string(dir.begin(), dir.end());
  }();
  try {
    Presentation p;
    p.Import(std::make_unique<Storage>(AsFile(data, size)), folder);
    for (Slide* s : p.slides.Items<Slide>()) s->GetSlideTitle();
  } catch (const WException&) {}
  return 0;
}
