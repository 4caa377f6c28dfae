#pragma once
// The face the font layer really uses for a font of the presentation, for
// the run's font substitution check.
#include <string>

#include "converter/export/ConversionModel.h"

// Asks for the font at height 24, normal weight, TrueType only, with the
// font's character set, clip precision, quality and pitch and family. The
// answer is the requested name when the chosen face is the one the suite
// puts in its place on purpose (its metric-compatible stand-in), else the
// chosen face's family name (at most 31 characters); empty when no face can
// be loaded.
std::u16string ChosenFontFace(const ModelFont& font);
