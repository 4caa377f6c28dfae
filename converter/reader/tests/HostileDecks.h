// Small decks that each carry one fault a hostile file can hold. The
// generator beside the fixtures (tests/data/make_hostile_decks.cpp) writes
// them to tests/data/hostile/; HostileDeckTest checks that the committed
// files are what these functions build and what the reader makes of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/reader/tests/PptBuilder.h"

namespace pptfix {

// A store entry (OfficeArtFBSE) naming a BLIP of the given size at the
// given offset of the Pictures stream.
inline Bytes StoreEntry(uint32_t blipSize, uint32_t delay) {
  Bytes b(36, 0);
  b[0] = b[1] = 6;  // PNG
  for (int i = 2; i < 18; ++i) b[size_t(i)] = uint8_t(i);
  Bytes size = U32s({blipSize, 1, delay});
  std::copy(size.begin(), size.end(), b.begin() + 20);
  return Rec(0xF007, b, 6, 2);
}

inline Bytes DrawingGroup(std::initializer_list<Bytes> entries) {
  return Cont(0x040B, {Cont(0xF000, {Cont(0xF001, entries, uint16_t(entries.size()))})});
}

inline Bytes SlideList(uint32_t firstPersistId, size_t slides, uint16_t instance = 0) {
  Bytes list;
  for (size_t i = 0; i < slides; ++i) {
    Bytes p = SlidePersist(firstPersistId + uint32_t(i), uint32_t(256 + i));
    list.insert(list.end(), p.begin(), p.end());
  }
  return Rec(0x0FF0, list, instance, 0xF);
}

inline Bytes DeckWith(std::initializer_list<Bytes> documentRecords, const std::vector<Bytes>& slides,
                      const std::map<std::u16string, Bytes>& streams = {}) {
  Bytes body;
  for (const Bytes& r : documentRecords) body.insert(body.end(), r.begin(), r.end());
  Edit e;
  e.objects[1] = Document({body, SlideList(2, slides.size())});
  for (size_t i = 0; i < slides.size(); ++i) e.objects[uint32_t(2 + i)] = slides[i];
  return BuildFile(BuildDocument({e}), streams);
}

// Eight store entries that all name one 40-byte BLIP but claim 256 MB each.
inline Bytes HugeBlipSizes() {
  Bytes blip = Rec(0xF01E, Bytes(40, 0x5A), 0x6E0);
  std::vector<Bytes> entries(8, StoreEntry(256u << 20, 0));
  Bytes group = DrawingGroup(
      {entries[0], entries[1], entries[2], entries[3], entries[4], entries[5], entries[6], entries[7]});
  return DeckWith({group}, {SlideWithText(0, u"Pictures")}, {{u"Pictures", blip}});
}

// 300 persist ids of the slide list all name one slide record.
inline Bytes PersistIdsOnOneSlide() {
  const uint32_t ids = 300;
  Bytes doc = Document({SlideList(2, ids)});
  Bytes slide = SlideWithText(0, u"Only once");
  BuiltDocument d;
  d.stream = doc;
  const uint32_t slideOffset = uint32_t(d.stream.size());
  d.stream.insert(d.stream.end(), slide.begin(), slide.end());
  Bytes dir = U32s({(1u << 20) | 1, 0, (ids << 20) | 2});
  for (uint32_t i = 0; i < ids; ++i) Put32(dir, slideOffset);
  const uint32_t dirOffset = uint32_t(d.stream.size());
  Bytes dirRec = Rec(0x1772, dir);
  d.stream.insert(d.stream.end(), dirRec.begin(), dirRec.end());
  d.currentEdit = uint32_t(d.stream.size());
  Bytes ue = U32s({0x100, 0x03000000, 0, dirOffset, 1, ids + 1});
  Put16(ue, 1), Put16(ue, 0);
  Bytes ueRec = Rec(0x0FF5, ue);
  d.stream.insert(d.stream.end(), ueRec.begin(), ueRec.end());
  return BuildFile(d);
}

// A sound container, then a custom show list of 120 named shows: the
// names are no sound's strings, and the 100th is no linked sound's path.
inline Bytes SoundStringsThenShowNames() {
  Bytes sound = Cont(0x07E4, {Cont(0x07E6, {Rec(0x0FBA, Utf16(u"chime")), Rec(0x0FBA, Utf16(u".wav"), 1),
                                            Rec(0x0FBA, Utf16(u"7"), 2), Rec(0x07E7, Bytes{1, 2, 3, 4})})});
  Bytes shows;
  for (int i = 0; i < 120; ++i) {
    Bytes show =
        Cont(0x0415, {Rec(0x0FBA, Utf16(u"/etc/show" + std::u16string(1, char16_t(u'a' + i % 26))))});
    shows.insert(shows.end(), show.begin(), show.end());
  }
  return DeckWith({sound, Rec(0x0414, shows, 0, 0xF)}, {SlideWithText(0, u"Sounds")});
}

// An empty video container and a header/footer container whose atom shows
// three fields but that holds no strings; later strings (a named show) are
// neither a video path nor footer texts.
inline Bytes VideoAndFieldsThenShowName() {
  Bytes video = Cont(0x1005, {Rec(0x1004, U32s({9, 0, 0}))});
  Bytes hf = Cont(0x0FD9, {Rec(0x0FDA, Bytes{0, 0, 0x38, 0})}, 3);
  Bytes shows = Cont(0x0414, {Cont(0x0415, {Rec(0x0FBA, Utf16(u"../../movie.avi"))})});
  return DeckWith({Cont(0x0409, {video}), hf, shows}, {SlideWithText(0, u"Fields")});
}

// The master list names a notes container as its second master.
inline Bytes NotesAsMaster() {
  Edit e;
  e.objects[1] = Document({SlideList(2, 2, 1), SlideList(4, 1)});
  e.objects[2] = Cont(0x03F8, {SlideAtom(0, 0)});
  e.objects[3] = Cont(0x03F0, {});
  e.objects[4] = SlideWithText(0, u"Kept", 256);
  return BuildFile(BuildDocument({e}));
}

struct HostileDeck {
  const char* file;
  std::function<Bytes()> build;
};

inline const std::vector<HostileDeck>& HostileDecks() {
  static const std::vector<HostileDeck> decks = {
      {"huge_blip_sizes.ppt", HugeBlipSizes},
      {"persist_ids_on_one_slide.ppt", PersistIdsOnOneSlide},
      {"sound_strings_then_show_names.ppt", SoundStringsThenShowNames},
      {"video_and_fields_then_show_name.ppt", VideoAndFieldsThenShowName},
      {"notes_as_master.ppt", NotesAsMaster},
  };
  return decks;
}

}  // namespace pptfix
