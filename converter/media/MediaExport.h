// The exports of the presentation's media: its sounds, the Flash movies of
// its embedded controls and the entries of its multimedia list. Each takes
// the model object it writes as its first argument; the names are those of
// the members they were (`Sound::Export2SWF` and friends), which the
// exceptions' stacks keep.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "converter/media/MediaExportContext.h"

class ExOleControl;
class List;
class Mp3Stream;
class Multimedia;
class Object;
class Presentation;
class Sound;

// Sound::Export2SWF: turns the sound into MP3 at a rate SWF can stream and
// writes it into the presentation's export folder as one movie
// ("sound_%03d.swf"), or several of at most 16000 frames
// ("sound_%03d_%03d.swf") for a long sound. Each movie stands still on its
// first frame until it is played and calls onSoundCompleted on its own
// timeline at its last frame. Each file name written is appended to `names`
// when given. A sound that cannot be converted raises WException. A linked
// file is looked for by the file name of its path alone, in the
// presentation's folder and the folders beside it
// (converter::LinkedFileFolders); one that is not there, or a path that
// names no file, is a logged warning and gives no movie.
void Export2SWF(Sound& sound, Presentation* presentation, std::vector<std::string>* names = nullptr);
void Export(Sound& sound, const MediaExportContext& context, std::vector<std::string>* names);
// The sound's movies from its MP3 stream; sets the sound's movie count.
void WriteMovies(Sound& sound, const MediaExportContext& context, Mp3Stream& stream,
                 std::vector<std::string>* names);

// ExOleControl::Export2SWF: reads the control's ExOleObjStg record through
// the persist directory, takes the SWF movie out of the control's stored
// data and writes it as it is to "exobj_%03d.swf", with the movie's stage
// size and the XML text found in the control's data. A movie the control
// links to is looked for by the file name of its path alone, in the
// presentation's folder and the folders beside it
// (converter::LinkedFileFolders); the folders the path names are never
// read.
void Export2SWF(ExOleControl& control, Presentation* presentation);
void Export(ExOleControl& control, const MediaExportContext& context);
// The export from the body of the control's ExOleObjStg record; uses the
// context's export folder, presentation path and log. A movie that cannot
// be written whole is a logged error and leaves no file.
void ExportStorage(ExOleControl& control, std::span<const uint8_t> body, const MediaExportContext& context);

// From the first opening marker through the end of the first closing marker
// (both searched from the start); empty when either is missing.
std::u16string ExtractMarkedText(const std::u16string& text, const std::u16string& open,
                                 const std::u16string& close);

// Multimedia::Export2SWF: exports what the entry wraps (only controls write
// anything here; sounds and videos have their own exports) and reports one
// progress step.
void Export2SWF(Multimedia& entry, Presentation* presentation);
void Export(Multimedia& entry, const MediaExportContext& context);

// List::Export2SWF: `exportItem` for every item of the list in order. A
// WException from an item is logged (with "List::Export2SWF" on its stack)
// to the presentation's log, or the run's when the presentation has none,
// and the next item goes on; any other error stops the walk with "System
// error occurred!" and the reason "First object" or "Other objects".
void ExportListItems(List& list, Presentation* presentation, const std::function<void(Object&)>& exportItem);
// The multimedia list that way: Export2SWF of every entry (items of other
// types export nothing).
void Export2SWF(List& multimedia, Presentation* presentation);
