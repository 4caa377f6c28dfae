// A program that reads a presentation through the converter's model and
// nothing else: it links QvModel.so (and what that library links) alone, so
// building it shows that the model needs no exporter. It prints the number
// of slides, masters and notes and each slide's title, one line each, for
// the test that runs it on a deck of the tree. FOLDER is the export folder
// the import makes (it stays empty).
//
//   read_alone DECK.ppt FOLDER
#include <cstdio>
#include <exception>
#include <string>

#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "platform/codepage/CodePage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_alone DECK.ppt FOLDER\n");
    return 2;
  }
  try {
    Presentation p;
    using platform::codepage::Utf8ToUtf16;
    if (!p.Import(Utf8ToUtf16(argv[1]), Utf8ToUtf16(argv[2]))) {
      std::fprintf(stderr, "read_alone: %s does not import\n", argv[1]);
      return 1;
    }
    std::printf("slides %d masters %d notes %d\n", p.slides.Count(), p.mainMasters.Count(), p.notes.Count());
    for (const Slide* s : p.slides.Items<Slide>())
      std::printf("title \"%s\"\n", platform::codepage::Utf16ToUtf8(s->GetTitle()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "read_alone: %s\n", e.what());
    return 1;
  }
  return 0;
}
