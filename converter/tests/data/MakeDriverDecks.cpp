// Writes the driver's test decks (DriverDecks.h) into the folder given, by
// default the current one:
//   build/converter/make_driver_decks converter/tests/data
#include <cstdio>
#include <fstream>
#include <string>

#include "converter/tests/data/DriverDecks.h"

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  const pptfix::Bytes deck = driverdecks::OneSoundDeck();
  std::string path = folder + "/one-sound.ppt";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(deck.data()), std::streamsize(deck.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make_driver_decks: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
