// The lesson entries of the shapes: each shape's instances (optionally
// placed as shadow copies) and elements in the lesson file. Each function
// takes the shape first; the names are those of the shape's members they
// were (`Shape::Export2XML` and friends), which the exceptions' stacks
// keep. A group is entered its own way wherever a shape is.
#pragma once

#include <cstdint>
#include <vector>

#include "converter/export/LessonRecords.h"

class GroupShape;
class Presentation;
class Shape;
class Slide;
class XMLFenwright;

// The shape's lesson entries: mode 0 its instances, other modes its
// elements.
void Export2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide, int32_t mode);
void Export2XML(GroupShape& group, XMLFenwright* writer, Presentation* presentation, Slide* slide,
                int32_t mode);
void ExportInstance2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide,
                        const InstancePlacement* placement);
void ExportElement2XML(Shape& shape, XMLFenwright* writer, Presentation* presentation, Slide* slide);
// The shadow copies of a picture frame as placements of its instances.
std::vector<InstancePlacement> GetShadowPlacements(Shape& shape, Presentation* presentation, Slide* slide);
// The factor that scales a picture movie made at the picture's optimum size
// (null: unknown, 1.0) so that its uncropped part covers the anchor.
float GetScaleX(const Shape& shape, const Presentation* presentation, const PictureExportState* picture);
float GetScaleY(const Shape& shape, const Presentation* presentation, const PictureExportState* picture);
