// The picture export of the shape export: picture frames that show a
// picture of the presentation's picture store, as bitmaps or (metafiles)
// as vector drawings, and the bitmaps behind texture and picture fills.
//
// A picture frame's bitmap or drawing takes the picture's place in the
// store as its character id, so a movie defines each picture once: the
// shapes of one group share the definition through the group's
// defined-pictures list. Brightness and contrast of colour pictures travel
// as the placement's colour transform; grey and black-and-white pictures
// are converted in their pixels.
//
// Picture movies (no list) are tracked per file: the colour movie is
// shared by every colour-mode shape of the picture and so carries none of
// a shape's brightness, contrast or frame line (the lesson entries give
// them to the shape's instance and frame), while each grey or
// black-and-white shape gets a copy of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "converter/base/ConversionLog.h"
#include "converter/base/FindFileInFolders.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/media/AnimatedGIF2SWF.h"
#include "converter/media/BLIPData.h"
#include "converter/media/PictureColorTransform.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"
#include "platform/imaging/Image.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// OfficeArt picture properties.
constexpr uint16_t kCropTop = 256, kCropBottom = 257, kCropLeft = 258, kCropRight = 259;  // 16.16
constexpr uint16_t kTransparentColor = 263;
constexpr uint16_t kContrast = 264;  // 16.16
constexpr uint16_t kBrightness = 265;
constexpr uint16_t kPictureBooleans = 319;
constexpr uint16_t kFillBlip = 390;
constexpr uint16_t kLineColor = 448;
constexpr uint32_t kGreyBit = 0x4, kBiLevelBit = 0x2;
constexpr uint32_t kLineBit = 0x8;

constexpr uint32_t kPictureFrame = 75;
constexpr double kPixelsPerUnit = 5.0 / 36;  // master units to pixels
constexpr double kEmuPerPoint = 12700;
constexpr uint16_t kNoBitmap = 0xFFFF;
constexpr int32_t kPlaceholderScale = 0xA0000;  // 10.0
constexpr double kTwentyScale = 0x140000;       // 20.0: a pixel is 20 twips
// No picture is made smaller than this, in either direction.
constexpr int kMinPixels = 3;
// The largest size a shape asks of a picture (the widest SWF stage).
constexpr double kMaxOptimumPixels = 1638.4;
constexpr int kLosslessKind = 1, kJpegKind = 2, kChosenKind = 0;  // CreateSwfBitmap kinds

bool IsMetafileType(uint16_t t) { return t == kBlipWmf || t == kBlipWmf2 || t == kBlipEmf || t == kBlipEmf2; }
bool IsWmfType(uint16_t t) { return t == kBlipWmf || t == kBlipWmf2; }
bool IsJpegType(uint16_t t) { return t == kBlipJpeg || t == kBlipJpeg2; }
bool IsBitmapType(uint16_t t) {
  return IsJpegType(t) || t == kBlipPng || t == kBlipPng2 || t == kBlipDib || t == kBlipDib2;
}
bool IsPictType(uint16_t t) { return t == 0x542 || t == 0x543; }

// With the run's VectorToRaster setting, metafile pictures become bitmaps
// drawn larger than shown by this factor: 1 + (q - 10) / 30 in whole steps,
// q being the run's JPEG quality held to 10 .. 100 (so 1 to 4).
int RasterFactor(const Presentation& p) {
  if (!p.GetVectorToRaster()) return 1;
  return 1 + (std::clamp(p.GetJPGQuality(), 10, 100) - 10) / 30;
}

// Metafile pictures are drawn as bitmaps when the run asks for raster
// pictures, and when linked: only the file holds the records, and the
// drawing of a file is a bitmap.
bool MetafileAsBitmap(const Presentation& p, const Picture& picture) {
  return p.GetVectorToRaster() || picture.IsLinked();
}

// A size scaled by the factor, at least the smallest picture size.
int32_t ScaledSize(int32_t size, int factor) {
  return int32_t(std::clamp<int64_t>(int64_t(size) * factor, kMinPixels, INT32_MAX));
}

// The bitmap kind of a picture: lossless for a JPEG picture when the run
// asks for lossless JPEGs, else JPEG for a resized indexed picture, else
// the picture's own kind.
int BitmapKind(const Presentation& p, uint16_t blipType, bool indexed) {
  if (IsJpegType(blipType) && p.GetLosslessJpeg()) return kLosslessKind;
  return indexed ? kJpegKind : kChosenKind;
}

// What the shape's picture properties ask for.
struct Look {
  double cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  int32_t brightness = 0, contrast = 0x10000;
  bool grey = false, biLevel = false;
  bool lineOn = false;
  int32_t linePoints = 0;
  SwfColor lineColor;
  std::optional<SwfColor> transparent;
  bool ColourMode() const { return !grey && !biLevel; }
  // The share of the full picture that stays visible across and down.
  double Across() const { return 1 - cropLeft - cropRight; }
  double Down() const { return 1 - cropTop - cropBottom; }
};

// The master placeholder that stands for the shape's text type.
const Shape* Placeholder(const Shape& shape, const Presentation* p, const Slide* slide) {
  const TextBox* text = shape.GetTextBox();
  if (!text || !p || !slide) return nullptr;
  const int32_t id = int32_t(slide->GetMasterId());
  MasterSlide* master = p->FindMasterSlide(id);
  if (!master) master = p->FindTitleMasterSlide(id);
  if (!master) return nullptr;
  const Shape* found = master->FindShapeByTextType(text->GetTextType());
  return found == &shape ? nullptr : found;
}

Look ReadLook(const Shape& shape, const Shape* placeholder, const Presentation* p, const Slide* slide) {
  auto value = [&](uint16_t id, uint32_t fallback) {
    uint32_t v = fallback;
    shape.GetProperty(id, v);
    return v;
  };
  Look l;
  l.cropTop = FixedToDouble(int32_t(value(kCropTop, 0)));
  l.cropBottom = FixedToDouble(int32_t(value(kCropBottom, 0)));
  l.cropLeft = FixedToDouble(int32_t(value(kCropLeft, 0)));
  l.cropRight = FixedToDouble(int32_t(value(kCropRight, 0)));
  l.contrast = int32_t(value(kContrast, 0x10000));
  l.brightness = int32_t(value(kBrightness, 0));
  const uint32_t booleans = value(kPictureBooleans, 0);
  l.grey = booleans & kGreyBit;
  l.biLevel = booleans & kBiLevelBit;
  uint32_t v = 0;
  if (shape.GetProperty(kTransparentColor, v)) l.transparent = ResolveColor(shape, v, p, slide);
  l.lineColor = ResolveColor(shape, value(kLineColor, 0), p, slide);
  l.linePoints = int32_t(value(Shape::kLineWidthProperty, 0) / uint32_t(kEmuPerPoint));
  l.lineOn = (shape.GetProperty(Shape::kLineBooleansProperty, v) ||
              (placeholder && placeholder->GetProperty(Shape::kLineBooleansProperty, v))) &&
             (v & kLineBit);
  return l;
}

// The picture's place in the store: property 260, else the shape's own
// picture index.
int64_t PicturePlace(const Shape& shape) {
  uint32_t v = 0;
  return shape.GetProperty(Shape::kPictureProperty, v) ? int64_t(v) : int64_t(shape.GetPictureIndex());
}

// Raises the picture's optimum size to the full (uncropped) size at which
// the shape shows it, held to 3 .. 1638.4 pixels. Crops that leave nothing
// across or down give no size: false.
bool RaiseOptimumSize(Picture::ExportState& state, const ShapeRect& a, const Look& l) {
  if (!(l.Across() > 0) || !(l.Down() > 0)) return false;
  auto bound = [](double v) {
    return !(v > kMinPixels) ? kMinPixels : !(v < kMaxOptimumPixels) ? kMaxOptimumPixels : v;
  };
  const double w = bound((double(a.right) - a.left) * kPixelsPerUnit / l.Across());
  const double h = bound((double(a.bottom) - a.top) * kPixelsPerUnit / l.Down());
  state.optimumWidth = std::max(state.optimumWidth, int32_t(std::trunc(w + 0.5)));
  state.optimumHeight = std::max(state.optimumHeight, int32_t(std::trunc(h + 0.5)));
  return true;
}

// The picture's bytes as a BLIPData; null for a picture without data.
// Whether the folder holds the file as the folder's own: the file's real
// path (links followed) lies inside the folder's real path.
bool InsideFolder(const std::string& file, const std::string& folder) {
  std::error_code e1, e2;
  const std::filesystem::path f = std::filesystem::canonical(file, e1);
  const std::filesystem::path d = std::filesystem::canonical(folder, e2);
  if (e1 || e2) return false;
  const std::string fs = f.string(), ds = d.string() + "/";
  return fs.compare(0, ds.size(), ds) == 0;
}

// The file of a linked picture: looked for by its bare name in the folders
// the run searches for linked files, a regular file that a link does not
// take out of its folder. Empty when there is none; the log says so once.
std::u16string FindLinkedPicture(const Presentation& p, const Picture& picture) {
  const std::u16string linked = picture.GetLinkedFileName();
  const std::u16string name = converter::LinkedFileName(linked);
  for (const std::u16string& folder : converter::LinkedFileFolders(p.GetFileName())) {
    std::u16string found;
    if (!name.empty() && FindFileInFolders(name, {folder}, found) &&
        InsideFolder(WideToUtf8(found), WideToUtf8(folder)))
      return found;
  }
  Picture::ExportState& state = picture.GetExportState();
  if (ConversionLog* log = p.GetLog(); log && !state.linkMissingLogged) {
    state.linkMissingLogged = true;
    const std::string text = "Linked picture file not found: " + WideToUtf8(name.empty() ? linked : name) +
                             "; the picture is left out";
    log->Debug("Warning: " + HtmlEscape(text), 0);
    log->AddWarning("Picture", text);
  }
  return {};
}

// Whether a linked picture can be shown: its file is found.
bool LinkedPictureUsable(const Presentation& p, const Picture& picture) {
  return !FindLinkedPicture(p, picture).empty();
}

// The picture's image: its bytes in the store, or the file it links to. A
// metafile holds its metafile, to be drawn at the size it is resized to.
std::unique_ptr<BLIPData> LoadPicture(const Presentation& p, const Picture& picture) {
  const std::vector<uint8_t>& data = picture.GetData();
  if (!data.empty()) {
    if (!IsMetafileType(picture.GetBlipType()))
      return BLIPData::FromRecordBody(data, picture.GetBlipType());
    const size_t ids = (picture.GetBlipType() & 1) ? 32 : 16;
    if (data.size() <= ids) return nullptr;
    return BLIPData::FromMetafileBlip(std::span(data).subspan(ids), picture.GetBlipType());
  }
  if (!picture.IsLinked()) return nullptr;
  const std::u16string file = FindLinkedPicture(p, picture);
  if (file.empty()) return nullptr;
  return std::make_unique<BLIPData>(file, picture.GetBlipType());
}

// Draws a metafile picture at w x h pixels (at least 3 each way); false
// when it cannot be drawn.
bool DrawMetafile(BLIPData& blip, int32_t w, int32_t h) {
  try {
    blip.ResizeImage(std::max(kMinPixels, w), std::max(kMinPixels, h), true);
  } catch (const WException&) {
    return false;
  }
  return blip.GetImage() != nullptr;
}

// Resizes to at most (w, h) and never below 3 pixels; true when the
// picture's pixels were indexed.
bool FitImage(BLIPData& blip, int32_t w, int32_t h, bool metafile) {
  const bool indexed = blip.GetImage() && platform::imaging::IsIndexed(blip.GetImage()->Format());
  blip.ResizeImage(std::max(kMinPixels, std::min(blip.GetWidth(), w)),
                   std::max(kMinPixels, std::min(blip.GetHeight(), h)), metafile);
  return indexed;
}

std::unique_ptr<SwfShapeRecord> Move(int32_t x, int32_t y, uint32_t fill, uint32_t line) {
  return std::make_unique<SwfStyleChangeRecord>(true, true, false, true, x, y, 0, fill, line);
}

// The four sides of a rectangle from the pen's corner; sides of length 0
// are left out.
void AddSides(SwfDefineShape& character, std::initializer_list<std::pair<int64_t, int64_t>> sides) {
  for (const auto& [dx, dy] : sides)
    if (dx != 0 || dy != 0)
      character.AddShapeRecord(std::make_unique<SwfStraightEdge>(TruncToInt32Guarded(double(dx)),
                                                                 TruncToInt32Guarded(double(dy))));
}

// The character that shows a bitmap in a frame (twips): the full picture
// is scaled to the size the uncropped picture would have and shifted by the
// cropped-away part; a negative crop shows the whole picture inside a
// larger frame. Crops that leave nothing across or down show no picture.
// With the line on, the frame's outline is drawn too.
std::unique_ptr<SwfDefineShape3> PictureFrameShape(uint16_t bitmapId, const ShapeRect& f, const Look& l,
                                                   int32_t bitmapWidth, int32_t bitmapHeight) {
  const int64_t x0 = f.left, x1 = f.right, y0 = f.top, y1 = f.bottom;
  const bool shown = bitmapId != 0 && l.Across() > 0 && l.Down() > 0 && bitmapWidth > 0 && bitmapHeight > 0;
  int64_t xmin = x0, xmax = x1, ymin = y0, ymax = y1, fw = x1 - x0, fh = y1 - y0, px = x0, py = y0;
  if (shown) {
    fw = TruncToInt32Guarded(double(x1 - x0) / l.Across());
    fh = TruncToInt32Guarded(double(y1 - y0) / l.Down());
    px = TruncToInt32Guarded(double(x0) - l.cropLeft * double(fw));
    py = TruncToInt32Guarded(double(y0) - l.cropTop * double(fh));
    xmin = l.cropLeft > 0 ? x0 : px, xmax = l.cropRight > 0 ? x1 : px + fw;
    ymin = l.cropTop > 0 ? y0 : py, ymax = l.cropBottom > 0 ? y1 : py + fh;
  }
  auto clamp = [](int64_t v) { return TruncToInt32Guarded(double(v)); };
  auto character =
      std::make_unique<SwfDefineShape3>(SwfRect(clamp(xmin), clamp(ymin), clamp(xmax), clamp(ymax)));
  character->AddFillStyle(std::make_unique<SwfBitmapFill>(
      false, kNoBitmap, SwfMatrix(true, kPlaceholderScale, kPlaceholderScale, false, 0, 0, 0, 0)));
  uint32_t fill = 0;
  if (shown) {
    const int32_t sx = TruncToInt32Guarded(std::floor(double(fw) / (bitmapWidth * 20.0) * kTwentyScale));
    const int32_t sy = TruncToInt32Guarded(std::floor(double(fh) / (bitmapHeight * 20.0) * kTwentyScale));
    fill = character->AddFillStyle(std::make_unique<SwfBitmapFill>(
        false, bitmapId, SwfMatrix(true, sx, sy, false, 0, 0, clamp(px), clamp(py))));
  }
  const double lineTwips = std::clamp(double(l.linePoints) * 20, 0.0, 65535.0);
  character->AddLineStyle(uint16_t(lineTwips), l.lineColor);
  character->FinishStyles();
  character->AddShapeRecord(Move(clamp(xmax), clamp(ymax), fill, 0));
  AddSides(*character, {{xmin - xmax, 0}, {0, ymin - ymax}, {xmax - xmin, 0}, {0, ymax - ymin}});
  if (l.lineOn) {
    character->AddShapeRecord(Move(clamp(x1), clamp(y0), 0, 1));
    AddSides(*character, {{0, y1 - y0}, {x0 - x1, 0}, {0, y0 - y1}, {x1 - x0, 0}});
  }
  character->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  return character;
}

// The flips of the shape mirrored about the frame's centre, then (in a
// slide movie) its rotation about that centre; none for a shape neither
// flipped nor turned.
std::optional<SwfMatrix> FrameMatrix(const Shape& shape, const ShapeRect& frame, bool turn) {
  uint32_t value = 0;
  shape.GetProperty(Shape::kRotationProperty, value);
  int32_t rotation = turn ? int32_t(value) : 0;
  const bool flipX = shape.GetFlags() & Shape::kFlipHorizontalFlag;
  const bool flipY = shape.GetFlags() & Shape::kFlipVerticalFlag;
  if (flipX) rotation = -rotation;
  if (flipY) rotation = -rotation;
  if (!flipX && !flipY && rotation == 0) return std::nullopt;
  const int32_t mx = TruncToInt32Guarded(double(frame.left) + frame.right);
  const int32_t my = TruncToInt32Guarded(double(frame.top) + frame.bottom);
  const SwfMatrix flip(true, flipX ? -SwfMatrix::kOne : SwfMatrix::kOne,
                       flipY ? -SwfMatrix::kOne : SwfMatrix::kOne, false, 0, 0, flipX ? mx : 0,
                       flipY ? my : 0);
  const SwfRect box(frame.left, frame.top, frame.right, frame.bottom);
  return ConcatMatrix(flip, *CreateMatrix(box, rotation));
}

std::optional<SwfCxform> ColourTransform(const Look& l) {
  if (!l.ColourMode()) return std::nullopt;
  std::unique_ptr<SwfCxform> c = PictureColorTransform(l.brightness, l.contrast);
  if (!c) return std::nullopt;
  return *c;
}

std::unique_ptr<SwfPlaceObject2> Place(uint16_t depth, uint16_t id, std::optional<SwfMatrix> matrix,
                                       std::optional<SwfCxform> cxform = std::nullopt,
                                       uint16_t clipDepth = 0) {
  return std::make_unique<SwfPlaceObject2>(clipDepth != 0, false, true, false, depth, id, std::move(matrix),
                                           std::move(cxform), 0, std::nullopt, clipDepth);
}

std::string PictureFileName(const Presentation& p, uint16_t number, const Look& l, uint32_t shapeId) {
  char name[64];
  if (l.ColourMode())
    std::snprintf(name, sizeof name, "picture_%05u.swf", unsigned(number));
  else
    std::snprintf(name, sizeof name, "picture_%05u_%010u.swf", unsigned(number), unsigned(shapeId));
  return NativePath(CombinePath(p.GetExportFolder(), Utf8ToWide(name)));
}

// The file name without its folder.
std::string BareName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Crops that leave nothing across or down, or a picture without a size:
// nothing to scale the picture to.
void LogEmptyPicture(const Presentation& p, uint32_t shapeId, int64_t place) {
  ConversionLog* log = p.GetLog();
  if (!log) return;
  char text[160];
  std::snprintf(text, sizeof text, "Picture %lld of shape %u has no size to be shown at; it is skipped",
                static_cast<long long>(place), unsigned(shapeId));
  log->AddWarning("Picture", text);
}

void LogBrokenPicture(const Presentation& p, uint32_t shapeId, int64_t place, const char* why) {
  ConversionLog* log = p.GetLog();
  if (!log) return;
  char text[200];
  std::snprintf(text, sizeof text, "Picture %lld of shape %u %s; the shape is drawn as its frame.",
                static_cast<long long>(place), unsigned(shapeId), why);
  log->Error(text, ConversionLog::kSeverityMinor);
}

// Where a shape sits, for the author reading the log: the slide's number,
// or the master or notes page by its id.
std::string SlideForLog(const Slide* slide) {
  if (!slide) return "no slide";
  if (const auto* normal = dynamic_cast<const NormalSlide*>(slide))
    return "slide " + std::to_string(normal->GetSlideNumber());
  return std::string(slide->IsMaster() ? "master " : "notes page ") + std::to_string(slide->GetId());
}

// A PICT picture (a Macintosh drawing) has nothing this converter can draw:
// the shape is left out, and the log says where, once for each shape.
void LogPictPicture(const Presentation& p, const Slide* slide, uint32_t shapeId, int64_t place) {
  ConversionLog* log = p.GetLog();
  if (!log) return;
  static const ConversionLog* loggedFor = nullptr;
  static std::set<std::pair<const Slide*, uint32_t>> logged;
  if (loggedFor != log) logged.clear(), loggedFor = log;
  if (!logged.insert({slide, shapeId}).second) return;
  char text[200];
  std::snprintf(text, sizeof text, "Picture %lld of shape %u on %s is a PICT picture, which cannot be shown; it is left out",
                static_cast<long long>(place), unsigned(shapeId), SlideForLog(slide).c_str());
  log->Debug(std::string("Warning: ") + text, 0);
  log->AddWarning("Picture", text);
}

// One picture frame being exported: the shape, its picture and what the
// export has made so far.
struct PictureJob {
  Presentation& p;
  Slide* slide;
  List* elements;  // null: a picture movie of its own
  const Picture& picture;
  uint16_t number;  // the picture's character id
  Look look;
  SwfMovie movie;
  std::string fileName;  // the picture movie to write (no list)
  void Emit(std::unique_ptr<SwfTag> tag) { EmitTag(elements, &movie, std::move(tag)); }
};

}  // namespace

// The bitmap path: the picture's bitmap, made once per movie.
static bool MakePictureBitmap(PictureJob& job, List* defined, bool& animated) {
  Picture::ExportState& state = job.picture.GetExportState();
  if (job.elements && defined && defined->FindObject(job.number)) return true;
  std::unique_ptr<BLIPData> blip = LoadPicture(job.p, job.picture);
  if (!blip || !blip->IsLoaded()) return false;
  const Look& l = job.look;
  if (l.transparent) blip->SetTransparentColor(l.transparent->red, l.transparent->green, l.transparent->blue);
  // Grey and black-and-white copies show the still image, converted.
  if (blip->HasEmbeddedGif() && !job.elements && l.ColourMode()) {
    if (AnimatedGIF2SWF(blip->GetEmbeddedGif(), job.fileName.c_str(), job.p.GetLog())) {
      state.exportedWidth = blip->GetWidth(), state.exportedHeight = blip->GetHeight();
      animated = true;
      return true;
    }
  }
  blip->SetHasEmbeddedGif(false);  // a movie's picture is the still image
  bool indexed = false;
  if (state.optimumWidth < blip->GetWidth() || state.optimumHeight < blip->GetHeight() ||
      blip->GetWidth() < kMinPixels || blip->GetHeight() < kMinPixels)
    indexed = FitImage(*blip, state.optimumWidth, state.optimumHeight, false);
  if (!l.ColourMode()) blip->ConvertToGrayscale(l.biLevel, l.brightness, l.contrast);
  const int kind = BitmapKind(job.p, job.picture.GetBlipType(), indexed);
  std::unique_ptr<SwfDefineTag> bitmap = blip->CreateSwfBitmap(job.number, kind, job.p.GetJPGQuality());
  if (!bitmap) return false;
  state.characterId = job.number;
  state.exportedWidth = blip->GetWidth(), state.exportedHeight = blip->GetHeight();
  job.Emit(std::move(bitmap));
  if (job.elements && defined) {
    auto mark = std::make_unique<Object>();
    mark->SetId(job.number);
    defined->Add(std::move(mark));
  }
  return true;
}

// The raster path for metafiles: the metafile drawn as a bitmap once per
// movie, at the picture's optimum size times the run's raster factor (a
// size a picture movie settled has the factor in it already).
static bool MakeMetafileBitmap(PictureJob& job, List* defined) {
  Picture::ExportState& state = job.picture.GetExportState();
  if (job.elements && defined && defined->FindObject(job.number)) return true;
  std::unique_ptr<BLIPData> blip = LoadPicture(job.p, job.picture);
  if (!blip || !blip->IsLoaded()) return false;
  const Look& l = job.look;
  if (l.transparent) blip->SetTransparentColor(l.transparent->red, l.transparent->green, l.transparent->blue);
  const int f = state.exported ? 1 : RasterFactor(job.p);
  if (!DrawMetafile(*blip, ScaledSize(state.optimumWidth, f), ScaledSize(state.optimumHeight, f))) return false;
  if (!l.ColourMode()) blip->ConvertToGrayscale(l.biLevel, l.brightness, l.contrast);
  std::unique_ptr<SwfDefineTag> bitmap = blip->CreateSwfBitmap(job.number, kLosslessKind, job.p.GetJPGQuality());
  if (!bitmap) return false;
  state.characterId = job.number;
  state.exportedWidth = blip->GetWidth(), state.exportedHeight = blip->GetHeight();
  job.Emit(std::move(bitmap));
  if (job.elements && defined) {
    auto mark = std::make_unique<Object>();
    mark->SetId(job.number);
    defined->Add(std::move(mark));
  }
  return true;
}

// The vector path: the metafile drawn once per movie at the picture's
// optimum size, placed scaled to the frame and cut to it by a mask.
static bool MakeMetafileDrawing(PictureJob& job, List* defined) {
  Picture::ExportState& state = job.picture.GetExportState();
  state.exportedWidth = state.optimumWidth, state.exportedHeight = state.optimumHeight;
  if (job.elements && defined && defined->FindObject(job.number)) return true;
  const std::vector<uint8_t>& data = job.picture.GetData();
  const size_t ids = (job.picture.GetBlipType() & 1) ? 32 : 16;
  if (data.size() <= ids) return false;
  const uint8_t* bytes = data.data() + ids;
  const size_t count = data.size() - ids;
  Look l = job.look;
  const bool line = job.elements && l.lineOn;
  if (!job.elements && l.ColourMode()) l.brightness = 0, l.contrast = 0x10000;  // the shared movie
  const auto w = float(state.optimumWidth), h = float(state.optimumHeight);
  std::unique_ptr<SwfDefineSprite> drawing;
  try {
    List* out = job.elements;
    SwfMovie* movie = &job.movie;
    drawing = IsWmfType(job.picture.GetBlipType())
                  ? BLIPData::WMF2vSWF(bytes, 0, w, 0, h, 0, 0, 0, 0, line, float(l.linePoints), l.lineColor,
                                       out, movie, l.brightness, l.contrast, l.grey, l.biLevel, true,
                                       job.number, 0xFFFF, true, count, 0)
                  : BLIPData::EMF2vSWF(bytes, count, 0, w, 0, h, 0, 0, 0, 0, line, float(l.linePoints),
                                       l.lineColor, out, movie, l.brightness, l.contrast, l.grey, l.biLevel,
                                       true, job.number, 0xFFFF);
  } catch (const WException&) {
    return false;  // a damaged metafile: the caller logs it
  }
  if (!drawing) return false;
  state.characterId = job.number;
  job.Emit(std::move(drawing));
  if (job.elements && defined) {
    auto mark = std::make_unique<Object>();
    mark->SetId(job.number);
    defined->Add(std::move(mark));
  }
  return true;
}

// Places the picture's bitmap in its frame: in a movie being built, in
// the shape's frame with its crop, flips and turn and its shadows; in a
// picture movie, at the bitmap's own size.
static void PlacePictureBitmap(Shape& shape, PictureJob& job) {
  const Picture::ExportState& state = job.picture.GetExportState();
  Look look = job.look;
  ShapeRect frame = shape.GetDrawRect(job.p.slideMovieMode);
  std::optional<SwfMatrix> matrix;
  if (job.elements) {
    matrix = FrameMatrix(shape, frame, job.p.slideMovieMode);
  } else {
    look.cropTop = look.cropBottom = look.cropLeft = look.cropRight = 0;
    look.lineOn = false;
    frame = {0, 0, TruncToInt32Guarded(state.exportedWidth * 20.0),
             TruncToInt32Guarded(state.exportedHeight * 20.0)};
    matrix = SwfMatrix();
  }
  auto character = PictureFrameShape(job.number, frame, look, state.exportedWidth, state.exportedHeight);
  const uint16_t id = character->GetCharacterID();
  const SwfRect bounds = character->Bounds();
  job.Emit(std::move(character));
  if (job.elements)
    for (auto& shadow : CreateShadowPlacements(shape, id, &job.p, job.slide, matrix.value_or(SwfMatrix())))
      job.Emit(std::move(shadow));
  const std::optional<SwfCxform> tint = job.elements ? ColourTransform(job.look) : std::nullopt;
  job.Emit(Place(shape.GetDepth(), id, matrix, tint));
  const SwfRect shown = matrix ? TransformRect(bounds, *matrix) : bounds;
  shape.ExtendSwfBounds(TwipsRect{shown.xmin, shown.xmax, shown.ymin, shown.ymax});
}

// Places a metafile drawing: scaled from the picture's optimum size to the
// full size of the uncropped picture, shifted by the cropped-away part and
// cut to the frame by a mask; in a picture movie, at its own size.
static void PlaceMetafilePicture(Shape& shape, PictureJob& job) {
  const Picture::ExportState& state = job.picture.GetExportState();
  const ShapeRect& a = shape.GetBounds();
  const double leftPx = a.left * kPixelsPerUnit, topPx = a.top * kPixelsPerUnit;
  const uint16_t d = shape.GetDepth();
  if (!job.elements) {
    job.Emit(
        Place(uint16_t(d + 2), job.number,
              SwfMatrix::Translation(TruncToInt32Guarded(leftPx * 20), TruncToInt32Guarded(topPx * 20))));
    shape.SetDepth(uint16_t(d + 2));
    return;
  }
  const Look& l = job.look;
  // Crops that leave nothing across or down show nothing.
  if (!(l.Across() > 0) || !(l.Down() > 0) || state.optimumWidth <= 0 || state.optimumHeight <= 0) return;
  const double w = double(a.right) - a.left, h = double(a.bottom) - a.top;
  SwfMatrix m(true, TruncToInt32Guarded(w / l.Across() * SlideScale * 0.05 / state.optimumWidth * 65536),
              TruncToInt32Guarded(h / l.Down() * SlideScale * 0.05 / state.optimumHeight * 65536), false, 0,
              0, TruncToInt32Guarded(leftPx * 20 - w * l.cropLeft / l.Across() * SlideScale),
              TruncToInt32Guarded(topPx * 20 - h * l.cropTop / l.Down() * SlideScale));
  const ShapeRect frame{ToTwips(a.left), ToTwips(a.top), ToTwips(a.right), ToTwips(a.bottom)};
  const std::optional<SwfMatrix> turn = FrameMatrix(shape, frame, job.p.slideMovieMode);
  if (turn) m = ConcatMatrix(m, *turn);
  uint16_t pictureDepth = uint16_t(d + 2);
  for (auto& shadow : CreateShadowPlacements(shape, job.number, &job.p, job.slide, m)) {
    job.Emit(std::move(shadow));
    ++pictureDepth;
  }
  job.Emit(Place(pictureDepth, job.number, m));

  const int32_t maskW = TruncToInt32Guarded(w * kPixelsPerUnit * 20);
  const int32_t maskH = TruncToInt32Guarded(h * kPixelsPerUnit * 20);
  auto mask = std::make_unique<SwfDefineShape>(SwfRect(0, 0, maskW, maskH));
  mask->AddSolidFill(SwfColor(255, 0, 0, 255));
  mask->FinishStyles();
  mask->AddShapeRecord(Move(TruncToInt32Guarded(leftPx * 20), TruncToInt32Guarded(topPx * 20), 1, 0));
  AddSides(*mask, {{maskW, 0}, {0, maskH}, {-int64_t(maskW), 0}, {0, -int64_t(maskH)}});
  mask->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  const uint16_t maskId = mask->GetCharacterID();
  const SwfRect bounds = turn ? TransformRect(mask->Bounds(), *turn) : mask->Bounds();
  job.Emit(std::move(mask));
  job.Emit(Place(shape.GetDepth(), maskId, turn, std::nullopt, pictureDepth));
  shape.SetDepth(uint16_t(pictureDepth + 1));
  shape.ExtendSwfBounds(TwipsRect{bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax});
}

// Writes the picture movie: shared by every colour-mode shape of the
// picture, per shape for grey and black-and-white ones, whose pixels carry
// that shape's settings.
static void SavePictureMovie(Shape& shape, PictureJob& job, bool animated) {
  Picture::ExportState& state = job.picture.GetExportState();
  state.characterId = job.number;
  if (animated) {
    state.animated = true;
    state.optimumWidth = state.exportedWidth, state.optimumHeight = state.exportedHeight;
    return;  // AnimatedGIF2SWF wrote the movie; the next export converts it again
  }
  const TwipsRect bounds = shape.GetSwfBounds();
  shape.ExtendBoundsForLineAndShadow(&job.p, &bounds);
  job.movie.AddTag(std::make_unique<SwfShowFrame>());
  SaveElementMovie(job.movie, job.fileName, TruncToInt32Guarded(state.exportedWidth * 20.0),
                   TruncToInt32Guarded(state.exportedHeight * 20.0), job.p.GetLog());
  state.optimumWidth = state.exportedWidth, state.optimumHeight = state.exportedHeight;
  state.exported = true;
  state.writtenFiles.insert(BareName(job.fileName));
}

void PictureExport2SWF(Shape& shape, Presentation* p, Slide* s, List* elements, SwfMovie*, int32_t ownName) {
  Guarded("Shape::PictureExport2SWF", [&] {
    const Shape* placeholder = Placeholder(shape, p, s);
    // The frame: the picture's rectangle with its own fill and line, drawn
    // first unless the shape turns both off.
    bool framed = false;
    auto drawFrame = [&] {
      const uint32_t type = shape.GetShapeType();
      shape.SetShapeType(1);
      try {
        AutoShapeExport2SWF(shape, p, s, elements);
      } catch (...) {
        shape.SetShapeType(type);
        throw;
      }
      shape.SetShapeType(type);
      if (elements) shape.SetDepth(uint16_t(shape.GetDepth() + 2));
      framed = true;
    };
    if (shape.HasLine(placeholder) || shape.HasFill(placeholder)) drawFrame();

    const int64_t place = PicturePlace(shape);
    const Picture* picture = p->FindPictureAt(place);
    if (!picture || (picture->GetData().empty() && !picture->IsLinked()) || place > 0xFFFF) return;
    PictureJob job{*p, s, elements, *picture, uint16_t(place), ReadLook(shape, placeholder, p, s), {}, {}};
    Picture::ExportState& state = picture->GetExportState();
    if (!elements) {
      job.fileName = ownName ? GenerateFileName(shape, p, s, 4)
                             : PictureFileName(*p, job.number, job.look, shape.GetShapeId());
      if (state.writtenFiles.count(BareName(job.fileName))) return;  // that movie exists
    }
    if (!RaiseOptimumSize(state, shape.GetBounds(), job.look) || state.optimumWidth <= 0 ||
        state.optimumHeight <= 0) {
      LogEmptyPicture(*p, shape.GetShapeId(), place);
      return;
    }

    const uint16_t type = picture->GetBlipType();
    if (ConversionLog* log = p->GetLog(); log && log->IsLevelOn(3)) {
      char text[64];
      std::snprintf(text, sizeof text, "picture [%u] format 0x%03x", unsigned(shape.GetShapeId()),
                    unsigned(type));
      log->Debug(text, 3);
    }
    if (!IsMetafileType(type) && !IsBitmapType(type) && !IsPictType(type)) return;
    if (IsPictType(type)) LogPictPicture(*p, s, shape.GetShapeId(), place);
    if (picture->IsLinked() && !LinkedPictureUsable(*p, *picture)) {
      if (!framed) drawFrame();
      return;
    }

    List* defined = shape.GetDefinedPictures();
    const bool vectors = IsMetafileType(type) && !MetafileAsBitmap(*p, *picture);
    const bool drawn = IsMetafileType(type) && !vectors;
    bool animated = false, made = true;
    if (vectors)
      made = MakeMetafileDrawing(job, defined);
    else if (drawn)
      made = MakeMetafileBitmap(job, defined);
    else if (IsBitmapType(type))
      made = MakePictureBitmap(job, defined, animated);
    if (!made) {
      LogBrokenPicture(*p, shape.GetShapeId(), place, "cannot be decoded");
      if (!framed) drawFrame();
      return;
    }
    if (vectors)
      PlaceMetafilePicture(shape, job);
    else if (drawn || (IsBitmapType(type) && !animated))
      PlacePictureBitmap(shape, job);
    if (!elements) SavePictureMovie(shape, job, animated);
  });
}

bool BackgroundPictureExport(Shape& shape, Presentation* p, Slide*, List* definitions, SwfMovie* movie,
                             uint16_t& characterId, int32_t& width, int32_t& height) {
  return Guarded("Shape::BackgroundPictureExport", [&] {
    if (!p || (!definitions && !movie)) return false;
    int64_t place = shape.GetPictureIndex();
    uint32_t blip = 0;
    if (place == Shape::kNoPicture && shape.GetProperty(kFillBlip, blip)) place = blip & 0xFFFF;
    const Picture* picture = p->FindPictureAt(place);
    if (!picture || (picture->GetData().empty() && !picture->IsLinked())) return false;
    if (picture->IsLinked() && !LinkedPictureUsable(*p, *picture)) return false;
    std::unique_ptr<BLIPData> image = LoadPicture(*p, *picture);
    if (!image || !image->IsLoaded()) {
      LogBrokenPicture(*p, shape.GetShapeId(), place, "cannot be decoded");
      return false;
    }
    const auto w = TruncToInt32Guarded(shape.GetBounds().right * kPixelsPerUnit - shape.GetBounds().left * kPixelsPerUnit);
    const auto h = TruncToInt32Guarded(shape.GetBounds().bottom * kPixelsPerUnit - shape.GetBounds().top * kPixelsPerUnit);
    bool indexed = false;
    if (image->IsDrawnMetafile()) {
      // Always as a bitmap here, at the anchor's size times the raster factor.
      const int f = RasterFactor(*p);
      if (!DrawMetafile(*image, ScaledSize(w, f), ScaledSize(h, f))) {
        LogBrokenPicture(*p, shape.GetShapeId(), place, "cannot be drawn");
        return false;
      }
    } else if (w < image->GetWidth() || h < image->GetHeight() || image->GetWidth() < kMinPixels ||
               image->GetHeight() < kMinPixels) {
      indexed = FitImage(*image, w, h, false);
    }
    std::unique_ptr<SwfDefineTag> bitmap =
        image->CreateSwfBitmap(0, BitmapKind(*p, picture->GetBlipType(), indexed), p->GetJPGQuality());
    if (!bitmap) {
      LogBrokenPicture(*p, shape.GetShapeId(), place, "cannot be made into a bitmap");
      return false;
    }
    Picture::ExportState& state = picture->GetExportState();
    state.exportedWidth = image->GetWidth(), state.exportedHeight = image->GetHeight();
    state.backgroundBitmapId = bitmap->GetCharacterID();
    characterId = state.backgroundBitmapId, width = state.exportedWidth, height = state.exportedHeight;
    EmitTag(definitions, movie, std::move(bitmap));
    return true;
  });
}

void SetOptimumPicsWH(Shape& shape, Presentation* p) {
  Guarded("Shape::SetOptimumPicsWH", [&] {
    if (!p || shape.IsHidden()) return;
    if (shape.IsGroup()) {
      if (List* children = shape.GetChildren())
        for (Shape* child : children->Items<Shape>()) SetOptimumPicsWH(*child, p);
      return;
    }
    const int64_t place = PicturePlace(shape);
    const Picture* picture = p->FindPictureAt(place);
    if (!picture) return;
    Look look;
    auto crop = [&](uint16_t id) {
      uint32_t v = 0;
      shape.GetProperty(id, v);
      return FixedToDouble(int32_t(v));
    };
    look.cropTop = crop(kCropTop), look.cropBottom = crop(kCropBottom);
    look.cropLeft = crop(kCropLeft), look.cropRight = crop(kCropRight);
    if (RaiseOptimumSize(picture->GetExportState(), shape.GetBounds(), look)) return;
    if (ConversionLog* log = p->GetLog()) {
      char text[160];
      std::snprintf(text, sizeof text, "The crops of shape %u leave nothing of picture %lld to show",
                    unsigned(shape.GetShapeId()), static_cast<long long>(place));
      log->AddWarning("Picture", text);
    }
  });
}
