// Writes the hostile fixture decks of HostileDecks.h into a folder (run by
// hand after changing a deck; HostileDeckTest fails while the committed
// files differ from what the functions build):
//   g++ -std=c++20 -I. converter/reader/tests/data/make_hostile_decks.cpp \
//       platform/storage/CompoundFileWriter.cpp platform/storage/CompoundFile.cpp -o /tmp/make_hostile_decks
//   /tmp/make_hostile_decks converter/reader/tests/data/hostile
#include <cstdio>
#include <fstream>
#include <string>

#include "converter/reader/tests/HostileDecks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const pptfix::HostileDeck& deck : pptfix::HostileDecks()) {
    const pptfix::Bytes bytes = deck.build();
    const std::string path = std::string(argv[1]) + "/" + deck.file;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  }
  return 0;
}
