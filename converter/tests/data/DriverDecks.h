// The decks of the driver's tests, built with the record writer of the
// reader's tests. MakeDriverDecks.cpp writes them into this folder; the
// tests read the committed files and check that they still match.
#pragma once

#include "converter/reader/tests/PptBuilder.h"

namespace driverdecks {

using pptfix::Bytes;

// A wave file of n silent 16-bit mono samples at 8 kHz.
inline Bytes SilentWave(uint32_t samples) {
  Bytes w = {'R', 'I', 'F', 'F'};
  pptfix::Put32(w, 36 + 2 * samples);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  pptfix::Put32(w, 16);
  pptfix::Put16(w, 1), pptfix::Put16(w, 1);  // PCM, mono
  pptfix::Put32(w, 8000), pptfix::Put32(w, 16000);
  pptfix::Put16(w, 2), pptfix::Put16(w, 16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  pptfix::Put32(w, 2 * samples);
  w.resize(w.size() + 2 * samples, 0);
  return w;
}

// one-sound.ppt: one slide with the title "Sound" and, in the document's
// sound collection, one embedded wave "chime" (id 1).
inline Bytes OneSoundDeck() {
  using namespace pptfix;
  Bytes sound = Cont(0x07E4, {Cont(0x07E6, {Rec(0x0FBA, Utf16(u"chime")), Rec(0x0FBA, Utf16(u".wav"), 1),
                                            Rec(0x0FBA, Utf16(u"1"), 2), Rec(0x07E7, SilentWave(800))})});
  Edit e;
  e.objects[1] = Document({sound, Cont(0x0FF0, {SlidePersist(2, 256)}, 0)});
  e.objects[2] = SlideWithText(0, u"Sound");
  return BuildFile(BuildDocument({e}));
}

}  // namespace driverdecks
