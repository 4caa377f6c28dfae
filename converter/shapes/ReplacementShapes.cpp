// Replacement shapes: a shape pre-conversion saved as a placeable metafile
// (its tag "_QVSHREPL_" names the file) is drawn from that metafile in its
// place, and a movie of its own tells the player where the drawing sits.
//
// The tag's value is a name relative to the presentation's folder, as
// pre-conversion writes it. Absolute paths, drives, ".." and names that
// would leave that folder are refused, and so is a file that is not a
// placeable metafile of bounded size: the shape is then drawn as usual.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/metafile/MetafileVector.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ParagraphMovieNames.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "platform/base/ByteOrder.h"
#include "platform/fs/Fs.h"

using platform::base::Le16;
using platform::base::Le32;

namespace {

// Looks up, checks and draws the metafile that may stand in for a shape. FindReplacementPicture
// turns the tag into a checked path and stores it in the shape, where later calls find it.
// ExportReplacementShape reads the file again and hands its bytes to ConvertReplacementShape. With
// an element list the drawing joins the caller's movie; without one it gets a movie file of its
// own, with its position written as script variables. A false result from the export means nothing
// was added, so the caller can still draw the shape itself.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// ReadPlaceable refuses anything shorter, so the reads at offsets 6 to 13 in
// ConvertReplacementShape stay inside the bytes.
constexpr size_t kPlaceableHeader = 22;

// The file named by a tag value inside the presentation's folder, or empty
// when the name may not be used.
std::string ResolveInFolder(const std::string& folder, std::string name) {
  // This has to come before the split into parts: where only '/' separates, "..\a.wmf" would be
  // one harmless-looking part and pass the ".." test.
  for (char& c : name)
    if (c == '\\') c = '/';
  // An absolute right-hand side would replace the folder when the two paths are joined, so it is
  // refused here.
  if (name.empty() || name.front() == '/' || (name.size() > 1 && name[1] == ':')) return {};
  std::filesystem::path relative;
  // The name is rebuilt part by part: "./pics//a.wmf" becomes "pics/a.wmf". A ".." is refused
  // wherever it stands, even in "a/../b.wmf", which would stay inside.
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return {};
    if (part != "." && !part.empty()) relative /= part;
  }
  // A name such as "." leaves no part and would otherwise name the folder itself.
  if (relative.empty()) return {};
  return (std::filesystem::path(folder) / relative).string();
}

// The file's bytes when it is a placeable metafile of bounded size.
bool ReadPlaceable(const std::string& path, std::string& bytes) {
  if (path.empty() || !platform::fs::ReadFile(path, &bytes, kMaxMetafileBytes)) return false;
  return bytes.size() >= kPlaceableHeader &&
         Le32(reinterpret_cast<const uint8_t*>(bytes.data())) == kPlaceableKey;
}

// Takes pixels and places the character shifted back by them in twips: x = 10 gives a translation
// of -200.
std::unique_ptr<SwfPlaceObject2> PlaceAt(uint16_t depth, uint16_t id, double x, double y) {
  return std::make_unique<SwfPlaceObject2>(
      false, false, true, false, depth, id,
      SwfMatrix::Translation(TruncToInt32Guarded(-x * 20), TruncToInt32Guarded(-y * 20)), std::nullopt, 0,
      std::nullopt, 0);
}

}  // namespace

bool FindReplacementPicture(Shape& shape, Presentation* presentation, Slide* slide) {
  if (shape.IsReplacementLookedUp()) return !shape.GetReplacementPath().empty();
  std::string path;
  const Tag* tag = slide ? slide->FindTag("_QVSHREPL_", &shape) : nullptr;
  const std::string value = tag ? tag->GetValue() : std::string();
  if (!value.empty() && presentation) {
    const std::string folder = std::filesystem::path(presentation->GetFileNameA()).parent_path().string();
    std::string bytes;
    const std::string candidate = ResolveInFolder(folder, value);
    // The bytes only prove the file usable and are dropped; the export reads them anew, so it can
    // still fail later.
    if (ReadPlaceable(candidate, bytes)) {
      path = candidate;
    } else if (ConversionLog* log = presentation->GetLog(); log && log->IsLevelOn(2)) {
      log->Debug("WARNING: Replacement shape expected but not found: " + value, 2);
    }
  }
  // Stored even when empty, so that a failed lookup is recorded as well as a successful one.
  shape.SetReplacement(path);
  return !path.empty();
}

std::string GetReplacementPicture(Shape& shape, Presentation* presentation, Slide* slide) {
  FindReplacementPicture(shape, presentation, slide);
  return shape.GetReplacementPath();
}

bool ExportReplacementShape(Shape& shape, Presentation* presentation, Slide* slide, List* elements,
                            const char* fileName) {
  std::string bytes;
  // A given fileName takes the place of the stored path; an empty path fails in ReadPlaceable.
  if (!ReadPlaceable(fileName ? std::string(fileName) : shape.GetReplacementPath(), bytes)) return false;
  ConvertReplacementShape(shape, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), presentation,
                          slide, elements);
  return true;
}

void ConvertReplacementShape(Shape& shape, const uint8_t* bytes, size_t count, Presentation* p, Slide* s,
                             List* elements) {
  Guarded("Shape::ConvertReplacementShape", [&] {
    const uint16_t d = shape.GetDepth();
    // A shape without extent gets a default anchor, about 115 by 86 pixels after the factor 5/36.
    if (shape.HasEmptyBounds()) shape.SetBounds({0, 0, 826, 620});
    // The header's bounding box, in master units: its size in pixels.
    const float dw = float(int(Le16(bytes + 10)) - int(Le16(bytes + 6))) * 5.0f / 36.0f;
    const float dh = float(int(Le16(bytes + 12)) - int(Le16(bytes + 8))) * 5.0f / 36.0f;
    SwfMovie movie;
    MetafileParams params;
    // The drawing box starts at the origin; its position comes from the placement tag alone.
    // Exactly one of output and movie is set.
    params.x0 = 0, params.x1 = dw, params.y0 = 0, params.y1 = dh;
    params.output = elements;
    params.movie = elements ? nullptr : &movie;
    std::unique_ptr<SwfDefineSprite> drawing =
        ConvertWmfToSwf(std::span<const uint8_t>(bytes, count), kPlaceableHeader, params);
    // Read now, because both branches move the drawing away before they place it by this id.
    const uint16_t id = drawing->GetCharacterID();
    if (elements) {
      // A child is placed by its parent's corner, not its own. A left edge of 360 master units is
      // 50 pixels, hence a shift of -1000 twips.
      const Shape* owner = shape.GetParent() ? shape.GetParent() : &shape;
      ShapeRect corner = owner->GetBounds();
      if (owner->IsGroup()) corner = static_cast<const GroupShape*>(owner)->GetAnchor();
      elements->Add(std::make_unique<SwfObjectItem>(std::move(drawing)));
      elements->Add(std::make_unique<SwfObjectItem>(
          PlaceAt(uint16_t(d + 2), id, corner.left * 5.0 / 36.0, corner.top * 5.0 / 36.0)));
      const ShapeRect r = shape.GetDrawRect(p->slideMovieMode);
      shape.ExtendSwfBounds(TwipsRect{r.left, r.right, r.top, r.bottom});
    } else {
      movie.AddTag(std::move(drawing));
      movie.AddTag(PlaceAt(uint16_t(d + 2), id, shape.GetBounds().left * 5.0 / 36.0,
                           shape.GetBounds().top * 5.0 / 36.0));
      const ShapeRect r = shape.GetDrawRect(p->slideMovieMode);
      int32_t x = TruncToInt32Guarded(r.left * 0.05), y = TruncToInt32Guarded(r.top * 0.05);
      // The differences are taken in double, so that far-apart edges cannot overflow 32 bits.
      int32_t w = TruncToInt32Guarded((double(r.right) - r.left) * 0.05),
              h = TruncToInt32Guarded((double(r.bottom) - r.top) * 0.05);
      uint32_t rotation = 0;
      shape.GetProperty(Shape::kRotationProperty, rotation);
      // The rotation is a 16.16 fixed-point number of degrees. The floor comes before the sign is
      // dropped: -44.5 counts as 45, while 44.5 counts as 44.
      const int32_t degrees = int32_t(std::abs(std::floor(int32_t(rotation) / 65536.0))) % 360;
      // The shape keeps rotation 0 from here on, so the angle has to be read first.
      shape.SetProperty(Shape::kRotationProperty, 0);
      if (!shape.IsInGroup() && ((degrees >= 45 && degrees <= 134) || (degrees >= 225 && degrees <= 314))) {
        std::swap(x, y);
        std::swap(w, h);
      }
      // Centres the drawing on the rectangle: x = 100, w = 200 and dw = 100 give 150.
      const int32_t offX = TruncToInt32Guarded(x + w * 0.5 - dw * 0.5),
                    offY = TruncToInt32Guarded(y + h * 0.5 - dh * 0.5);
      const int32_t offW = TruncToInt32Guarded(dw), offH = TruncToInt32Guarded(dh);
      auto action = std::make_unique<SwfDoAction>();
      for (const auto& [name, value] : {std::pair<const char*, int32_t>{"_QVoffsetX", offX},
                                        {"_QVoffsetY", offY},
                                        {"_QVoffsetW", offW},
                                        {"_QVoffsetH", offH}}) {
        // SetVariable takes the value from the top of the stack and the name below it, so the name
        // is pushed first.
        action->AddAction(std::make_unique<SwfActionPush>(std::string(name)));
        action->AddAction(std::make_unique<SwfActionPush>(value));
        action->AddAction(std::make_unique<SwfActionSetVariable>());
      }
      movie.AddTag(std::move(action));
      ConversionLog* log = p->GetLog();
      if (log && log->IsLevelOn(2)) {
        char line[160];
        std::snprintf(line, sizeof line, "Adding ReplacementShape %u _QVBounds := [%d, %d, %d, %d]",
                      shape.GetShapeId(), offX, offY, offW, offH);
        log->Debug(line, 2);
      }
      movie.AddTag(std::make_unique<SwfShowFrame>());
      std::string name;
      if (shape.BuildsByParagraph() && shape.GetParagraphCount() == 0) {
        name = (std::filesystem::path(p->GetExportFolderA()) /
                ParagraphBackgroundMovieName(s ? s->GetId() : 0, shape.GetShapeId()))
                   .string();
      } else {
        name = GenerateFileName(shape, p, s, shape.GetTextBox() || shape.IsWordArtType() ? 1 : 0);
      }
      SaveElementMovie(movie, name, TruncToInt32Guarded(dw * 20.0), TruncToInt32Guarded(dh * 20.0), log);
    }
    // Both branches leave the shape at the depth the drawing took.
    shape.SetDepth(uint16_t(d + 2));
  });
}
