// The masters' movies and the passes over the whole presentation that go
// with them. Each takes the master or presentation first; the names are
// those of the members they were (`MasterSlide::ExportMasterObjects2SWF`,
// `Presentation::PublishMasterSlides` and friends), which the exceptions'
// stacks keep.
#pragma once

#include <string>

class MasterSlide;
class Presentation;

// The master's two movies behind the slides that follow it: its background
// shapes, and its other shapes that are neither hidden nor header/footer
// fields, in one sprite. Both are the master movie size, 16520 x 12400
// twips divided by the page factors.
void ExportNewMasterBackground2SWF(MasterSlide& master, Presentation* presentation,
                                   const std::string& fileName);
void ExportMasterObjects2SWF(MasterSlide& master, Presentation* presentation, const std::string& fileName);

// The background and objects movies of every main master, then of every
// title master, named with the master's id in the export folder.
void PublishMasterSlides(Presentation& presentation);
void PublishMasterSlide(Presentation& presentation);
void PublishMasterTitleSlide(Presentation& presentation);
// Every shape of every slide, main master and title master sets the size
// its picture is exported at.
void SetOptimumPicsWH(Presentation& presentation);
// The linked video files: each is looked for and reported; none is
// converted, and each entry's kind becomes kNone.
void ExportVideos2SWF(Presentation& presentation);
