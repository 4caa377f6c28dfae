// Writes the seed inputs of fuzz_ppt_reader and fuzz_compound_file (run by
// hand; not part of the build):
//   g++ -std=c++20 -I. converter/reader/fuzz/make_seeds.cpp \
//       platform/storage/CompoundFileWriter.cpp platform/storage/CompoundFile.cpp -o /tmp/make_seeds
//   /tmp/make_seeds converter/reader/fuzz/corpus/fuzz_ppt_reader
//   platform/storage/fuzz/corpus/fuzz_compound_file
#include <fstream>
#include <string>

#include "converter/reader/tests/PptBuilder.h"
#include "platform/base/ByteOrder.h"

using namespace pptfix;

namespace {

// The folder of path must already exist, as ofstream creates files only; a file of that name is
// replaced.
void Write(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The reader's second input form: edit offset, then the document stream.
Bytes StreamForm(const BuiltDocument& d) { return Cat({U32s({d.currentEdit}), d.stream}); }

// Built from the inside out, because each container's header needs the finished size of its
// children.
Bytes Timing() {
  Bytes variant = {2, 10, 0, 0, 0};
  Bytes prop = Cont(0xF13D, {Rec(0xF142, variant, 9), Rec(0xF142, {2, 1, 0, 0, 0}, 11)});
  Bytes node = Rec(0xF127, Bytes(32, 0));
  Bytes shape = Rec(0x2AFB, U32s({0, 0, 1025, 0, 0}));
  Bytes path = Rec(0xF142, Cat({Bytes{8}, Utf16(u"M 0 0 L 0.25 0.1 E")}), 1);
  Bytes tree = Cont(0xF144, {prop, node, Cont(0xF13C, {shape}), path});
  return Cont(0x1388, {Cont(0x138A, {Rec(0x138B, tree)})});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string ppt = argv[1], cfb = argv[2];
  // The outline text follows the entry for persist id 2, so it belongs to that slide. The ids here
  // and in the lists below must match the keys of e.objects.
  Bytes list = Cat({SlidePersist(2, 256), TextHeader(0), TextChars(u"Outline"), SlidePersist(3, 257)});
  Edit e;
  // Instance 0 lists the slides, 1 the masters, 2 the notes.
  e.objects[1] =
      Document({Cont(0x07D5, {FontEntity(u"Arial")}), Rec(0x0FF0, list, 0, 0xF),
                Cont(0x0FF0, {SlidePersist(4, 0x80000000)}, 1), Cont(0x0FF0, {SlidePersist(5, 300)}, 2)});
  e.objects[2] = SlideWithText(0, u"Title");
  Bytes withTiming = SlideWithText(1, u"Body");
  Bytes timing = Timing();
  withTiming.insert(withTiming.end(), timing.begin(), timing.end());
  // The appended timing lies inside the slide only once the container's length, at offset 4,
  // covers it. The 8 header bytes don't count: 100 bytes grown by 50 need 142.
  uint32_t len = uint32_t(withTiming.size() - 8);
  platform::base::Set32(withTiming.data() + 4, len);
  e.objects[3] = withTiming;
  e.objects[4] = Cont(0x03F8, {SlideAtom(0, 0)});
  // 256 is the slide id listed for persist id 2, which ties these notes to the first slide.
  e.objects[5] = Cont(0x03F0, {Rec(0x03F1, U32s({256, 0}))});
  // Holds object 2 alone; the others exist only in the first edit.
  Edit second;
  second.objects[2] = SlideWithText(0, u"Newer title");
  BuiltDocument d = BuildDocument({e, second});
  Write(ppt + "/two_edits.bin", StreamForm(d));
  Write(ppt + "/one_edit.bin", StreamForm(BuildDocument({e})));
  Write(ppt + "/file.ppt", BuildFile(d));
  Write(cfb + "/file.ppt", BuildFile(d));
  platform::storage::CompoundFileWriter w;
  // 100 and 5000 bytes fall on either side of the usual 4096-byte mini stream cutoff.
  w.AddStream(u"Small", Bytes(100, 7));
  w.AddStream(u"Large", Bytes(5000, 9));
  w.AddStream(u"Dir/Inner", Bytes(10, 1));
  Write(cfb + "/streams.cfb", w.Build());
  return 0;
}
