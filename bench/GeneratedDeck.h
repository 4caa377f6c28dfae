// Decks of any size for the reader benchmark, shaped like the decks
// PowerPoint writes: a main master, then slides whose outline texts (a title
// and body texts) sit in the slide list with bullet information in the
// document's tags, whose placeholders refer to those texts and whose own
// text box holds its text, with one hyperlink a slide (an action on the
// first body text, the link's record, its screen tip and its address in the
// summary information), and as many picture frames as asked for. Every
// slide and the master is a persist object of its own, each with its own
// persist directory entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace deckgen {

// Body texts are told apart by their outline index, a 12-bit record instance.
constexpr int kMaxBodyTexts = 4000;

struct DeckShape {
  int slides = 1;
  int bodyTexts = 3;  // per slide, beside the title; each has bullet information
  // Picture frames per slide, each showing a small picture (PNG) of the
  // picture store: the pictures in turn, distinctPictures of them (0: one
  // picture of its own for every frame).
  int pictures = 0;
  int distinctPictures = 0;
};

std::vector<uint8_t> BuildDeck(const DeckShape& shape);

// What the deck holds, for checks of its import.
std::u16string SlideTitle(int slide);  // slide counts from 0
std::u16string FreeText(int slide);    // the text of the slide's own text box
int32_t HyperlinkId(int slide);        // the link of the slide's first body text
std::u16string HyperlinkAddress(int slide);
std::u16string HyperlinkTip(int slide);
uint16_t BulletStartNumber(int slide, int bodyText);  // bodyText counts from 1

}  // namespace deckgen
