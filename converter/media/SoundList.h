// The presentation's sounds, exported one after the other with progress
// lines: ":wstart:converter:numofsounds:<n>:wend:" once, then
// ":wstart:converter:nextsound:wend:" after each sound that was exported.
#pragma once

class Presentation;

// A sound that fails is logged (error and the warning "Sound") and left out;
// the next one follows. The presentation's ExportSounds2SWF step.
void ExportPresentationSounds(Presentation& presentation);
