#pragma once
// The drawing side shared by the WMF and EMF interpreters: the GDI state a
// metafile sets (transform, object table, colours, text alignment, ROP2,
// saved states), the shapes, texts and bitmaps its drawing records become,
// the mask state machine that turns the XOR-AND-XOR idiom into clip layers,
// and the movie clip that holds the placements.
//
// Coordinates handed in are logical units of the metafile; the painter turns
// them into twips of the picture. Drawing records call one method each.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "converter/fonts/FontSpec.h"
#include "converter/swf/SwfRecords.h"

class CCodeTable;
class List;
class SwfShape;
struct StaticTextItem;
class SwfMovie;
class SwfTag;
class SwfDefineTag;
class SwfDefineShape;
class SwfDefineSprite;

// What the caller of a conversion gives besides the metafile bytes.
struct MetafileParams {
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the visible frame in points
  float cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  bool drawFrame = false;
  float frameWidth = 0;  // points
  SwfColor frameColor;
  List* output = nullptr;     // characters go here when given
  SwfMovie* movie = nullptr;  // else here
  int brightness = 0;
  int contrast = 65536;
  bool greyScale = false;
  bool blackAndWhite = false;
  bool hasClipId = false;
  std::uint16_t clipId = 0;
  std::uint16_t firstId = 0xFFFF;  // 0xFFFF: continue the global sequence
};

struct MfPoint {
  double x = 0, y = 0;
};
using MfPolygon = std::vector<MfPoint>;

struct MfColor {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const MfColor&) const = default;
};

enum class MfKind { Empty = 0, Pen = 1, Brush = 2, PatternBrush = 3, Palette = 4, Font = 5, Region = 6 };

struct MfObject {
  MfKind kind = MfKind::Empty;
  int penWidth = 0;                       // twips
  MfColor color;                          // pen or solid brush
  bool hasColor = false;                  // a brush that fills
  bool nullPen = false;                   // PS_NULL: draws no line at all
  std::optional<std::uint16_t> bitmapId;  // pattern brush
  std::unique_ptr<FontSpec> font;
};

// A decoded DIB ready to become a lossless bitmap.
struct MfBitmap {
  int format = 3;  // 3 colour-mapped, 5 32-bit
  bool alpha = false;
  int width = 0, height = 0;
  int colourCount = 0;
  std::vector<std::uint8_t> colourTable;  // RGBA x colourCount (RGB without alpha)
  std::vector<std::uint8_t> pixels;
};

// Where a malformed record stops the picture.
struct MetafileError {
  std::string what;
};

// One figure of a shape in twips: a start point and pieces, each a straight
// edge (dx, dy in a, b) or a quadratic curve (control a, b; anchor c, d).
struct MfFigure {
  struct Piece {
    bool curve;
    int a, b, c, d;
  };
  int startX = 0, startY = 0;
  std::vector<Piece> pieces;
  bool closed = true;  // ends with an edge back to the start
};

// The fields of a BITMAPINFOHEADER the interpreter uses.
struct DibHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0, height = 0;
  int bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t colourCount = 0;
  std::size_t bitsOffset = 0;   // header + colour table (+ masks)
  bool plainBitfields = false;  // BI_BITFIELDS with the BGRX masks of 32-bit pixels
};

// The code page of a font character set.
int CodePageForCharSet(std::uint8_t charSet);

// A twip value held well inside the range SWF records can hold (and that
// sums of two such values keep in an int); not a number counts as 0.
inline int ClampTwips(double v) {
  constexpr double kMaxTwips = 1 << 28;
  if (!(v == v)) return 0;
  return static_cast<int>(v < -kMaxTwips ? -kMaxTwips : v > kMaxTwips ? kMaxTwips : v);
}

// Drawing records become SWF characters placed in one movie clip here; a
// painter that draws onto a bitmap instead (MetafileRaster.h) takes over the
// Output operations, so both draw the same figures.
class MetafilePainter {
public:
  static constexpr std::uint32_t kSrcInvert = 0x00660046, kPatInvert = 0x005A0049, kLeaveDest = 0x00AA0029;
  static constexpr int kXorPen = 7, kNop = 11;
  static constexpr std::uint32_t kStockBase = 0x80000000u;

  // Without movieClip the painter makes no movie clip (a painter that draws
  // elsewhere takes every Output operation over).
  explicit MetafilePainter(const MetafileParams& params, bool movieClip = true);
  virtual ~MetafilePainter();
  MetafilePainter(const MetafilePainter&) = delete;
  MetafilePainter& operator=(const MetafilePainter&) = delete;

  // ---- transform (logical units to twips)
  void SetWindowOrg(double x, double y) { orgX_ = x, orgY_ = y; }
  // A zero extent is ignored (with a warning).
  void SetWindowExt(double x, double y);
  double OrgX() const { return orgX_; }
  double OrgY() const { return orgY_; }
  double ExtX() const { return extX_; }
  double ExtY() const { return extY_; }
  float& Fx() { return fx_; }
  float& Fy() { return fy_; }
  double Sx() const { return sx_; }
  double Sy() const { return sy_; }
  double FrameW() const { return W_; }
  double FrameH() const { return H_; }
  int X(double x) const;
  int Y(double y) const;
  int LenX(double l) const;
  int LenY(double l) const;

  // ---- object table
  void ResetTable(std::size_t size);
  std::size_t TableSize() const { return table_.size(); }
  // Into the lowest free entry (WMF); -1 when the table is full.
  int AddObject(MfObject object);
  // Into the given entry (EMF); indexes beyond the table are ignored.
  void PutObject(std::uint32_t index, MfObject object);
  void SelectObject(std::uint32_t index);
  void DeleteObject(std::uint32_t index);
  // The entry's object (stock objects at kStockBase | n); null when empty.
  const MfObject* Entry(std::uint32_t index) const;
  MfObject MakePen(bool nullPen, double logicalWidth, MfColor colour) const;
  MfObject MakeBrush(bool solid, MfColor colour) const;
  MfObject MakePatternBrush(std::span<const std::uint8_t> dib);
  // Enhanced metafiles start with GDI's stock black pen and white brush.
  void UseGdiDefaults();

  // ---- plain state
  void SetTextAlign(std::uint32_t a) { textAlign_ = a; }
  void SetTextColor(MfColor c) { textColor_ = Adjusted(c); }
  void SetBkColor(MfColor c) { bkColor_ = c; }
  MfColor TextColor() const { return textColor_; }
  MfColor BkColor() const { return bkColor_; }
  void MoveTo(double x, double y) { curX_ = x, curY_ = y; }
  MfPoint Current() const { return {curX_, curY_}; }
  void SaveDC();
  // Pops count saved states (fewer when the stack runs out).
  void RestoreDC(int count = 1);
  int Rop2() const { return rop2_; }
  MfColor Adjusted(MfColor c) const;
  // 8-bit text in the code page of the selected font's character set.
  std::u16string DecodeText(std::string_view bytes) const;

  // ---- drawing records
  void SetRop2(int mode);
  void LineTo(double x, double y);
  void Polyline(const MfPolygon& points);
  void Polygon(const MfPolygon& points);
  void PolyPolygon(const std::vector<MfPolygon>& polygons);
  // A path of enhanced metafiles, filled and/or stroked.
  void PathShape(const std::vector<MfPolygon>& figures, const std::vector<bool>& closed, bool fill,
                 bool stroke);
  void Rectangle(double l, double t, double r, double b);
  void Ellipse(double l, double t, double r, double b);
  void RoundRect(double l, double t, double r, double b, double ew, double eh);
  enum class ArcKind { Arc, Pie, Chord };
  void ArcShape(ArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe,
                double ye);
  void SetPixel(double x, double y, MfColor colour);
  void PatBlt(double x, double y, double w, double h, std::uint32_t rop, bool dibBitBlt);
  // Text at a reference point (logical units); extended: META_EXTTEXTOUT.
  void Text(const std::u16string& text, double x, double y, bool extended);
  // A stretched bitmap. dib: header and colour table (and, without bits,
  // the pixels). Without separate bits, uncompressed rows are the last bytes
  // of record and RLE data follows the colour table. stretchDib: the rules
  // of META_STRETCHDIB (compressions, 32-bit form with alpha).
  // allowBitfields: 32-bit BI_BITFIELDS pixels in BGRX order are drawn too
  // (enhanced metafiles carry them).
  void StretchBitmap(std::span<const std::uint8_t> dib, std::span<const std::uint8_t> record,
                     std::optional<std::span<const std::uint8_t>> bits, double xd, double yd, double wd,
                     double hd, long long srcW, long long srcH, std::uint32_t rop, bool stretchDib,
                     bool allowBitfields = false);
  // The SRCINVERT run rule of META_STRETCHDIB: true when the record is drawn.
  bool StretchDibRunDraws(std::uint32_t rop, int recordNumber);
  // After every record: a bitmap mask marked to end is ended and placed.
  void FinishMaskIfMarked();

  // ---- end: frame clip, frame outline, ShowFrame; returns the movie clip.
  std::unique_ptr<SwfDefineSprite> Finish();
  // A warning in the run's log.
  void Warn(const std::string& text) const;
  int Depth() const { return depth_; }

protected:
  // What a drawing record fills and strokes with.
  struct Paint {
    std::optional<MfColor> solid;          // a solid brush
    std::optional<std::uint16_t> pattern;  // a pattern brush's bitmap
    bool line = false;                     // the pen draws
    int lineWidth = 0;                     // twips
    MfColor lineColor;
  };
  // One text in the selected font: its glyph shapes (em 1024, owned in
  // glyphs, in the table's order) with their advances in the table, its
  // height in twips, colour in item, and its placement.
  struct TextRun {
    const StaticTextItem& item;
    int height;
    const CCodeTable& table;
    std::vector<std::unique_ptr<SwfShape>>& glyphs;
    const SwfMatrix& matrix;
  };

  // Where drawn things go, in the order they are drawn.
  virtual void OutputFigures(const std::vector<MfFigure>& figures, const Paint& paint, bool clipFlag);
  // A bitmap for later use; the id it returns names it.
  virtual std::uint16_t OutputBitmap(const MfBitmap& bmp, bool lossless2);
  // The bitmap's srcW x srcH pixels stretched over the rectangle (twips).
  virtual void OutputBitmapRect(std::uint16_t bitmapId, int x, int y, int w, int h, long long srcW,
                                long long srcH);
  virtual void OutputText(TextRun& run);
  // The mask of the XOR-AND-XOR idiom: started, given its figures; then the
  // drawings it clips begin; at last it is applied to them, or dropped.
  virtual void OutputMaskStart();
  virtual void OutputMaskFigures(const std::vector<MfFigure>& figures);
  virtual void OutputMaskedBegin();
  virtual void OutputMaskApply();
  virtual void OutputMaskDrop();
  // The end of the picture: the frame clip, the frame outline and the
  // movie clip (null when the painter makes none).
  virtual std::unique_ptr<SwfDefineSprite> OutputFinish();
  const MetafileParams& Params() const { return params_; }

private:
  enum class LineRule { None, NoZero, KeepZero };
  struct Saved {
    double extX, extY, orgX, orgY;
    float fx, fy;
    std::uint32_t brush, pen, font, textAlign;
  };

  void RecomputeScale();
  void Emit(std::unique_ptr<SwfTag> tag);
  int TakeDepth();
  void Place(std::uint16_t id, bool clipFlag, std::uint16_t clipDepth, std::optional<SwfMatrix> matrix);
  void PlaceAt(int depth, std::uint16_t id, bool clipFlag, std::uint16_t clipDepth,
               std::optional<SwfMatrix> matrix);
  const MfObject* SelectedPen() const { return Entry(pen_); }
  const MfObject* SelectedBrush() const { return Entry(brush_); }
  const MfObject* SelectedFont() const { return Entry(font_); }

  // shapes
  std::vector<std::pair<int, int>> Twips(const MfPolygon& points) const;
  std::unique_ptr<SwfDefineShape> NewShape() const;
  static void Styles(SwfDefineShape& shape, const Paint& paint, std::uint32_t& fill, std::uint32_t& line);
  static void AddFigureRecords(SwfDefineShape& shape, const MfFigure& f, bool withStyles, std::uint32_t fill,
                               std::uint32_t line);
  Paint PaintFor(bool filled, LineRule rule) const;
  void DrawFigures(const std::vector<MfFigure>& figures, bool filled, LineRule rule, bool plain);
  // masks
  bool BrushIsSolidBlack() const;
  bool MaskTakes(const std::vector<MfFigure>& figures, bool polygonRecord);
  bool SkippedByMask(bool dibBitBlt) const;
  bool BitmapMaskSkips(std::uint32_t rop, bool stretch);
  void StartMaskShape();
  void EndMask();
  void DropMask();
  // bitmaps
  bool ReadDibHeader(std::span<const std::uint8_t> dib, DibHeader& h) const;
  void DibColours(std::span<const std::uint8_t> dib, const DibHeader& h, std::uint8_t* table) const;
  // Rows of srcWidth pixels (the last rows of the span) into a bitmap w x h.
  bool DecodeTrueColour(std::span<const std::uint8_t> rows, int bpp, long long srcWidth, long long w,
                        long long h, MfBitmap& out) const;
  static void ExpandRle(std::span<const std::uint8_t> data, bool rle4, MfBitmap& bmp);
  bool DecodeStretched(std::span<const std::uint8_t> dib, const DibHeader& h,
                       std::span<const std::uint8_t> rows, std::span<const std::uint8_t> rle, long long srcW,
                       long long srcH, bool stretchDib, bool allowBitfields, MfBitmap& bmp);
  std::unique_ptr<SwfDefineTag> MakeBitmapTag(const MfBitmap& bmp, bool lossless2);

  MetafileParams params_;
  double W_ = 0, H_ = 0;
  int offX_ = 0, offY_ = 0;
  double orgX_ = 0, orgY_ = 0, extX_ = 1, extY_ = 1;
  float fx_ = 1.0f, fy_ = 1.0f;
  double sx_ = 1.0, sy_ = 1.0;
  double curX_ = 0, curY_ = 0;
  std::vector<MfObject> table_;
  std::vector<MfObject> stock_;
  std::uint32_t pen_ = 0, brush_ = 0, font_ = 0;
  std::uint32_t textAlign_ = 0;
  MfColor textColor_{0, 0, 0}, bkColor_{255, 255, 255};
  int rop2_ = 0;
  std::vector<Saved> saved_;
  int depth_ = 2;  // depth 1 is the frame clip's
  bool adjust_ = false;
  std::unique_ptr<SwfDefineSprite> sprite_;
  bool maskMode_ = false, maskPending_ = false, maskCollecting_ = false, maskStarted_ = false;
  std::unique_ptr<SwfDefineShape> mask_;
  int maskDepth_ = 0;
  bool bitmapMask_ = false, finishMaskAfter_ = false;
  int srcInvertCount_ = 0, lastSrcInvertRecord_ = -10;
};
