// The shape export driver: which exporter serves a shape, the drawing of
// preset outlines into SWF characters (flips, shadows, fills, lines, dashes
// and the three-state action button), and the element file names.
#include "converter/shapes/ShapeExport.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/Path.h"
#include "converter/geometry/SwfEdgeMaker.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfButton.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "shared/TextConversion.h"
#include "shared/PathUtil.h"

namespace {

// Chooses an exporter for each shape and turns preset outlines into SWF characters. Export2SWF
// adds a shape to the slide's element list, while Export2SWFSeparately moves it to the origin for
// a movie of its own; each first sets slideMovieMode on the presentation, which the drawing code
// reads for rectangles and matrices. Outlines go through AutoShapeExport2SWF to Export, which
// mirrors paths, adds shadows, builds styles and then writes the edges. A null element list makes
// Export create and save a movie itself. Definitions are emitted before the tags that place them,
// and ids are read before a tag is moved away.
constexpr uint16_t kFillColorProperty = 385;
constexpr uint16_t kLineDashingProperty = 462;
constexpr uint32_t kDefaultFillColor = 0xFEFFFFFF;
constexpr int kPictureFrame = 75;
constexpr int kNamedShape = 100;
constexpr int kHostControl = 201;
constexpr double kEmuPerPoint = 12700.0;

// Takes formats with at most two long values; a format with one ignores the second argument. Text
// beyond 159 characters is cut off.
std::string Format(const char* format, long a, long b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The dash pattern of a lineDashing value for a line of width w twips: the
// period and the parts of one period, dash first. False for values without
// a pattern (solid).
bool DashPattern(uint32_t dashing, double w, double& period, std::vector<double>& pattern) {
  // Indexed by the lineDashing value, in multiples of the line width; entry 0 is never used. Value
  // 1 at a width of 15 gives a period of 60, cut into a dash of 37.5 and a gap of 22.5.
  static const double kPeriods[] = {0, 4, 2, 6, 8, 4, 7, 11, 11, 15, 19};
  if (dashing < 1 || dashing > 10) return false;
  period = kPeriods[dashing] * w;
  // The share of the period that 20 twips take up. The width must be above 0; Export passes 15 or
  // at least 3.6.
  const double a = 20.0 / period;
  switch (dashing) {
    case 1:
      pattern = {0.625, 0.375};
      break;
    // Both values use dashes of 20 twips and differ in the period: at a width of 20 the periods
    // are 40 and 80, so the dash takes 0.5 or 0.25 of them.
    case 2:
    case 5:
      pattern = {a, 1 - a};
      break;
    case 3: {
      const double b = (1.5 - a / 2) / 6;
      pattern = {0.5, b, a, b};
      break;
    }
    case 4: {
      const double c = (1.66 - a / 2) / 8, d = (1.66 - a) / 8;
      pattern = {0.375, c, a, d, a, c};
      break;
    }
    // Three widths of dash and four of gap: at a width of 15 the period is 105, the dash 45 and
    // the gap 60.
    case 6:
      pattern = {3.0 / 7, 4.0 / 7};
      break;
    case 7:
      pattern = {7.0 / 11, 4.0 / 11};
      break;
    case 8: {
      const double e = (4 - a / 2) / 11;
      pattern = {3.0 / 11, e, a, e};
      break;
    }
    case 9: {
      const double f = (4 - a / 2) / 15;
      pattern = {7.0 / 15, f, a, f};
      break;
    }
    case 10: {
      const double g = (4 - a / 2) / 19, h = (4 - a) / 19;
      pattern = {7.0 / 19, g, a, h, a, g};
      break;
    }
  }
  return true;
}

// The position reached by the records so far, in whole twips. SWF edges are relative, so each
// needs it. Points are compared after truncation: 100.2 and 100.9 count as the same place, which
// avoids empty edges.
struct Pen {
  int32_t x = 0, y = 0;
  bool At(const Point2D& p) const {
    return x == TruncToInt32Guarded(p.GetX()) && y == TruncToInt32Guarded(p.GetY());
  }
  void MoveTo(const Point2D& p) { x = TruncToInt32Guarded(p.GetX()), y = TruncToInt32Guarded(p.GetY()); }
};

// Leaves the fills in force as they are. A null moveTo means the drawing goes on from where it is.
std::unique_ptr<SwfShapeRecord> StyleChange(bool line, uint32_t lineStyle, const Point2D* moveTo) {
  const int32_t mx = moveTo ? TruncToInt32Guarded(moveTo->GetX()) : 0,
                my = moveTo ? TruncToInt32Guarded(moveTo->GetY()) : 0;
  return std::make_unique<SwfStyleChangeRecord>(line, false, false, moveTo != nullptr, mx, my, 0, 0,
                                                lineStyle);
}

// The step is taken from the truncated pen position, so rounding does not add up along a path:
// from 100 to 130.7 the edge is 30 and the pen stands at 130.
std::unique_ptr<SwfShapeRecord> EdgeTo(Pen& pen, const Point2D& p) {
  const int32_t x = TruncToInt32Guarded(p.GetX()), y = TruncToInt32Guarded(p.GetY());
  auto edge = std::make_unique<SwfStraightEdge>(x - pen.x, y - pen.y);
  pen.x = x, pen.y = y;
  return edge;
}

// The shape records of one path: figures closed for the fill, the line
// style switched where the stroked flag changes.
void AddPathRecords(SwfDefineShape3& character, const Path& path, uint32_t fillStyle, uint32_t lineStyle) {
  const PathSegmentList& segments = path.GetSegments();
  SwfEdgeMaker edges;
  const bool filled = path.IsFilled(), stroked = path.IsStroked();
  Pen pen;
  Point2D figureStart;
  bool prevStroked = false;
  // An empty path yields just the end record, which a shape needs in any case.
  if (!segments.empty()) {
    const PathSegment& first = *segments.front();
    figureStart = first.StartPoint();
    pen.MoveTo(figureStart);
    prevStroked = first.IsStroked();
    const bool line = first.IsStroked() && stroked;
    // The first record sets the fill and the line and moves to the start, because nothing is in
    // force yet; style 0 means none.
    character.AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(true, true, true, true, pen.x, pen.y, 0,
                                                                    fillStyle, line ? lineStyle : 0));
  }
  for (size_t i = 0; i < segments.size(); ++i) {
    const PathSegment& s = *segments[i];
    const bool newFigure = i > 0 && s.StartsNewFigure();
    // A fill needs a closed outline, so a gap between two segments of one figure is bridged by an
    // edge.
    if (filled && !newFigure && !pen.At(s.StartPoint()))
      character.AddShapeRecord(EdgeTo(pen, s.StartPoint()));
    // Closes the previous figure before the move to the next. figureStart still holds the old
    // start here and may only be updated further down.
    if (newFigure && filled && !pen.At(figureStart)) character.AddShapeRecord(EdgeTo(pen, figureStart));
    // Compares the segments' own flags; whether the path as a whole is stroked is applied to the
    // style number below. A new figure without a change just moves and keeps its line style.
    const bool strokeChanged = i > 0 && s.IsStroked() != prevStroked;
    if (newFigure || strokeChanged) {
      const uint32_t line = s.IsStroked() && stroked ? lineStyle : 0;
      character.AddShapeRecord(StyleChange(strokeChanged, line, newFigure ? &s.StartPoint() : nullptr));
      if (newFigure) pen.MoveTo(s.StartPoint());
    }
    if (newFigure) figureStart = s.StartPoint();
    for (auto& edge : s.ToSwfEdges(edges))
      if (edge) character.AddShapeRecord(std::move(edge));
    // The segment's edges do not go through EdgeTo, so the pen has to be set to the end point by
    // hand.
    pen.MoveTo(s.EndPoint());
    prevStroked = s.IsStroked();
  }
  if (!segments.empty() && filled && !pen.At(figureStart)) {
    // The line is switched off first, so that an open outline gets its closing edge for the fill
    // only and no visible stroke.
    if (segments.back()->IsStroked()) character.AddShapeRecord(StyleChange(true, 0, nullptr));
    character.AddShapeRecord(EdgeTo(pen, figureStart));
  }
  character.AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
}

// Cuts every segment of the path by the dash pattern, one running phase
// carried from segment to segment.
void DashPath(Path& path, double period, const std::vector<double>& pattern) {
  PathSegmentList dashed;
  double phase = 0;
  for (const auto& segment : path.GetSegments())
    for (auto& piece : segment->Dash(period, pattern, phase)) dashed.push_back(std::move(piece));
  // Replaced only after the loop, which still walks the old segments. The path stays cut, so it
  // must not be dashed a second time.
  path.GetSegments() = std::move(dashed);
}

std::unique_ptr<SwfButtonRecord> ButtonRecord(bool hit, bool down, bool over, bool up, uint16_t id) {
  return std::make_unique<SwfButtonRecord>(hit, down, over, up, id, 1, SwfMatrix(), SwfCxform());
}

// Without a matrix the character appears at its own coordinates.
std::unique_ptr<SwfPlaceObject2> Place(uint16_t depth, uint16_t id, std::optional<SwfMatrix> matrix) {
  return std::make_unique<SwfPlaceObject2>(false, false, true, false, depth, id, std::move(matrix),
                                           std::nullopt, 0, std::nullopt, 0);
}

// A picture frame drawn as a rectangle (type 1) while the scope lasts; its
// own type comes back when the scope ends, also on the way out of a failure.
class AsRectangle {
public:
  explicit AsRectangle(Shape& shape) : shape_(shape) { shape_.SetShapeType(1); }
  // Sets the picture frame type whatever the shape had before, so this class may be used for
  // picture frames only.
  ~AsRectangle() { shape_.SetShapeType(kPictureFrame); }

private:
  Shape& shape_;
};

// The shape's anchor moved to the origin while the scope lasts; the anchor
// it had comes back when the scope ends, also on the way out of a failure.
class AnchorAtOrigin {
public:
  explicit AnchorAtOrigin(Shape& shape) : shape_(shape), original_(shape.GetBounds()) {
    // The size is kept: {100, 50, 300, 150} becomes {0, 0, 200, 100}.
    shape_.SetBounds({0, 0, original_.right - original_.left, original_.bottom - original_.top});
  }
  ~AnchorAtOrigin() { shape_.SetBounds(original_); }

private:
  Shape& shape_;
  // A copy, not a reference, since the constructor overwrites the shape's own rectangle.
  ShapeRect original_;
};

}  // namespace

// One map for the whole process, by shape id, with no lock around it. Export adds to it with
// emplace, so the first colour of an id stays until ClearShapeFillColors is called.
std::map<uint32_t, uint32_t>& ShapeFillColors() {
  static std::map<uint32_t, uint32_t> colors;
  return colors;
}

void ClearShapeFillColors() { ShapeFillColors().clear(); }

// The list wins when both targets are given; with neither, the tag is destroyed.
void EmitTag(List* elements, SwfMovie* movie, std::unique_ptr<SwfTag> tag) {
  if (elements)
    elements->Add(std::make_unique<SwfObjectItem>(std::move(tag)));
  else if (movie)
    movie->AddTag(std::move(tag));
}

const Hyperlink* FindActionHyperlink(const Presentation* presentation, const InteractiveInfo* action) {
  if (!presentation || !action || action->action != InteractiveInfo::kHyperlink) return nullptr;
  return presentation->FindHyperlink(int32_t(action->hyperlinkRef));
}

bool SaveElementMovie(SwfMovie& movie, const std::string& fileName, int width, int height,
                      ConversionLog* log) {
  // A failed write is logged and returned, not thrown, so the export of other shapes can go on.
  if (movie.Save(fileName, width, height, 25, 6, 0, false)) return true;
  if (log) log->Error("Could not write the movie " + fileName + ": " + movie.SaveError(), 2);
  return false;
}

std::string GenerateFileNameXML(const Shape& shape, const Presentation*, const Slide* slide, int kind) {
  return Guarded("Shape::GenerateFileNameXML", [&] {
    const long slideId = slide ? long(slide->GetId()) : 0;
    // Kind 1 moves the id into a range of its own: on slide 5, shape 1027 gives
    // "shape_005_00001027.swf", with kind 1 "shape_005_22501027.swf". GenerateFileName uses the
    // same numbers, and the two have to stay in step.
    const long id = kind == 1 ? long(shape.GetShapeId()) + 22500000 : long(shape.GetShapeId());
    return Format("shape_%03ld_%08ld.swf", slideId, id);
  });
}

std::string GenerateFileName(const Shape& shape, const Presentation* presentation, const Slide* slide,
                             int kind) {
  return Guarded("Shape::GenerateFileName", [&] {
    const long slideId = slide ? long(slide->GetId()) : 0;
    std::string name;
    // The background flag is tested before the kind, so a background gets its slide's one
    // background name whatever kind is asked for.
    if (shape.GetFlags() & Shape::kBackgroundFlag) {
      name = Format("slide_background_%03ld.swf", slideId, 0);
    } else if (kind >= 2 && kind <= 4) {
      // Indexed by kind - 2, which the range test keeps within 0 to 2. These names carry no slide
      // number: kind 2 and shape 7 give "toc_007.swf".
      static const char* const kPrefix[] = {"toc", "tip", "tn"};
      name = std::string(kPrefix[kind - 2]) + Format("_%03ld.swf", long(shape.GetShapeId()), 0);
    } else {
      const long id = kind == 1 ? long(shape.GetShapeId()) + 22500000 : long(shape.GetShapeId());
      name = Format("shape_%03ld_%08ld.swf", slideId, id);
    }
    const std::u16string folder = presentation ? presentation->GetExportFolder() : std::u16string();
    return NativePath(CombinePath(folder, Utf8ToWide(name)));
  });
}

void Export2SWF(Shape& shape, Presentation* p, Slide* s, List* elements) {
  if (shape.IsGroup()) return Export2SWF(static_cast<GroupShape&>(shape), p, s, elements);
  Guarded("Shape::Export2SWF", [&] {
    ConversionLog* log = p->GetLog();
    const bool debug = log && log->IsLevelOn(1);
    const std::string line = debug ? Format("Starting shape %ld {Export2SWF}: %ld", long(shape.GetShapeId()),
                                            long(shape.GetShapeType()))
                                   : "";
    // Set before anything is drawn, because GetDrawRect and the choice of matrix depend on it.
    p->slideMovieMode = true;
    const bool background = shape.GetFlags() & Shape::kBackgroundFlag;
    bool done = false;
    // Both steps have to succeed; a file that was found but can no longer be read leads to the
    // usual drawing.
    if (FindReplacementPicture(shape, p, s) && ExportReplacementShape(shape, p, s, elements, nullptr)) {
      if (log && log->IsLevelOn(2))
        log->Debug(Format("Replacement shape used for %ld : %ld : ", long(shape.GetShapeId()),
                          long(shape.GetShapeType())) +
                       shape.GetReplacementPath(),
                   2);
      done = true;
    } else if (s->IsMaster()) {
      if (background) {
        uint32_t color = kDefaultFillColor;
        shape.GetProperty(kFillColorProperty, color);
        // The colour of the master's background is kept on the slide object, even when the
        // property is absent and the default stands.
        s->backgroundColor = color;
      }
      if (shape.IsOEShape() && p->showComments != 1) return;
      if (shape.IsPlaceholder() || shape.GetTextBox()) {
        StaticTextExport2SWF(shape, p, s, elements, nullptr, 0);
        done = true;
      }
    } else {
      // The slide shows its master's background, so its own is left out. This and the other early
      // returns also skip the closing log line.
      if (background && (s->GetSlideFlags() & Slide::kFollowMasterBackground)) return;
      if (shape.IsOEShape() && p->showComments != 1) return;
      if (shape.GetTextBox()) {
        StaticTextExport2SWF(shape, p, s, elements, nullptr, 0);
        done = true;
      }
    }
    if (!done) {
      if (shape.GetShapeType() == kPictureFrame && shape.PictureIsListed(*p)) {
        PictureExport2SWF(shape, p, s, elements, nullptr, 0);
      } else if (shape.GetShapeType() == kPictureFrame) {
        // The block ends the scope, so the picture frame type is back before the button is made
        // below.
        AsRectangle keep(shape);
        AutoShapeExport2SWF(shape, p, s, elements);
      } else {
        AutoShapeExport2SWF(shape, p, s, elements);
      }
      // An action button already carries its action from Export; a second button would lie over
      // it.
      if (shape.GetAction() && !shape.IsActionButton()) ExportHyperlink2SWF(shape, p, elements, elements);
    }
    if (debug) log->Debug(line + " ...ending", 1);
  });
}

void Export2SWFSeparately(Shape& shape, Presentation* p, Slide* s, List* elements) {
  if (shape.IsGroup()) return Export2SWFSeparately(static_cast<GroupShape&>(shape), p, s, elements);
  try {
    ConversionLog* log = p->GetLog();
    const bool debug = log && log->IsLevelOn(1);
    std::string line = debug ? Format("Starting shape %ld {Export2SWFSep}: %ld", long(shape.GetShapeId()),
                                      long(shape.GetShapeType()))
                             : "";
    p->slideMovieMode = false;
    const bool background = shape.GetFlags() & Shape::kBackgroundFlag;
    const bool replaced =
        FindReplacementPicture(shape, p, s) && ExportReplacementShape(shape, p, s, elements, nullptr);
    // A shape without extent is skipped unless it is the background. It still counts in the log
    // below, as does a replaced one.
    if (!replaced && !(shape.HasEmptyBounds() && !background)) {
      if (shape.IsOEShape() && p->showComments != 1) return;
      // Has to live until the movie is saved: with the corner at 0, right and bottom serve as the
      // movie's width and height.
      AnchorAtOrigin keep(shape);
      const uint32_t followAll =
          Slide::kFollowMasterObjects | Slide::kFollowMasterScheme | Slide::kFollowMasterBackground;
      // All three flags are required; with only one or two of them set the background is still
      // exported.
      if (background && (s->GetSlideFlags() & followAll) == followAll) {
        if (debug) line += " Background shape";
      } else {
        std::unique_ptr<List> collected;
        // Only a shape that needs a button over it is collected in a list. For the others c stays
        // null and the exporter gets no list, so Export writes the movie file itself.
        if (shape.GetAction() && !shape.IsActionButton()) collected = std::make_unique<List>();
        List* c = collected.get();
        if (shape.GetTextBox()) {
          StaticTextExport2SWF(shape, p, s, c, nullptr, 0);
        } else if (shape.GetShapeType() == kPictureFrame && shape.PictureIsListed(*p)) {
          PictureExport2SWF(shape, p, s, c, nullptr, 0);
        } else if (shape.GetShapeType() == kPictureFrame) {
          AsRectangle type(shape);
          AutoShapeExport2SWF(shape, p, s, c);
        } else {
          AutoShapeExport2SWF(shape, p, s, c);
        }
        if (c) {
          // The text export lays the shape's button over its text itself:
          // a second one would only cover the first.
          if (!shape.GetTextBox()) ExportHyperlink2SWF(shape, p, c, c);
          SwfMovie movie;
          // The tags move in list order, which keeps each definition ahead of its placement.
          for (SwfObjectItem* item : c->Items<SwfObjectItem>())
            if (auto tag = item->ReleaseTag()) movie.AddTag(std::move(tag));
          // Read after the drawing, which widens these bounds path by path.
          const TwipsRect bounds = shape.GetSwfBounds();
          shape.ExtendBoundsForLineAndShadow(p, &bounds);
          movie.AddTag(std::make_unique<SwfShowFrame>());
          SaveElementMovie(movie, GenerateFileName(shape, p, s, shape.GetTextBox() ? 1 : 0),
                           ToTwips(shape.GetBounds().right), ToTwips(shape.GetBounds().bottom), log);
        }
      }
    }
    if (log) log->CountShape();
    if (debug) log->Debug(line + " ...ending", 1);
  } catch (WException& e) {
    e.AddToStack("Shape::Export2SWFSeparately");
    // Rethrows the same exception with this function added to its stack.
    throw;
  }
}

void AutoShapeExport2SWF(Shape& shape, Presentation* p, Slide* s, List* elements) {
  Guarded("Shape::AutoShapeExport2SWF", [&] {
    ConversionLog* log = p->GetLog();
    // These two types only leave a warning and go on to be drawn, unlike the branches below, which
    // return.
    if (shape.GetShapeType() == 107 || shape.GetShapeType() == 108) {
      if (log)
        log->AddWarning("Shape substitution", shape.GetShapeType() == 107
                                                  ? "Curved Down Ribbon substituted with Down Ribbon"
                                                  : "Curved Up Ribbon substituted with Up Ribbon");
    } else if (shape.IsWordArtType()) {
      if (p->textType == 1)
        StaticExportWordArt2SWF(shape, p, s, elements, nullptr);
      else
        ExportWordArt2SWF(shape, p, s, elements);
      return;
    } else if (shape.GetShapeType() == kHostControl) {
      return;
    }
    PresetGeometry geometry;
    PresetResult lists = geometry.DrawPresetShape(int(shape.GetShapeType()), shape, p, s);
    // Export indexes three lists for an action button, so any other count must be stopped here.
    if (!lists || (shape.IsActionButton() && lists.Count() != 3)) {
      if (shape.GetShapeType() != kNamedShape && log)
        log->AddWarning("Unsupported shape", "Shape not supported yet.");
      return;
    }
    if (shape.IsDrawable()) Export(shape, lists.get(), s, elements, p);
  });
}

void Export(Shape& shape, PathList* lists, Slide* s, List* elements, Presentation* p) {
  Guarded("Shape::Export", [&] {
    ConversionLog* log = p->GetLog();
    const ShapeRect d = shape.GetDrawRect(p->slideMovieMode);
    const bool background = shape.GetFlags() & Shape::kBackgroundFlag;
    // Only the right and bottom edges of a background are divided by the scale: with xScale 2, a
    // right edge of 20000 becomes 10000.
    const double fx = background ? p->xScale : 1.0, fy = background ? p->yScale : 1.0;
    const SwfRect box(d.left, d.top, TruncToInt32Guarded(d.right / fx), TruncToInt32Guarded(d.bottom / fy));
    std::unique_ptr<SwfMovie> ownMovie;
    // From here on, movie is set exactly when elements is null, so each tag has one destination.
    if (!elements) ownMovie = std::make_unique<SwfMovie>();
    SwfMovie* movie = ownMovie.get();

    uint32_t rotationValue = 0;
    shape.GetProperty(Shape::kRotationProperty, rotationValue);
    int32_t rotation = int32_t(rotationValue);
    // A mirrored shape turns the other way. Two flips cancel out: 30 degrees become -30 and then
    // 30 again.
    if (shape.GetFlags() & Shape::kFlipHorizontalFlag) rotation = -rotation;
    if (shape.GetFlags() & Shape::kFlipVerticalFlag) rotation = -rotation;

    uint32_t dashing = 0, lineEmu = 0;
    shape.GetProperty(kLineDashingProperty, dashing);
    double lineWidth = 15;
    if (shape.GetProperty(Shape::kLineWidthProperty, lineEmu)) {
      // From EMU to twips: 9525 EMU give 15, the same as the default. Lines of 2286 EMU or less
      // are held at 3.6.
      lineWidth = lineEmu * 20.0 / kEmuPerPoint;
      if (lineWidth <= 3.6) lineWidth = 3.6;
    }
    double period = 0;
    std::vector<double> pattern;
    const bool dashed = DashPattern(dashing, lineWidth, period, pattern);

    uint32_t fillColor = kDefaultFillColor;
    shape.GetProperty(kFillColorProperty, fillColor);
    // A top byte of 8 reduces the value to its low byte: 0x08000004 becomes 4. Other values are
    // kept whole.
    const uint32_t mapped = (fillColor >> 24) == 8 ? (fillColor & 0xFF) : fillColor;

    const bool button = shape.IsActionButton();
    // For a button, list 0 is drawn for up and over, list 1 for down and list 2 for the hit area.
    const int passes = button ? 3 : 1;
    uint16_t stateIds[2] = {0, 0};
    uint16_t hitId = 0;
    for (int k = 0; k < passes; ++k) {
      PathList& list = lists[k];
      std::unique_ptr<SwfDefineSprite> sprite;
      if (k < 2) sprite = std::make_unique<SwfDefineSprite>();
      // Mirrors the segments in place, before the shadow is made from them. A second run over the
      // same lists would flip them back.
      for (auto& path : list.GetPaths()) {
        for (auto& segment : path->GetSegments()) {
          if (shape.GetFlags() & Shape::kFlipHorizontalFlag) segment->FlipX(d.left, d.right);
          if (shape.GetFlags() & Shape::kFlipVerticalFlag) segment->FlipY(d.top, d.bottom);
        }
      }
      uint32_t shadow = 0;
      if (k < 2 && shape.GetProperty(Shape::kShadowBooleansProperty, shadow) && (shadow & 0x2)) {
        // The shadow follows the shape's turn, flips included.
        uint32_t shadowType = 0;
        shape.GetProperty(Shape::kShadowTypeProperty, shadowType);
        // Without a rotation property the turn is 0 and nothing is set.
        const bool turned = shape.GetProperty(Shape::kRotationProperty, rotationValue);
        // The signed turn is lent to the shape just for DrawShadow; both the normal way and the
        // failure put the old value back.
        if (turned) shape.SetProperty(Shape::kRotationProperty, uint32_t(rotation));
        try {
          PresetGeometry::DrawShadow(int(shadowType), list, shape, p, s);
        } catch (...) {
          if (turned) shape.SetProperty(Shape::kRotationProperty, rotationValue);
          throw;
        }
        if (turned) shape.SetProperty(Shape::kRotationProperty, rotationValue);
      }
      // Counts anew in each sprite from 1, so later paths lie over earlier ones.
      uint16_t depth = 0;
      for (auto& path : list.GetPaths()) {
        auto character = std::make_unique<SwfDefineShape3>(box);
        // Runs for each path, but emplace leaves an existing entry alone.
        ShapeFillColors().emplace(shape.GetShapeId(), mapped);
        uint32_t fill = 0;
        if (path->IsFilled()) {
          if (const PathFill* own = path->GetFill()) {
            const PPTColor& c = own->Color();
            fill = character->AddSolidFill(SwfColor(c.Red(), c.Green(), c.Blue(), c.Index()));
          } else {
            fill = CreateFillStyle(shape, character.get(), p, s, elements, movie);
          }
        }
        uint32_t line = 0;
        if (path->HasOwnLineStyle() || path->GetLineStyle()) {
          if (const PathLineStyle* own = path->GetLineStyle()) {
            const double w = std::trunc(own->Width());
            // Held to 16 bits before the cast: 70000 becomes 65535, and negative, infinite or NaN
            // widths become 0.
            const uint16_t width = w <= 0 || !std::isfinite(w) ? 0 : w >= 65535 ? 65535 : uint16_t(w);
            const PPTColor& c = own->Color();
            line = character->AddLineStyle(width, SwfColor(c.Red(), c.Green(), c.Blue(), 255));
          }
        } else {
          line = CreateLineStyle(shape, character.get(), p, s, elements);
        }
        // The style tables precede the edges in an SWF shape, so fill and line have to be added
        // before this call.
        character->FinishStyles();
        if (dashed && !path->IsNoDash()) DashPath(*path, period, pattern);
        AddPathRecords(*character, *path, fill, line);
        // Taken before the character is moved into the sprite or the output.
        const SwfRect& b = character->Bounds();
        shape.ExtendSwfBounds(TwipsRect{b.xmin, b.xmax, b.ymin, b.ymax});
        if (k < 2) {
          const uint16_t id = character->GetCharacterID();
          sprite->AddTag(std::move(character));
          sprite->AddTag(Place(++depth, id, std::nullopt));
        } else {
          // Each path overwrites the id, so the last one in the list serves as the hit area.
          hitId = character->GetCharacterID();
          EmitTag(elements, movie, std::move(character));
        }
      }
      if (k < 2) {
        sprite->AddTag(std::make_unique<SwfShowFrame>());
        const uint16_t spriteId = sprite->GetCharacterID();
        EmitTag(elements, movie, std::move(sprite));
        // Button states are only defined here; the button record places them later.
        if (button) {
          stateIds[k] = spriteId;
        } else {
          // The master's background goes to depth 0 and the slide's to 1, so the slide's covers
          // it.
          const uint16_t placeDepth = background ? (s->IsMaster() ? 0 : 1) : shape.GetDepth();
          std::optional<SwfMatrix> matrix = SwfMatrix();
          // The turn is applied only inside a slide's movie; a separate movie keeps the identity
          // matrix.
          if (p->slideMovieMode) matrix = *CreateMatrix(box, rotation);
          EmitTag(elements, movie, Place(placeDepth, spriteId, matrix));
        }
      }
    }
    if (button) {
      auto def = std::make_unique<SwfDefineButton2>(false);
      def->AddButtonRecord(ButtonRecord(false, false, true, true, stateIds[0]));
      def->AddButtonRecord(ButtonRecord(false, true, false, false, stateIds[1]));
      def->AddButtonRecord(ButtonRecord(true, false, false, false, hitId));
      // The nesting depth tells the action how many timelines to climb to reach the player's
      // object.
      def->AddCondAction(CreateActionCondition(
          p, shape.GetAction(), FindActionHyperlink(p, shape.GetAction()), shape.GetNestingDepth()));
      const uint16_t id = def->GetCharacterID();
      EmitTag(elements, movie, std::move(def));
      std::optional<SwfMatrix> matrix;
      if (p->slideMovieMode) matrix = *CreateMatrix(box, rotation);
      EmitTag(elements, movie, Place(shape.GetDepth(), id, matrix));
    }
    // Reached with a movie only when there was no list; otherwise the caller ends the frame and
    // saves.
    if (movie) {
      const TwipsRect bounds = shape.GetSwfBounds();
      shape.ExtendBoundsForLineAndShadow(p, &bounds);
      movie->AddTag(std::make_unique<SwfShowFrame>());
      SaveElementMovie(*movie, GenerateFileName(shape, p, s, 0), box.xmax, box.ymax, log);
    }
  });
}
