// The shape export: a shape drawn into the element list of a slide or
// master movie, written as an element movie of its own, its fills, lines,
// shadows, buttons, replacement pictures, WordArt and pictures. Each
// function takes the shape it serves as its first argument; the names are
// those of the shape's members they were (`Shape::Export2SWF` and
// friends), which the exceptions' stacks keep. A group is exported its own
// way wherever a shape is, as the shape's IsGroup says. Also what the shape
// export keeps across shapes: the fill colour each drawn shape had (the
// timeline reads and clears it), and small services the exporters share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ConversionLog;
class GroupShape;
class Hyperlink;
class InteractiveInfo;
class List;
class PathList;
class Presentation;
class Shape;
class Slide;
class SwfButtonCondAction;
class SwfDefineShape3;
class SwfDefineSprite;
class SwfMatrix;
class SwfMovie;
class SwfPlaceObject2;
class SwfTag;
struct SwfColor;
struct SwfRect;

// Draws the shape into the element list of a slide or master movie (a
// group: its children into one sprite, placed as the group).
void Export2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements);
void Export2SWF(GroupShape& group, Presentation* presentation, Slide* slide, List* elements);
// Writes the shape as an element movie of its own.
void Export2SWFSeparately(Shape& shape, Presentation* presentation, Slide* slide, List* elements);
void Export2SWFSeparately(GroupShape& group, Presentation* presentation, Slide* slide, List* elements);
// Maps every child's box from the group's coordinate space into the box
// (a, b, c, d), turning and mirroring it as the child and the group ask.
void CalculateNewCoordinates(GroupShape& group, int32_t a, int32_t b, int32_t c, int32_t d);
// Exports the children into the list, one sprite's content.
void ExportChildren(GroupShape& group, Presentation* presentation, Slide* slide, List& elements);

// Draws a preset shape, a WordArt shape or nothing, by shape type, into
// the list (null: the shape's own element movie).
void AutoShapeExport2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements);
// The SWF characters of drawn outlines: one path list, or three (normal,
// pressed, hit area) for an action button.
void Export(Shape& shape, PathList* lists, Slide* slide, List* elements, Presentation* presentation);
// Full path of an element movie of the kind (0 shape, 1 its text, 2 toc,
// 3 tip, 4 tn), and the same name without the folder for kinds 0 and 1.
std::string GenerateFileName(const Shape& shape, const Presentation* presentation, const Slide* slide,
                             int kind);
std::string GenerateFileNameXML(const Shape& shape, const Presentation* presentation, const Slide* slide,
                                int kind);
// An OfficeArt colour as an opaque SWF colour: flag byte 8 names a scheme
// colour in its first byte, any other value gives its own red, green and
// blue.
SwfColor ResolveColor(const Shape& shape, uint32_t color, const Presentation* presentation,
                      const Slide* slide);

// Fills, lines and placements. Style indexes are 1-based; 0 means none.
// A bitmap the fill needs goes into the definition list when one is
// given, else into the movie.
uint16_t CreateFillStyle(Shape& shape, SwfDefineShape3* character, Presentation* presentation, Slide* slide,
                         List* definitions, SwfMovie* movie);
uint16_t CreateLineStyle(Shape& shape, SwfDefineShape3* character, Presentation* presentation, Slide* slide,
                         List* definitions);
// Rotation (16.16 degrees) about the rectangle's centre.
std::unique_ptr<SwfMatrix> CreateMatrix(const SwfRect& rect, int32_t rotation);
// Tinted copies of a character placed with the placement matrix: the
// shape's shadow; empty without one.
std::vector<std::unique_ptr<SwfPlaceObject2>> CreateShadowPlacements(Shape& shape, uint16_t characterId,
                                                                     Presentation* presentation, Slide* slide,
                                                                     const SwfMatrix& placement);
// The bitmap of a texture or picture fill, defined once; false without
// one.
bool BackgroundPictureExport(Shape& shape, Presentation* presentation, Slide* slide, List* definitions,
                             SwfMovie* movie, uint16_t& characterId, int32_t& width, int32_t& height);
// Raises the optimum size of the shape's picture to the full (uncropped)
// size at which the shape shows it; groups answer for their children,
// hidden shapes show nothing.
void SetOptimumPicsWH(Shape& shape, Presentation* presentation);

// Actions and buttons.
// The release action of an action setting at a nesting depth.
std::unique_ptr<SwfButtonCondAction> CreateActionCondition(Presentation* presentation,
                                                           const InteractiveInfo* action,
                                                           const Hyperlink* link, int32_t depth);
// An invisible button over a text range, added to the sprite at the depth.
void CreateButton(Shape& shape, Presentation* presentation, SwfDefineSprite* sprite, uint16_t depth,
                  const InteractiveInfo* action, const Hyperlink* link, int32_t x, int32_t y, int32_t width,
                  int32_t height);
// The hit area, button and placement of the shape's action, into the
// list (the second list is not read).
void ExportHyperlink2SWF(Shape& shape, Presentation* presentation, List* unused, List* elements);
// A hit-area rectangle in twips; its character id.
uint16_t CreateButtonShape(SwfDefineSprite* sprite, const SwfColor& color, int32_t left, int32_t right,
                           int32_t top, int32_t bottom);
uint16_t CreateButtonShape(List* list, const SwfColor& color, int32_t left, int32_t right, int32_t top,
                           int32_t bottom);

// Exporters the driver chooses between.
// The replacement picture pre-conversion saved for the shape (its tag
// names a placeable metafile beside the presentation): looked up once.
bool FindReplacementPicture(Shape& shape, Presentation* presentation, Slide* slide);
std::string GetReplacementPicture(Shape& shape, Presentation* presentation, Slide* slide);
// Draws the named metafile (the shape's replacement when no name is
// given) in the shape's place; false when it cannot be read.
bool ExportReplacementShape(Shape& shape, Presentation* presentation, Slide* slide, List* elements,
                            const char* fileName);
void ConvertReplacementShape(Shape& shape, const uint8_t* bytes, size_t count, Presentation* presentation,
                             Slide* slide, List* elements);
void PictureExport2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements,
                       SwfMovie* movie, int32_t mode);
void StaticTextExport2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements,
                          SwfMovie* movie, int32_t mode);
void ExportWordArt2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements);
void StaticExportWordArt2SWF(Shape& shape, Presentation* presentation, Slide* slide, List* elements,
                             SwfMovie* movie);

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
