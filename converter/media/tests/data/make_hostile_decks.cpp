// Writes the hostile decks of the media tests (the HostileDeck tests of
// ExOleControlTest.cpp and SoundTest.cpp) into the folder given, normally
// converter/media/tests/data. Each deck names a linked file by a path that
// leads out of the presentation's folder; the export must look for the file
// name alone beside the presentation. Run by hand when a deck is to change
// (not part of the build):
//   g++ -std=c++20 -I. converter/media/tests/data/make_hostile_decks.cpp \
//       platform/storage/CompoundFileWriter.cpp platform/storage/CompoundFile.cpp -lz \
//       -o /tmp/make_hostile_decks
//   /tmp/make_hostile_decks converter/media/tests/data
#include <zlib.h>

#include <fstream>
#include <string>

#include "converter/media/tests/HostileDecks.h"
#include "converter/reader/tests/PptBuilder.h"
#include "platform/storage/CompoundFileWriter.h"

using namespace pptfix;

namespace {

void Write(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A deck of one slide whose document holds the given external objects; the
// objects of `more` follow under persist ids 3, 4, ...
Bytes Deck(const Bytes& exObjList, std::initializer_list<Bytes> more = {}) {
  Edit e;
  e.objects[1] = Document({exObjList, Rec(0x0FF0, SlidePersist(2, 256), 0, 0xF)});
  e.objects[2] = SlideWithText(0, u"Linked media");
  uint32_t id = 3;
  for (const Bytes& m : more) e.objects[id++] = m;
  return BuildFile(BuildDocument({e}));
}

// The Contents stream of a Shockwave Flash control that links its movie:
// the marker, then at offset 26 the byte count and the UTF-16 path.
Bytes LinkedMovieContents(const std::u16string& path) {
  Bytes c = U32s({0x55665567});
  c.resize(26, 0);
  Bytes text = Utf16(path + u'\0');
  Put32(c, uint32_t(text.size()));
  return Cat({c, text});
}

// The control's ExOleObjStg record: the inflated size, then the zlib stream
// of a compound file with the Contents stream.
Bytes OleStorageRecord(const Bytes& contents) {
  platform::storage::CompoundFileWriter w;
  w.AddStream(u"Contents", contents);
  const Bytes file = w.Build();
  uLongf size = compressBound(file.size());
  Bytes z(size);
  compress2(z.data(), &size, file.data(), file.size(), 9);
  z.resize(size);
  return Rec(0x1011, Cat({U32s({uint32_t(file.size())}), z}), 1);
}

// An ActiveX control (exObjId 1) whose storage is persist object 3.
Bytes ControlDeck(const std::u16string& moviePath) {
  const Bytes atom = U32s({1, 2, hostile::kControlId, 0, 3, 0});  // ExOleObjAtom
  const Bytes list = Cont(
      0x0409, {Rec(0x040A, U32s({1})), Cont(0x0FEE, {Rec(0x0FFB, U32s({256})), Rec(0x0FC3, atom, 0, 1)})});
  return Deck(list, {OleStorageRecord(LinkedMovieContents(moviePath))});
}

// A linked sound: ExWAVAudioLinkContainer with its media atom and path.
Bytes SoundDeck(const std::u16string& soundPath) {
  const Bytes list = Cont(0x0409, {Rec(0x040A, U32s({1})),
                                   Cont(0x1010, {Rec(0x1004, U32s({1, 0})), Rec(0x0FBA, Utf16(soundPath))})});
  return Deck(list);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  Write(dir + "/" + hostile::kMovieAbsoluteDeck, ControlDeck(hostile::kMovieAbsolutePath));
  Write(dir + "/" + hostile::kMovieParentDeck, ControlDeck(hostile::kMovieParentPath));
  Write(dir + "/" + hostile::kSoundElsewhereDeck, SoundDeck(hostile::kSoundElsewherePath));
  return 0;
}
