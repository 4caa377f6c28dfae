// The storage a control keeps in the file: written and read back, and
// refused whole when it lies.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/ByteOrder.h"
#include "powerpoint/EditControls.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/testing/TestSupport.h"

using platform::base::Le32;
using platform::base::Set32;

namespace pp = platform::powerpoint;

namespace {

using Bytes = std::vector<uint8_t>;

// Compresses raw bytes behind a four-byte size, the layout of a control storage record body. The
// size is the caller's claim and may differ from the real one, which lets a test build records
// that lie.
Bytes Packed(const Bytes& raw, uint32_t stated) {
  // compress takes the room available in n and leaves the written length there, so the buffer
  // starts at the worst case and is cut afterwards.
  uLongf n = compressBound(uLong(raw.size()));
  Bytes out(4 + n);
  Set32(out.data(), stated);
  compress(out.data() + 4, &n, raw.data(), uLong(raw.size()));
  out.resize(4 + n);
  return out;
}

TEST(ControlStorage, TheProgIdAndContentsComeBack) {
  const Bytes contents = {0xFF, 0xFE, 0xFF, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes body =
      pp::ControlStorageRecordBody(u"Vendor.Control.1", u"{5B0C6F3A-2D71-4E8B-9A41-7C2E1F0B9D11}", contents);
  ASSERT_GT(body.size(), 5u);
  // The first four bytes hold the unpacked size, so the compressed data starts at index 4.
  EXPECT_EQ(body[4], 0x78) << "zlib data after the stated size";
  std::u16string progId;
  Bytes back;
  ASSERT_TRUE(pp::ReadControlStorageRecordBody(body, progId, back));
  EXPECT_EQ(progId, u"Vendor.Control.1");
  EXPECT_EQ(back, contents);
}

// Another reader of compound files sees the same streams.
TEST(ControlStorage, OlefileReadsTheStorage) {
  FW_NEED_TOOL(fw_test::Installed("/usr/bin/python3"), "needs /usr/bin/python3");
  FW_NEED_TOOL(std::system("/usr/bin/python3 -c 'import olefile' > /dev/null 2>&1") == 0,
               "needs olefile for /usr/bin/python3");
  const Bytes contents = {0xFF, 0xFE, 0xFF, 3,   'a', 0,   'b', 0, 'c', 0, 4,
                          0,    0,    0,    'F', 'W', 'S', 8,   0, 0,   0, 0};
  Bytes body =
      pp::ControlStorageRecordBody(u"Vendor.Control.1", u"{5B0C6F3A-2D71-4E8B-9A41-7C2E1F0B9D11}", contents);
  // The stated size serves as the buffer's capacity; uncompress then replaces it with the real
  // length, which is what gets written to the file.
  uLongf size = Le32(body.data());
  Bytes storage(size);
  ASSERT_EQ(uncompress(storage.data(), &size, body.data() + 4, uLong(body.size() - 4)), Z_OK);
  const std::filesystem::path dir = std::filesystem::path(FW_TEST_BINARY_DIR) / "olefile";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "control.stg", out = dir / "dump.txt";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(storage.data()), std::streamsize(size));
  // The doubled backslash leaves the escape for Python to read. The script uses single quotes
  // only, since the shell command wraps it in double quotes.
  const std::string script =
      "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
      "print(o.openstream('Contents').read().hex()); print(o.root.clsid); "
      "print(b'Vendor.Control.1' in o.openstream('\\x01CompObj').read())";
  // Error output goes into the same file as the dump, and a failing script shows in the exit
  // status.
  const std::string command =
      "/usr/bin/python3 -c \"" + script + "\" '" + file.string() + "' > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out);
  std::string hex, clsid, progId;
  // One line for each print of the script, in the same order.
  std::getline(in, hex), std::getline(in, clsid), std::getline(in, progId);
  // The same bytes as contents above, in hexadecimal.
  EXPECT_EQ(hex, "fffeff03610062006300040000004657530800000000");
  // olefile gives the class identifier without the braces it was passed with.
  EXPECT_EQ(clsid, "5B0C6F3A-2D71-4E8B-9A41-7C2E1F0B9D11");
  EXPECT_EQ(progId, "True");
}

TEST(ControlStorage, StoragesThatLieAreRefused) {
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Other", {1, 2, 3});
  // A well-formed compound file that merely lacks the stream, so the refusal must come from the
  // missing stream and not from broken packing.
  const Bytes noContents = w.Build();
  Bytes good = pp::ControlStorageRecordBody(u"A.B", u"", {1, 2});
  uint32_t realSize = Le32(good.data());
  // Dropping the last ten bytes cuts off the end of the zlib data, including its four-byte
  // checksum.
  Bytes cut(good.begin(), good.end() - 10);
  Bytes small = good;
  // Half the true size: the data is intact but unpacks to more than was stated.
  Set32(small.data(), realSize / 2);
  struct Row {
    const char* what;
    Bytes body;
  } rows[] = {
      {"empty", {}},
      {"a huge stated size over four bytes of data", {0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x9C, 0x03, 0x00}},
      {"not zlib", {16, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
      {"cut short", cut},
      {"stated smaller than the storage", small},
      {"no Contents stream", Packed(noContents, uint32_t(noContents.size()))},
      {"not a compound file", Packed(Bytes(600, 7), 600)},
  };
  // Each row breaks a different step: the length, the stated size, the unpacking, the compound
  // file or the stream in it.
  for (const Row& r : rows) {
    std::u16string progId = u"kept";
    Bytes contents;
    EXPECT_FALSE(pp::ReadControlStorageRecordBody(r.body, progId, contents)) << r.what;
  }
}

}  // namespace
