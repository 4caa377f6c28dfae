// The two movies of a main or title master that the player shows behind the
// slides following it: the background (the master's background shapes) and
// the objects (its other shapes, in one sprite). Header/footer fields are
// not drawn here: each slide gets its own copies of them.
#include <cmath>
#include <memory>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/export/MasterPublishing.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"

namespace {

constexpr const char* kBackgroundLocation = "MasterSlide::ExportNewMasterBackground2SWF";
constexpr const char* kObjectsLocation = "MasterSlide::ExportMasterObjects2SWF";
// The master movie size in twips (826 x 620 pixels) at page factors 1.
constexpr double kMasterMovieWidth = 16520, kMasterMovieHeight = 12400;

// A page factor that is no positive number leaves the size as it is.
int32_t Divided(double size, double factor) {
  if (!std::isfinite(factor) || !(factor > 0)) factor = 1.0;
  const double v = std::trunc(size / factor);
  return v >= 2147483647.0 ? 2147483647 : int32_t(v);
}

// Moves the records of the collecting list, in order, to the receiver.
template <class Receiver>
void MoveRecords(List& list, Receiver& receiver) {
  for (SwfObjectItem* item : list.Items<SwfObjectItem>())
    if (auto tag = item->ReleaseTag()) receiver.AddTag(std::move(tag));
}

void SaveMasterMovie(SwfMovie& movie, const Presentation& p, const std::string& fileName) {
  SaveElementMovie(movie, fileName, Divided(kMasterMovieWidth, p.xScale),
                   Divided(kMasterMovieHeight, p.yScale), p.GetLog());
}

}  // namespace

void ExportNewMasterBackground2SWF(MasterSlide& master, Presentation* p, const std::string& fileName) {
  Guarded(kBackgroundLocation, [&] {
    SwfMovie movie;
    List list;
    for (Shape* shape : master.GetShapes().Items<Shape>()) {
      if (!(shape->GetFlags() & Shape::kBackgroundFlag) || shape->IsHidden()) continue;
      shape->SetDepth(1);
      Export2SWF(*shape, p, &master, &list);
    }
    MoveRecords(list, movie);
    movie.AddTag(std::make_unique<SwfShowFrame>());
    SaveMasterMovie(movie, *p, fileName);
  });
}

// Each shape is drawn under a guard of its own: a shape that fails is
// logged and the others are still drawn; an error that is not the
// converter's own ends the export.
void ExportMasterObjects2SWF(MasterSlide& master, Presentation* p, const std::string& fileName) {
  try {
    SwfMovie movie;
    List list;
    auto sprite = std::make_unique<SwfDefineSprite>();
    int32_t depth = 0;
    bool first = true;
    for (Shape* shape : master.GetShapes().Items<Shape>()) {
      // The first shape keeps the counter it was made with.
      if (!first) shape->SetDepth(uint16_t(depth + 2));
      first = false;
      if ((shape->GetFlags() & Shape::kBackgroundFlag) || shape->IsHidden() || shape->HasFieldFlag())
        continue;
      try {
        shape->SetNestingDepth(shape->GetNestingDepth() + 2);
        Export2SWF(*shape, p, &master, &list);
        depth = shape->GetDepth();
      } catch (WException& e) {
        e.AddToStack(kObjectsLocation);
        LogLoopException(p->GetLog(), e);
      }
    }
    MoveRecords(list, *sprite);
    sprite->AddTag(std::make_unique<SwfShowFrame>());
    const uint16_t id = sprite->GetCharacterID();
    movie.AddTag(std::move(sprite));
    movie.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, 1, id, std::nullopt,
                                                   std::nullopt, 0, std::nullopt, 0));
    movie.AddTag(std::make_unique<SwfShowFrame>());
    SaveMasterMovie(movie, *p, fileName);
  } catch (WException&) {
    throw;
  } catch (...) {
    throw WException(kSystemErrorMessage, "", kObjectsLocation, 0);
  }
}
