// Filling the animation models of a slide from what the converter's reader
// read.
#pragma once

#include <unordered_map>

#include "powerpoint/PowerPoint.h"
#include "formats/ppt/RecordTree.h"

class Slide;  // the reader's
class Shape;  // the reader's

namespace formats::ppt {
class PersistDirectory;
}

namespace platform::powerpoint {

// One sequence of a slide's timing records, as SequenceLayouts finds it.
struct SequenceLayout {
  int32_t kind = 4;      // 4 the main sequence, 5 an interactive one
  uint32_t trigger = 0;  // an interactive sequence's shape id
  size_t effects = 0;    // how many effects a reader finds in it
  // The record of each of those effects (null where it is not an effect's
  // own time node), in the order a reader finds them.
  std::vector<std::shared_ptr<const records::Node>> effectRecords;
};

// Fills the shapes' build settings and the slide's timing from what the
// reader read; made maps the reader's shapes to the model's. layout: the
// sequences of the slide's timing records; without it (or when it does not
// agree with what the reader found) every effect goes to the main one.
void LoadAnimations(platform::powerpoint::Slide& slide, const ::Slide& from,
                    const std::unordered_map<const ::Shape*, Shape*>& made,
                    const std::vector<SequenceLayout>* layout);

// The sequences of every slide's timing records by slide id, read from the
// "PowerPoint Document" stream: the document container at docOffset and
// the slides its slide list names.
std::unordered_map<uint32_t, std::vector<SequenceLayout>> SequenceLayouts(
    const uint8_t* document, size_t size, uint64_t docOffset, const formats::ppt::PersistDirectory& persist);

}  // namespace platform::powerpoint
