// Bytes in: open them as a compound file and read every stream.
#include <cstddef>
#include <cstdint>

#include "platform/storage/CompoundFile.h"

using namespace platform::storage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    std::unique_ptr<CompoundFile> cf = CompoundFile::FromBytes(std::vector<uint8_t>(data, data + size));
    for (uint32_t i = 0; i < cf->EntryCount(); ++i) {
      cf->Children(i);
      if (cf->Entry(i).type == EntryType::Stream) {
        try {
          cf->ReadStream(i);
        } catch (const StorageError&) {}
      }
    }
  } catch (const StorageError&) {}
  return 0;
}
