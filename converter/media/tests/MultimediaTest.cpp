/*
 * Exports multimedia entries from a document stream built in memory and checks the files written,
 * the progress lines printed and the error passed up. Export reaches the stream through a context,
 * whose persistOffset callback says where a control's record starts; the tests swap that callback
 * to succeed or to throw. Further tests decode picture entries and colour values from hand-set
 * bytes. Pictures are numbered by a shared counter, so the order in which they are constructed
 * matters.
 */
#include "converter/media/MediaExport.h"
#include "converter/reader/Multimedia.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "converter/base/WException.h"
#include "converter/geometry/PPTColor.h"
#include "converter/reader/Picture.h"
#include "platform/base/ByteOrder.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/fs/tests/TestScratch.h"

using platform::base::Put32;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A document stream holding one ExOleObjStg record of a Flash control with
// a minimal FWS movie, at offset 0.
Bytes DocumentWithControl() {
  // The length field after the version byte says 17, the size of the whole movie with its header.
  const Bytes movie = {'F', 'W', 'S', 6, 17, 0, 0, 0, 0x08, 0, 0x19, 1, 0, 0x40, 0, 0, 0};
  Bytes contents;
  Put32(contents, 0x55665566);
  Put32(contents, uint32_t(movie.size()));
  contents.insert(contents.end(), movie.begin(), movie.end());
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Contents", contents);
  const Bytes file = w.Build();
  // compressBound gives the worst case for the buffer; compress2 then sets size to the bytes
  // really written, and only those go into the record.
  uLongf size = compressBound(file.size());
  Bytes z(size);
  compress2(z.data(), &size, file.data(), file.size(), 6);
  // Record header with type 0x1011, low byte first. The length that follows counts the 4-byte
  // unpacked size as well as the packed data, hence 4 + size.
  Bytes doc = {0, 0, 0x11, 0x10};
  Put32(doc, uint32_t(4 + size));
  Put32(doc, uint32_t(file.size()));
  doc.insert(doc.end(), z.begin(), z.begin() + size);
  return doc;
}

}  // namespace

TEST(Multimedia, EveryEntryReportsOneStepAndOnlyControlsWrite) {
  const fs::path dir = fw_test::ScratchFolder();
  const Bytes doc = DocumentWithControl();
  MediaExportContext context;
  context.exportFolder = dir.u16string();
  context.document = doc;
  // Whatever id is asked for, the answer is offset 0, where the only record begins.
  context.persistOffset = [](uint32_t, uint64_t& offset) {
    offset = 0;
    return true;
  };

  std::vector<std::unique_ptr<Multimedia>> list;
  // Only the middle entry holds a control, so one file is expected, with id 12 padded to three
  // digits. The others must still report their step.
  list.push_back(std::make_unique<Multimedia>(-1, -1, 11, 0x1));
  list.push_back(std::make_unique<Multimedia>(std::make_unique<ExOleControl>(1, 2, 12, 0, 3, 0)));
  list.push_back(std::make_unique<Multimedia>(u"/videos/clip.avi", 13, 0x2));
  testing::internal::CaptureStdout();
  for (auto& m : list) Export(*m, context);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, std::string(":wstart:converter:nextmultimedia:wend:\n"
                             ":wstart:converter:nextmultimedia:wend:\n"
                             ":wstart:converter:nextmultimedia:wend:\n"));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
  // The whole folder is compared, so a stray file would fail the test too.
  EXPECT_EQ(files, std::vector<std::string>{"exobj_012.swf"});
  EXPECT_EQ(list[1]->GetId(), 12);
  EXPECT_EQ(list[1]->GetSoundRef(), -1);
  EXPECT_EQ(list[0]->GetSoundLength(), -1);
  EXPECT_EQ(list[2]->GetPath(), u"/videos/clip.avi");
}

TEST(Multimedia, AFailedExportAddsItsNameAndWritesNoProgress) {
  MediaExportContext context;
  // The failure starts in the callback, deep inside the export. Each level on the way out puts its
  // own name in front, so the stack reads from the outermost call to the innermost.
  context.persistOffset = [](uint32_t, uint64_t&) -> bool {
    throw WException("boom", "", "Storage::Get", 2);
  };
  Multimedia entry(std::make_unique<ExOleControl>(1, 2, 12, 0, 3, 0));
  testing::internal::CaptureStdout();
  try {
    Export(entry, context);
    ADD_FAILURE() << "no exception";
  } catch (const WException& e) {
    EXPECT_EQ(e.GetStack(), "Multimedia::Export2SWF->ExOleControl::Export2SWF->Storage::Get");
  }
  // The step is reported only once an entry has succeeded, so a failed one leaves the output
  // empty.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Picture, HeaderSizesDataSizeNumbersAndEntryFields) {
  // Numbers start at 1 after a reset; without it, pictures made earlier in the same process would
  // shift those expected below.
  Picture::ResetCounter();
  Bytes entry(36, 0);
  entry[0] = 6;  // Windows BLIP type: PNG
  // The zero at byte 4 ends the text, so the C behind it must not appear in GetUid.
  entry[2] = 'A', entry[3] = 'B', entry[4] = 0, entry[5] = 'C';
  entry[20] = 40;                      // BLIP size
  entry[24] = 2;                       // reference count
  entry[28] = 0x10, entry[29] = 0x01;  // offset 0x110
  entry[33] = 7;                       // name length
  // 25 bytes are fewer than both the 33-byte header of type 0x6E1 and the 40 bytes the entry
  // claims.
  const Bytes body(25, 0x5A);
  Picture png(entry, 0x6E1, body);
  EXPECT_EQ(png.GetNumber(), 1u);
  EXPECT_EQ(png.GetHeaderSize(), 33u);
  EXPECT_EQ(png.GetDataSize(), 40u);     // the BLIP size counts
  EXPECT_EQ(png.GetData().size(), 25u);  // but only the body is held
  EXPECT_EQ(png.GetData()[24], 0x5A);
  EXPECT_EQ(png.GetUid(), "AB");
  EXPECT_EQ(png.GetWindowsBlipType(), 6);
  EXPECT_EQ(png.GetReferenceCount(), 2u);
  EXPECT_EQ(png.GetOffset(), 0x110u);
  EXPECT_EQ(png.GetNameLength(), 7);
  EXPECT_TRUE(png.GetImage().empty());  // the body ends inside the header
  // This one takes number 2. Its 40 bytes less the 33 of the header leave an image of 7.
  Picture whole(entry, 0x6E1, Bytes(40, 0x5A));
  EXPECT_EQ(whole.GetImage().size(), 7u);

  // The larger size of each pair is 16 bytes more, room for a second 16-byte identifier: 50 and
  // 66, or 17 and 33. The unknown type 0x1234 falls back to 17.
  const std::pair<uint16_t, uint32_t> sizes[] = {
      {0x216, 50}, {0x3D4, 50}, {0x542, 50},  {0x217, 66}, {0x3D5, 66}, {0x543, 66}, {0x46A, 17}, {0x6E0, 17},
      {0x7A8, 17}, {0x6E4, 17}, {0x1234, 17}, {0x46B, 33}, {0x6E3, 33}, {0x7A9, 33}, {0x6E5, 33}};
  for (auto [type, size] : sizes) EXPECT_EQ(Picture::HeaderSize(type), size) << type;

  Bytes huge = entry;
  huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;  // a BLIP size of 4 GB is not allocated
  Picture wmf(huge, 0x216, Bytes(60, 1));
  EXPECT_EQ(wmf.GetNumber(), 3u);
  EXPECT_EQ(wmf.GetDataSize(), 0xFFFFFFFFu);
  EXPECT_EQ(wmf.GetData().size(), 60u);
  // The size field reads as 0 here, yet all 10 body bytes are held: the data follows the body and
  // not the entry. Ten bytes do not fill the 50-byte header, so there is no image.
  Picture shortEntry(Bytes{5}, 0x216, Bytes(10, 1));  // entry cut short: zeros behind its end
  EXPECT_EQ(shortEntry.GetNumber(), 4u);
  EXPECT_EQ(shortEntry.GetData().size(), 10u);
  EXPECT_TRUE(shortEntry.GetImage().empty());
}

TEST(PPTColor, TextFormsAndSchemes) {
  // The top byte selects the form. With 0xFE the low three bytes are a colour with red lowest:
  // 0x33, 0x22, 0x11 print as 51, 34, 17. With 0x08 the index is in the low byte, 0xAB = 171,
  // while 0x03 is itself the index.
  EXPECT_EQ(PPTColor(0xFE112233).ToString(), " (51,34,17)");
  EXPECT_EQ(PPTColor(0x03000000).ToString(), " (palette[3])");
  EXPECT_EQ(PPTColor(0x080000AB).ToString(), " (palette[171])");
  EXPECT_TRUE(PPTColor(0x08000004).IsSchemeColor());
  EXPECT_EQ(PPTColor().GetValue(), 0u);

  // Ids are compared with that of the first colour, so the test does not depend on where they
  // start. Positions count from 0, so GetColor(2) holds the third value, 3.
  const ColorScheme scheme({1, 2, 3, 4, 5, 6, 7, 0xFE0000FF});
  for (size_t i = 1; i < 8; ++i)
    EXPECT_EQ(scheme.GetColor(i).GetId(), scheme.GetColor(0).GetId() + int32_t(i));
  EXPECT_EQ(scheme.GetColor(7).Red(), 0xFF);
  EXPECT_EQ(scheme.GetColor(2).GetValue(), 3u);
}
