// The record writers behind the object model's edits: each takes one record
// container as the file holds it, brings it in line with the model and says
// whether anything changed. Records they do not know are kept byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <set>
#include <vector>

#include "powerpoint/PowerPoint.h"
#include "formats/ppt/RecordTree.h"

namespace platform::powerpoint {

using RecordBytes = std::vector<uint8_t>;

// Brings a slide container (0x03EE) in line with the slide: its transition,
// advance timing and hidden state, the position and size of the shapes read
// from the file and the removal of those deleted since. True when the bytes
// changed. A master's container (a slide master's 0x03F8, a title master's
// 0x03EE) takes its shapes and background the same way.
// Shapes made here are written into the drawing and take their file ids.
bool ApplySlideEdits(RecordBytes& container, Slide& slide);

// What a save adds besides the document container: new persist objects
// (slides made since the file was read) under ids above the file's highest.
struct NewPersistObjects {
  uint32_t maxPersistId = 0;  // in: the file's highest; out: the new highest
  // Whether the file already holds an object under an id (a new object
  // never takes such an id, whatever the file's highest claims).
  std::function<bool(uint32_t)> taken;
  std::vector<std::pair<uint32_t, RecordBytes>> objects;
  // Called with each new slide's record once its shapes are in it (for
  // what the slide's own records carry: tags, animations).
  std::function<void(Slide&, RecordBytes&)> finishSlide;
};

// Brings the document container (0x03E8) in line with the presentation's
// slides: their order, those deleted and those added (blank or with a title
// placeholder), and the drawing group's clusters for new drawings. Slides
// the file holds and the model never read keep their place at the end.
bool ApplyDocumentEdits(RecordBytes& container, Presentation& presentation, NewPersistObjects& added);

// The next drawing id from the drawing group's clusters (of the document
// container), which gain one for it. Zero when none is left.
uint32_t TakeDrawingId(records::Node& document);

// Notes pages for the slides whose notes were set through the model and
// that have none in the file: new persist objects listed in the notes list
// (made when missing). Answers the notes id each such slide's atom must
// name. load gives the record of a persist id as the file holds it.
// complete is false when a page could not be made (no persist, notes or
// drawing id is left, or the drawing group cannot count drawings).
std::unordered_map<int32_t, uint32_t> AddNotesPages(
    records::Node& document, Presentation& presentation, NewPersistObjects& added,
    const std::function<std::optional<RecordBytes>(uint32_t)>& load, bool& complete);
// Names the notes page in a slide container's atom; true when it changed.
bool SetSlideNotesRef(RecordBytes& slide, uint32_t notesId);

// Gives each sound added to a slide since the file was read (a media shape
// made here, linked to its file) an entry in the document's list of external
// objects: a linked sound under a new id, which the shape keeps. True when
// the document container changed.
bool AddLinkedSounds(records::Node& document, Presentation& presentation);
// The client data of a shape that plays an external object: its reference
// to that object.
records::Node ExternalObjectClientData(uint32_t exObjId);

}  // namespace platform::powerpoint
