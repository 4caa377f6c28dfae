// The sound and multimedia exports over the real presentations of the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "converter/base/WException.h"
#include "platform/testing/TestSupport.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Sound.h"
#include "converter/media/MediaExport.h"
#include "converter/reader/Multimedia.h"
#include "shared/Mp3Info.h"
#include "platform/fs/tests/TestScratch.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own subfolder, so that listing it finds none of the files of another test. An
// existing folder is accepted and is not emptied.
fs::path Scratch(const std::string& name) {
  const fs::path dir = fw_test::ScratchFolder() / name;
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(MediaCorpus, EmbeddedSoundOfARealPresentationBecomesAMovie) {
  FW_NEED_CORPUS();
  const fs::path ppt = fw_test::CorpusFolder() / "sound.ppt";
  ASSERT_TRUE(fs::exists(ppt)) << ppt;
  FW_NEED_TOOL(fw_test::Installed("sox") && fw_test::Installed("lame"), "needs sox and lame");
  const fs::path out = Scratch("sound");
  Presentation p;
  ASSERT_TRUE(p.Import(ppt.u16string(), out.u16string()));
  p.soundQuality = 232;
  // Exactly one sound is required before the first is fetched, as the later checks speak of that
  // one alone.
  ASSERT_EQ(p.sounds.Count(), 1);
  auto* sound = static_cast<Sound*>(p.sounds.GetFirst());
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->data.empty());
  std::vector<std::string> names;
  Export2SWF(*sound, &p, &names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(sound->IsExported());
  EXPECT_GT(sound->GetDuration(), 0u);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().string());
  // Both lists hold a single name when this passes, so the unspecified order of a directory
  // listing does not matter.
  EXPECT_EQ(files, names);  // no scratch file is left
}

TEST(MediaCorpus, EveryEmbeddedObjectExportsWithoutFault) {
  FW_NEED_CORPUS();
  // All decks export into this one folder, and the signature check at the end goes over what is
  // left in it.
  const fs::path out = Scratch("objects");
  int entries = 0, steps = 0;
  for (const auto& e : fs::directory_iterator(fw_test::CorpusFolder())) {
    Presentation p;
    try {
      if (!p.Import(e.path().u16string(), out.u16string())) continue;
    } catch (const WException&) {
      continue;  // not a presentation the reader takes
    }
    for (Object* o : p.multimedia.Items()) {
      ++entries;
      // Output is captured for each entry separately, so an entry that prints no step, or two, is
      // not counted. The capture is ended after the catch, which lets the walk go on once a
      // failure has been recorded.
      testing::internal::CaptureStdout();
      try {
        Export2SWF(static_cast<Multimedia&>(*o), &p);
      } catch (const WException& x) {
        ADD_FAILURE() << e.path().filename() << ": " << x.GetStack() << " " << x.GetMessage();
      }
      steps += testing::internal::GetCapturedStdout() == ":wstart:converter:nextmultimedia:wend:\n";
    }
  }
  // Without this, a corpus with no multimedia at all would pass, as 0 steps equal 0 entries.
  EXPECT_GT(entries, 0);
  EXPECT_EQ(steps, entries);
  // Whatever was written is a movie of its own.
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.path().extension() != ".swf") continue;
    std::ifstream in(e.path(), std::ios::binary);
    // Starts as zeros, so a file shorter than three bytes fails the comparison. "FWS" and "CWS"
    // are the plain and the compressed form.
    char sig[3] = {};
    in.read(sig, 3);
    EXPECT_TRUE((sig[0] == 'F' || sig[0] == 'C') && sig[1] == 'W' && sig[2] == 'S') << e.path();
  }
}
