// Every bitmap picture of the sample presentations: read from the
// "Pictures" stream record by record, loaded and turned into an SWF bitmap.
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>

#include "converter/media/AnimatedGIF2SWF.h"
#include "converter/media/BLIPData.h"
#include "converter/swf/SwfTag.h"
#include "platform/base/ByteOrder.h"
#include "platform/testing/TestSupport.h"
#include "converter/base/tests/TestFiles.h"
#include "platform/storage/CompoundFile.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

std::vector<std::string> PptFiles() {
  std::vector<std::string> out;
  std::string dir = fw_test::CorpusFolder().string();
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The length test leaves out a file named just ".ppt"; the ending is compared with case.
      if (n.size() > 4 && n.substr(n.size() - 4) == ".ppt") out.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  return out;
}

struct Record {
  std::uint16_t instance, type;
  // A view into the stream's buffer, valid only as long as that vector lives unchanged.
  std::span<const std::uint8_t> body;
};

// The records of the stream, stopping at one that runs past the end.
std::vector<Record> Records(const std::vector<std::uint8_t>& s) {
  std::vector<Record> out;
  std::size_t p = 0;
  while (p + 8 <= s.size()) {
    std::uint16_t verInst = Le16(s.data() + p);
    std::uint16_t type = Le16(s.data() + p + 2);
    std::uint32_t len = Le32(s.data() + p + 4);
    // Compared with what is left, not added to p, so a huge length cannot wrap; the loop condition
    // keeps the subtraction from going below zero.
    if (len > s.size() - p - 8) break;
    // The low four bits of the first word are the version: 0x6E00 gives instance 0x6E0.
    out.push_back({static_cast<std::uint16_t>(verInst >> 4), type, std::span(s).subspan(p + 8, len)});
    p += 8 + len;
  }
  return out;
}

}  // namespace

TEST(BLIPDataCorpus, EveryBitmapPictureBecomesAnSwfBitmap) {
  FW_NEED_CORPUS();
  auto files = PptFiles();
  ASSERT_FALSE(files.empty()) << "no presentations in " << fw_test::CorpusFolder();
  std::string dir = Scratch("");
  std::map<std::uint16_t, int> loaded;
  int failed = 0, gifs = 0;
  for (const auto& f : files) {
    std::vector<std::uint8_t> pictures;
    try {
      auto cf = platform::storage::CompoundFile::Open(f);
      // A presentation without pictures has no such stream and is passed over.
      if (!cf->ReadRootStream(u"Pictures", pictures)) continue;
    } catch (const platform::storage::StorageError&) {
      continue;  // a damaged compound file: the reader's sweep speaks for it
    }
    for (const Record& r : Records(pictures)) {
      // An odd instance is the same picture kind with a second 16-byte id before the data, so
      // 0x6E1 counts as 0x6E0. FromRecordBody still gets the full instance.
      std::uint16_t base = r.instance & ~1u;
      bool bitmap = r.type == 0xF01D || r.type == 0xF01E || r.type == 0xF01F;
      if (!bitmap || (base != kBlipJpeg && base != kBlipPng && base != kBlipDib)) continue;
      auto blip = BLIPData::FromRecordBody(r.body, r.instance);
      auto tag = blip->CreateSwfBitmap(0, 0, -1);
      if (!tag) {
        ++failed;
        // Recorded without stopping, so one run names every picture that fails.
        ADD_FAILURE() << f << ": picture of instance 0x" << std::hex << r.instance << " not converted";
        continue;
      }
      ++loaded[base];
      if (blip->HasEmbeddedGif()) {
        ++gifs;
        // Each GIF overwrites the same file, since only the success of the conversion is checked.
        EXPECT_TRUE(AnimatedGIF2SWF(blip->GetEmbeddedGif(), (dir + "/gif.swf").c_str(), nullptr)) << f;
      }
    }
  }
  EXPECT_EQ(failed, 0);
  // What the sample presentations hold (counted once from their Pictures streams).
  EXPECT_EQ(loaded[kBlipJpeg], 29);
  EXPECT_EQ(loaded[kBlipPng], 76);
  EXPECT_EQ(loaded[kBlipDib], 3);
  for (auto& [type, n] : loaded) std::printf("BLIP type 0x%X: %d pictures\n", type, n);
  std::printf("GIFs kept inside PNG pictures: %d\n", gifs);
}
