// What the shape export keeps across shapes: the fill colour each drawn
// shape had (the timeline reads and clears it), and small services the
// exporters share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ConversionLog;
class Hyperlink;
class InteractiveInfo;
class List;
class Presentation;
class SwfMovie;
class SwfTag;

// OfficeArt shape id -> fill colour of its first drawing (a scheme colour
// as its index).
std::map<uint32_t, uint32_t>& ShapeFillColors();
void ClearShapeFillColors();

// A record to the collecting list when there is one, else to the movie.
void EmitTag(List* elements, SwfMovie* movie, std::unique_ptr<SwfTag> tag);

// The presentation's hyperlink that an action setting of type "hyperlink"
// names; null for other actions and for ids the list does not hold.
const Hyperlink* FindActionHyperlink(const Presentation* presentation, const InteractiveInfo* action);

// Saves the movie; a failure is a logged error naming the file. True when
// the file was written.
bool SaveElementMovie(SwfMovie& movie, const std::string& fileName, int width, int height,
                      ConversionLog* log);
