// The slide loops of the export: every shape of a slide into an element
// movie of its own (after the marker text boxes have handed their effects
// to the shapes they name, and with a sound companion for every effect
// that plays a sound), the whole slide into one element list with its
// master's background first, and the presentation's pass over its slides
// with the header and footer copies each slide shows.
#pragma once

#include <cstdint>

class List;
class Presentation;
class Slide;

// Every shape of the slide into its own element movie; one "nextshape"
// progress line per shape handled. A shape that fails is logged with a
// warning and the next one follows.
void ExportSlideSeparately(Presentation& presentation, Slide& slide);

// The whole slide into the element list: the master's (or title master's)
// background shapes first when the slide shows them, then its own shapes,
// each at its depth.
void ExportSlide2SWF(Presentation& presentation, Slide& slide, List& elements);
void ExportMasterBackground2SWF(Presentation& presentation, Slide& slide, List& elements);
void ExportTitleMasterBackground2SWF(Presentation& presentation, Slide& slide, List& elements);

// The effect a shape takes over from a marker text box of effect `effect`
// and direction `direction`: false when the pair is reduced to no effect.
bool KeepsHandedOverEffect(uint8_t effect, uint8_t direction);

// Every listed slide shape by shape, with its master's objects and header
// and footer copies when it shows the master's objects.
void PublishSlidesSeparately(Presentation& presentation);
// Puts copies of the master's objects and the header, footer, date and
// slide-number copies the slide's settings ask for at the head of its shape
// list.
void ProcessHeaderFooter(Presentation& presentation, Slide& slide);
