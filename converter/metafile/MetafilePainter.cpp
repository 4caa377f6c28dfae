/*
 * Keeps the drawing state of a metafile and turns its logical coordinates, pens, brushes and
 * colours into twips and SWF values. The constructor fixes the scale from frame and crop, and
 * later window changes feed the same mapping used by every coordinate. Selections are stored as
 * indexes and resolved through one lookup on each use, so table, stock objects and saved states
 * all share that scheme. Finished characters go to an output list or a movie, while their
 * placements go into a movie clip under rising depths. Finishing comes last, because the frame
 * clip has to know the highest depth used.
 */
#include "converter/metafile/MetafilePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/reader/List.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/metafile/MetafileShapeServices.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"

namespace {

// Twip values are kept well inside the range SWF records can hold.
constexpr double kMaxTwips = 1 << 28;
// A movie clip holds at most this many placements (depths are 16-bit).
constexpr int kMaxDepth = 65000;

// A denominator that is zero (or not a number) counts as 1.
double SafeDenominator(double d) { return std::fabs(d) < 1e-6 || d != d ? 1.0 : d; }

MfObject StockBrush(bool fills, std::uint8_t v) {
  MfObject o;
  o.kind = MfKind::Brush;
  o.hasColor = fills;
  o.color = {v, v, v};
  return o;
}

MfObject StockPen(std::uint8_t v, bool null) {
  MfObject o;
  o.kind = MfKind::Pen;
  o.nullPen = null;
  o.penWidth = 0;
  o.color = {v, v, v};
  return o;
}

}  // namespace

MetafilePainter::MetafilePainter(const MetafileParams& params, bool movieClip) : params_(params) {
  double frameW = (static_cast<double>(params.x1) - params.x0) * 20.0;
  double frameH = (static_cast<double>(params.y1) - params.y0) * 20.0;
  // W_ and H_ span the whole uncropped picture, not the visible frame. A frame 100 points wide is
  // 2000 twips; with cropLeft and cropRight both 0.25, W_ becomes 4000 and offX_ -1000, so the
  // visible half starts at 0.
  W_ = frameW / SafeDenominator(1.0 - params.cropLeft - params.cropRight);
  H_ = frameH / SafeDenominator(1.0 - params.cropTop - params.cropBottom);
  W_ = std::clamp(W_, -kMaxTwips, kMaxTwips);
  H_ = std::clamp(H_, -kMaxTwips, kMaxTwips);
  offX_ = ClampTwips(-params.cropLeft * W_);
  offY_ = ClampTwips(-params.cropTop * H_);
  // 65536 is the neutral contrast. With every setting neutral, Adjusted returns colours untouched.
  adjust_ = params.brightness != 0 || params.contrast != 65536 || params.greyScale || params.blackAndWhite;
  if (movieClip)
    sprite_ = params.hasClipId ? std::make_unique<SwfDefineSprite>(params.clipId)
                               : std::make_unique<SwfDefineSprite>();
  // Stock objects of enhanced metafiles (index | 0x80000000).
  stock_.resize(20);
  // Entries not filled here, such as 9 and 15, stay Empty, and Entry returns null for them.
  stock_[0] = StockBrush(true, 255);
  stock_[1] = StockBrush(true, 192);
  stock_[2] = StockBrush(true, 128);
  stock_[3] = StockBrush(true, 64);
  stock_[4] = StockBrush(true, 0);
  stock_[5] = StockBrush(false, 0);
  stock_[6] = StockPen(255, false);
  stock_[7] = StockPen(0, false);
  stock_[8] = StockPen(0, true);
  for (int i : {10, 11, 12, 13, 14, 16, 17}) {
    stock_[i].kind = MfKind::Font;
    stock_[i].font = std::make_unique<FontSpec>();
    stock_[i].font->height = -13;
    stock_[i].font->faceName = "Arial";
    stock_[i].font->faceNameW = u"Arial";
  }
}

MetafilePainter::~MetafilePainter() = default;

// Without this call the three selections are 0, which means entry 0 of the object table and not a
// stock object.
void MetafilePainter::UseGdiDefaults() {
  pen_ = kStockBase | 7;
  brush_ = kStockBase | 0;
  font_ = kStockBase | 13;
}

// ---- transform

void MetafilePainter::RecomputeScale() {
  // sx_ and sy_ are cached copies used for lengths and pen widths, so code that changes extX_ or
  // extY_ has to call this afterwards.
  sx_ = W_ / extX_;
  sy_ = H_ / extY_;
}

void MetafilePainter::SetWindowExt(double x, double y) {
  // The extents are divisors in X and Y. Zero or not-a-number is refused and the previous extent
  // stays in force.
  if (x == 0 || y == 0 || x != x || y != y) {
    Warn("window extent of zero ignored");
    return;
  }
  extX_ = x;
  extY_ = y;
  RecomputeScale();
}

int MetafilePainter::X(double x) const {
  // Adding 0.5 before floor rounds halves upwards for negative values too. With W_ 2000, extX_
  // 100, orgX_ 10 and offX_ 0, x = 35 gives 25 * 20 = 500.
  return ClampTwips(std::floor((x - orgX_) * W_ / extX_ + offX_ + 0.5));
}
int MetafilePainter::Y(double y) const {
  return ClampTwips(std::floor((y - orgY_) * H_ / extY_ + offY_ + 0.5));
}

int MetafilePainter::LenX(double l) const {
  // The length is the distance between the rounded positions of l and of 0, so it can differ from
  // rounding the product. With sx_ 0.5, orgX_ 1, offX_ 0 and l = 3 the positions are 1 and 0,
  // giving 1, where rounding 1.5 would give 2.
  return ClampTwips(std::floor((l - orgX_) * sx_ + offX_ + 0.5) - std::floor(offX_ - orgX_ * sx_ + 0.5));
}
int MetafilePainter::LenY(double l) const {
  return ClampTwips(std::floor((l - orgY_) * sy_ + offY_ + 0.5) - std::floor(offY_ - orgY_ * sy_ + 0.5));
}

// ---- object table

void MetafilePainter::ResetTable(std::size_t size) {
  // Clearing first destroys the old objects; resize alone would keep those that fit.
  table_.clear();
  table_.resize(size);
}

int MetafilePainter::AddObject(MfObject object) {
  for (std::size_t i = 0; i < table_.size(); ++i) {
    if (table_[i].kind == MfKind::Empty) {
      table_[i] = std::move(object);
      return static_cast<int>(i);
    }
  }
  return -1;  // every entry is full: the object is not stored
}

void MetafilePainter::PutObject(std::uint32_t index, MfObject object) {
  if (index < table_.size()) table_[index] = std::move(object);
}

// The top bit picks the stock list: 0x80000007 is stock_[7]. The pointer refers into the table, so
// it must not be kept across ResetTable.
const MfObject* MetafilePainter::Entry(std::uint32_t index) const {
  if (index & kStockBase) {
    std::uint32_t i = index & ~kStockBase;
    return i < stock_.size() && stock_[i].kind != MfKind::Empty ? &stock_[i] : nullptr;
  }
  return index < table_.size() && table_[index].kind != MfKind::Empty ? &table_[index] : nullptr;
}

void MetafilePainter::SelectObject(std::uint32_t index) {
  const MfObject* o = Entry(index);
  if (!o) return;
  switch (o->kind) {
    case MfKind::Pen:
      // Only the index is remembered. If the entry is later deleted or refilled, the selection
      // follows whatever the entry then holds.
      pen_ = index;
      break;
    case MfKind::Brush:
    case MfKind::PatternBrush:
      brush_ = index;
      break;
    case MfKind::Font:
      font_ = index;
      break;
    default:
      break;
  }
}

void MetafilePainter::DeleteObject(std::uint32_t index) {
  if (index < table_.size()) table_[index] = MfObject{};
}

MfObject MetafilePainter::MakePen(bool nullPen, double logicalWidth, MfColor colour) const {
  MfObject o;
  o.kind = MfKind::Pen;
  o.nullPen = nullPen;
  o.color = Adjusted(colour);
  if (!nullPen) {
    // A width of 0 counts as one logical unit, and the smaller scale is used when the axes differ:
    // width 3 with scales 20 and 10 gives 30 twips. The result is fixed now, so a later window
    // extent does not change this pen.
    double w = (logicalWidth == 0 ? 1.0 : logicalWidth) * std::min(std::fabs(sx_), std::fabs(sy_));
    o.penWidth = static_cast<int>(std::clamp(w, 0.0, 65535.0));
  }
  return o;
}

MfObject MetafilePainter::MakeBrush(bool solid, MfColor colour) const {
  MfObject o;
  o.kind = MfKind::Brush;
  o.hasColor = solid;
  o.color = Adjusted(colour);
  return o;
}

MfColor MetafilePainter::Adjusted(MfColor c) const {
  if (!adjust_) return c;
  std::uint8_t px[3] = {c.r, c.g, c.b};
  AdjustPictureColors(px, 1, 3, params_.brightness, params_.contrast, 3, params_.greyScale,
                      params_.blackAndWhite);
  return {px[0], px[1], px[2]};
}

// ---- saved states

void MetafilePainter::SaveDC() {
  // A hostile file could push forever; deeper saves are dropped.
  if (saved_.size() >= 4096) return;
  // The current point, text and background colours, ROP2 and object table are not part of a saved
  // state.
  saved_.push_back({extX_, extY_, orgX_, orgY_, fx_, fy_, brush_, pen_, font_, textAlign_});
}

void MetafilePainter::RestoreDC(int count) {
  for (int i = 0; i < count && !saved_.empty(); ++i) {
    // s refers to the stack's last element, so its fields are copied out before pop_back destroys
    // it. With a count above 1, the last state popped wins.
    const Saved& s = saved_.back();
    extX_ = s.extX, extY_ = s.extY, orgX_ = s.orgX, orgY_ = s.orgY, fx_ = s.fx, fy_ = s.fy;
    brush_ = s.brush, pen_ = s.pen, font_ = s.font, textAlign_ = s.textAlign;
    saved_.pop_back();
    RecomputeScale();
  }
}

// ---- output

void MetafilePainter::Emit(std::unique_ptr<SwfTag> tag) {
  // The list takes precedence over the movie; with neither, the tag is discarded. The tag is moved
  // away, so callers read its character ID beforehand.
  if (params_.output)
    params_.output->Add(std::make_unique<SwfObjectItem>(std::move(tag)));
  else if (params_.movie)
    params_.movie->AddTag(std::move(tag));
}

void MetafilePainter::PlaceAt(int depth, std::uint16_t id, bool clipFlag, std::uint16_t clipDepth,
                              std::optional<SwfMatrix> matrix) {
  if (!sprite_) return;
  sprite_->AddTag(std::make_unique<SwfPlaceObject2>(clipFlag, false, true, false,
                                                    static_cast<std::uint16_t>(depth), id, std::move(matrix),
                                                    std::nullopt, 0, std::nullopt, clipDepth));
}

int MetafilePainter::TakeDepth() {
  // The limit keeps depths within 16 bits and leaves the next one free for the frame outline,
  // which uses depth_ without calling this.
  if (depth_ >= kMaxDepth) throw MetafileError{"too many shapes for one movie clip"};
  return depth_++;
}

void MetafilePainter::Place(std::uint16_t id, bool clipFlag, std::uint16_t clipDepth,
                            std::optional<SwfMatrix> matrix) {
  PlaceAt(TakeDepth(), id, clipFlag, clipDepth, std::move(matrix));
}

void MetafilePainter::Warn(const std::string& text) const {
  if (ConversionLog* log = GetConversionLog()) log->Debug("Metafile: " + HtmlEscape(text), 1);
}

// The mask is settled here and not in OutputFinish, so a painter that overrides OutputFinish gets
// this step as well.
std::unique_ptr<SwfDefineSprite> MetafilePainter::Finish() {
  if (maskStarted_) DropMask();  // a mask never completed clips nothing
  return OutputFinish();
}

std::unique_ptr<SwfDefineSprite> MetafilePainter::OutputFinish() {
  int w = static_cast<int>(
      std::clamp((static_cast<double>(params_.x1) - params_.x0) * 20.0, -kMaxTwips, kMaxTwips));
  int h = static_cast<int>(
      std::clamp((static_cast<double>(params_.y1) - params_.y0) * 20.0, -kMaxTwips, kMaxTwips));
  // Style 0 means no fill or no line. The four edges add up to zero and return to the start.
  auto frameRect = [&](SwfDefineShape& s, std::uint32_t fill, std::uint32_t line) {
    s.AddShapeRecord(
        std::make_unique<SwfStyleChangeRecord>(line != 0, fill != 0, false, true, 0, 0, 0, fill, line));
    int edges[4][2] = {{w, 0}, {0, h}, {-w, 0}, {0, -h}};
    for (auto& e : edges)
      if (e[0] || e[1]) s.AddShapeRecord(std::make_unique<SwfStraightEdge>(e[0], e[1]));
    s.AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
  };
  auto clip = std::make_unique<SwfDefineShape>(SwfRect(0, 0, w, h));
  // The colour never shows, since a clip layer contributes only its outline.
  std::uint32_t fill = clip->AddSolidFill(SwfColor(0, 0, 255));
  clip->FinishStyles();
  frameRect(*clip, fill, 0);
  std::uint16_t clipId = clip->GetCharacterID();
  Emit(std::move(clip));
  // Depth 1 was kept free for this clip, which covers the layers up to depth_ - 1. After three
  // placements depth_ is 5: the clip reaches 4, and the frame outline at 5 stays unclipped, so its
  // full line width shows.
  PlaceAt(1, clipId, true, static_cast<std::uint16_t>(depth_ - 1), std::nullopt);
  if (params_.drawFrame) {
    auto frame = std::make_unique<SwfDefineShape>(SwfRect(0, 0, w, h));
    auto width = static_cast<std::uint16_t>(std::clamp(params_.frameWidth * 20.0, 0.0, 65535.0));
    std::uint32_t line = frame->AddLineStyle(width, params_.frameColor);
    frame->FinishStyles();
    frameRect(*frame, 0, line);
    std::uint16_t id = frame->GetCharacterID();
    Emit(std::move(frame));
    PlaceAt(depth_, id, false, 0, std::nullopt);
  }
  // ShowFrame closes the frame, so every placement has to be added before it.
  if (sprite_) sprite_->AddTag(std::make_unique<SwfShowFrame>());
  // sprite_ is null from here on, and further placements do nothing.
  return std::move(sprite_);
}
