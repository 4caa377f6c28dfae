// The hostile decks of tests/data (written by tests/data/make_hostile_decks.cpp)
// and the paths they name, for the generator and the tests alike.
#pragma once

#include <cstdint>

namespace hostile {

// A Flash control whose linked movie is named by an absolute path outside
// the deck's folder, and one whose path climbs out of it with "../".
inline constexpr char kMovieAbsoluteDeck[] = "linked_movie_absolute_path.ppt";
inline constexpr char16_t kMovieAbsolutePath[] = u"/tmp/fw_hostile_media/planted.swf";
inline constexpr char kMovieParentDeck[] = "linked_movie_parent_path.ppt";
inline constexpr char16_t kMovieParentPath[] = u"../outside/planted.swf";
inline constexpr char kMovieName[] = "planted.swf";
inline constexpr std::uint32_t kControlId = 1;  // the movie becomes exobj_001.swf

// A linked sound whose path names another folder.
inline constexpr char kSoundElsewhereDeck[] = "linked_sound_other_folder.ppt";
inline constexpr char16_t kSoundElsewherePath[] = u"../elsewhere/voice.mp3";
inline constexpr char kSoundName[] = "voice.mp3";

}  // namespace hostile
