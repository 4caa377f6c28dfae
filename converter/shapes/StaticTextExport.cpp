// Shape::StaticTextExport2SWF: the shape's body through the preset-shape
// export, then its text laid out by converter/text/ and written as
// DefineText2 characters whose glyphs live in the presentation's shared
// font slots; each sprite imports the fonts it shows from the shared font
// movie. Text hyperlinks become buttons, underlines bars, character shadows
// grey copies.
#include "converter/shapes/StaticTextExport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/geometry/SwfObjectItem.h"
#include "converter/presetshapes/PresetGeometry.h"
#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/PPTColor.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/shapes/DateTimeFields.h"
#include "converter/shapes/ParagraphMovieNames.h"
#include "converter/shapes/ShapeExport.h"
#include "converter/shapes/ShapeStyles.h"
#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/swf/SwfMovie.h"
#include "converter/swf/SwfShapeTags.h"
#include "converter/swf/SwfStyles.h"
#include "converter/swf/SwfTextTags.h"
#include "converter/text/BuildParagraphs.h"
#include "converter/text/BulletPictures.h"
#include "converter/text/StaticTextLayout.h"
#include "converter/text/TextDirection.h"
#include "shared/TextConversion.h"

namespace {

// A point counts 22.22 twips here, not the usual 20, so an 18 point font becomes 400 twips high in
// AssignSlots. The EMU factor below has the same scale: 12700 EMU, one point, also give 22.22.
constexpr double kTwipsPerPoint = 200.0 / 9;
// An inset of 91440 EMU becomes 160 twips and 45720 EMU become 80, the defaults that TextSettings
// starts from.
constexpr double kEmuToTwips = 8.748906386701662e-05 * 20;  // 20 / 11430
// Button depths count down from here while the other placements of a sprite count up from 1, so
// buttons lie above the text they cover.
constexpr uint16_t kFirstButtonDepth = 0x3FFF;
constexpr uint32_t kAnimationAutomatic = 0x4, kAnimationBackground = 0x4000;
constexpr int kHyperlinkScheme = 6;
constexpr int kOtherText = 4;
// A joined piece stays below the 128 characters a glyph record can count.
constexpr size_t kMaxJoined = 127;

// The four margins must stay consecutive and in this order: ReadSettings reaches them as
// kLeftMargin + k and stores them at margins[k].
enum : uint16_t {
  kLeftMargin = 129,
  kTopMargin = 130,
  kRightMargin = 131,
  kBottomMargin = 132,
  kWrap = 133,
  kAnchor = 135,
  kTextFlow = 136,
  kFontDirection = 137,
};

// One set of services for the whole process, constructed on first use. A writer binds its measurer
// when it is constructed, so a replacement has to be set before the export starts.
StaticTextServices& Services() {
  static StaticTextServices services;
  return services;
}

// The glyph source used when the services supply none: it returns the advance and has the outline
// put into `glyph`.
int16_t GdiGlyph(uint16_t code, FontSpec& spec, SwfShape* glyph) {
  int16_t advance = 0;
  // A paragraph end or other control character in a piece draws as a blank,
  // not as the face's missing-glyph box.
  GetGDIInfo(code < 0x20 ? uint16_t(u' ') : code, spec, advance, glyph, 1);
  return advance;
}

// A tag written again from the bytes another made: a bullet picture's
// bitmap, made once per shape and defined in every movie that shows it.
class CopiedTag : public SwfTag {
public:
  // Takes a copy of the bytes, so the tag does not depend on the writer's bitmap cache once it
  // sits in a movie.
  explicit CopiedTag(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Write(SwfStream& out) const override { out.WriteBytes(bytes_.data(), bytes_.size()); }

private:
  std::vector<uint8_t> bytes_;
};

// Decides where underlines end and which lines lose their bullet. Only these five characters
// count; a no-break space is text.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v'; }

// A laid-out piece with what the export adds to it.
struct Piece {
  StaticTextItem item;
  // Not owned: it points into the interactive info list of the text box, which has to outlive the
  // pieces.
  const InteractiveInfo* action = nullptr;  // the text hyperlink over it
  bool bullet = false;
  // Stays 0 without a paragraph build, which puts each piece into the single sprite number 0.
  int32_t paragraph = 0;  // build paragraph
  // Font index times SharedFonts::kStyles plus the style bits, set by AssignSlots.
  size_t slot = 0;
  // 0 means that no glyphs were registered for the piece, and WriteSprite skips it.
  uint16_t characterId = 0;
};

// The OfficeArt settings of the text: the shape's own, else its master
// placeholder's where the text type lets it inherit them.
struct TextSettings {
  uint32_t wrap = 0, anchor = 0, flow = 0, direction = 0;
  double margins[4] = {160, 80, 160, 80};  // left, top, right, bottom, twips
};

TextSettings ReadSettings(const Shape& shape, const Shape* placeholder, bool outline) {
  TextSettings t;
  // The shape's own value wins; the placeholder is asked only when the shape has none and
  // `inherit` allows it. Wrap and font direction are inherited for any text, while flow, anchor
  // and margins need the outline flag of the text box.
  auto get = [&](uint16_t id, uint32_t& v, bool inherit) {
    return shape.GetProperty(id, v) || (inherit && placeholder && placeholder->GetProperty(id, v));
  };
  get(kWrap, t.wrap, true);
  get(kFontDirection, t.direction, true);
  get(kTextFlow, t.flow, outline);
  get(kAnchor, t.anchor, outline);
  for (uint16_t k = 0; k < 4; ++k) {
    uint32_t v = 0;
    // The property is stored unsigned, so the cast to int32_t comes first to keep a negative inset
    // negative. Without a value the default in margins[k] stands.
    if (get(uint16_t(kLeftMargin + k), v, outline)) t.margins[k] = int32_t(v) * kEmuToTwips;
  }
  return t;
}

// Looks among the main masters first, then among the title masters. Callers check the result for
// null.
const MasterSlide* MasterOf(const Presentation& p, const Slide& s) {
  const int32_t id = int32_t(s.GetMasterId());
  if (const MasterSlide* m = p.FindMasterSlide(id)) return m;
  return p.FindTitleMasterSlide(id);
}

// The sheet of the text type: the master's, else the one its own master
// has, else the presentation's. Text that is no placeholder's ("other")
// takes the presentation's default style where the file gives one, as other
// readers of the format do; a master's own style of that type comes second.
template <class Sheet, class Get>
const Sheet* FindSheet(const Presentation& p, const Slide& s, int32_t type, const Get& get) {
  // An own sheet that was not read does not end the search here; the masters are tried next.
  if (type == kOtherText)
    if (const Sheet* own = get(p.styles); own && own->IsRead()) return own;
  const Slide* master = s.IsMaster() ? &s : MasterOf(p, s);
  // At most two steps: the slide's master (or the slide itself if it is a master), then the master
  // of that one.
  for (int hop = 0; master && hop < 2; ++hop) {
    if (master->GetStyleSheet()) {
      const Sheet* sheet = get(*master->GetStyleSheet());
      // The first master with a style sheet settles the search: if its sheet of this type is
      // absent or was not read, the presentation's is taken and no further master is asked.
      return sheet && sheet->IsRead() ? sheet : get(p.styles);
    }
    const Slide* next = MasterOf(p, *master);
    // A master that names itself as its master would be visited twice; it ends the search instead.
    master = next == master ? nullptr : next;
  }
  return get(p.styles);
}

// The number a slide-number field shows: the slide's place in the
// presentation from 1; 0 (no number) on a master.
int32_t SlideNumberOf(const Slide& s) {
  const auto* normal = dynamic_cast<const NormalSlide*>(&s);
  return normal ? normal->GetPosition() + 1 : 0;
}

// Exports the text of one shape in one call of Run. Pieces, bitmaps, margins and depths pile up in
// the members and are not reset, so a second text needs a new writer. The steps of Run hand their
// results on through pieces_, layout_ and dir_, and their order matters.
class StaticTextWriter {
public:
  StaticTextWriter(Shape& shape, Presentation& p, Slide& s) : shape_(shape), p_(p), s_(s) {}

  // The output goes to one of three places: the `elements` list if there is one, else the `given`
  // movie, else movies of its own that are saved to files. Only the last case can split the text
  // into paragraph movies.
  void Run(List* elements, SwfMovie* given, int32_t topicKind) {
    // Field markers give way to their texts: a fixed text, the slide
    // number or the date; the runs over a marker grow with it.
    substituted_ = SubstituteFields(*shape_.GetTextBox(), SlideNumberOf(s_), p_.language);
    // Refers to the text with filled fields if there is one, else to the shape's own. Offsets of
    // pieces and links count characters of this text, so the later steps must use `box` and not
    // the shape's text box.
    const TextBox& box = substituted_ ? *substituted_ : *shape_.GetTextBox();
    const int32_t type = box.GetTextType();
    // On a master only text of the "other" type without the field flag is written. This return
    // comes before DrawBody, so the shape's body is left out as well.
    if (s_.IsMaster() && (type != kOtherText || shape_.HasFieldFlag())) return;
    const MasterSlide* master = MasterOf(p_, s_);
    Shape* placeholder =
        master && type != kOtherText ? const_cast<MasterSlide*>(master)->FindShapeByTextType(type) : nullptr;
    // A shape that is itself the placeholder found has nothing to inherit from itself.
    if (placeholder == &shape_) placeholder = nullptr;
    // A shape without an animation takes one over from the master's shape of the same text type.
    // This has to precede DrawBody, which reads the animation's flags.
    if (master && !shape_.GetAnimation()) {
      Shape* source = const_cast<MasterSlide*>(master)->FindShapeByTextType(type);
      if (source && source != &shape_ && source->GetAnimation())
        shape_.SetAnimation(std::make_unique<Animation>(source->GetAnimation()));
    }
    // A text built paragraph by paragraph writes its body into a movie of
    // its own and each paragraph into another.
    building_ = !elements && !given && shape_.BuildsByParagraph();
    SwfMovie own;
    SwfMovie& movie = given ? *given : own;
    // The body comes first so that its tags precede those of the text. It also sets the background
    // flag that SaveBackground and ResetTimings read.
    DrawBody(elements, movie, placeholder);
    const TextSettings settings = ReadSettings(shape_, placeholder, box.GetOutlineFlag() != 0);
    // In a paragraph build `movie` holds the body alone and is finished here; the text goes into
    // paragraphMovies.
    if (building_) SaveBackground(movie, settings);
    LayOut(box, settings, placeholder, topicKind);
    // The observer sees the pieces as the layout made them, before links split them, bullets are
    // added or neighbours are joined.
    if (Services().laidOut) {
      std::vector<const StaticTextItem*> items;
      for (const Piece& piece : pieces_) items.push_back(&piece.item);
      Services().laidOut(shape_, box.GetText(), items);
    }
    // Must come before the pieces are split: Split copies a piece with its paragraph number, and
    // AddBullets takes the number from the first piece of a line.
    NumberParagraphs(box);
    MarkHyperlinks(box);
    // Runs after MarkHyperlinks, which turns on the underline of links, and before AddBullets,
    // since bullets get no bar and would change the piece indexes it walks along.
    std::vector<Bar> bars = MakeUnderlines();
    AddBullets();
    // Joining waits until links and bullets are settled, because both decide which neighbours may
    // merge.
    Join();
    // Needs the final pieces, and must run exactly once: it rescales the font heights in place
    // from points to twips.
    AssignSlots();
    std::vector<SwfMovie> paragraphMovies(building_ ? size_t(paragraphs_.count) : 0);
    for (int32_t n = 0; n < paragraphCount(); ++n)
      WriteSprite(elements, building_ ? paragraphMovies[size_t(n)] : movie, bars, placeholder, box, n);
    // Sets the paragraph count and the list of paragraph rectangles, so it has to come before
    // ResetTimings, which reads the count, and SaveParagraphs, which fills in the rectangles.
    UpdateShape();
    ResetTimings();
    ForgetBulletPictures();
    if (building_) {
      SaveParagraphs(paragraphMovies);
    } else if (!elements && !given) {
      SaveMovie(movie, topicKind);
    }
  }

private:
  // A bullet drawn as a picture: where its line puts it.
  struct PictureBullet {
    const BulletPicture* picture;
    // Position as laid out; WritePictureBullets adds the layout's shift.
    double x, y, width, height;
    int32_t paragraph;
  };

  struct Bar {
    // Final position in the sprite: BarOf and MakeUnderlines have already added the layout's
    // shift.
    int32_t x, top, width, thickness;
    SwfColor color;
    int32_t paragraph;
  };

  // Can be null; code that writes messages checks it first.
  ConversionLog* Log() const { return p_.GetLog(); }
  int32_t paragraphCount() const { return building_ ? paragraphs_.count : 1; }

  std::string InExportFolder(const std::string& name) const {
    return (std::filesystem::path(p_.GetExportFolderA()) / name).string();
  }

  // The movie of the shape's body, with the text rectangle's size.
  void SaveBackground(SwfMovie& movie, const TextSettings& t) {
    // Set here already because the movie size below needs it and LayOut, which sets it for the
    // other steps, runs later.
    dir_ = Direction(t);
    if (shape_.HasBackgroundWithText()) shape_.ExtendBoundsForLineAndShadow(&p_, nullptr);
    movie.AddTag(std::make_unique<SwfShowFrame>());
    int32_t width = TruncToInt32Guarded(dir_.x2), height = TruncToInt32Guarded(dir_.y2);
    // For turned text the rectangle is computed with its sides exchanged, and the movie needs them
    // changed back.
    if (dir_.swapMovieSize) std::swap(width, height);
    SaveElementMovie(movie, InExportFolder(ParagraphBackgroundMovieName(s_.GetId(), shape_.GetShapeId())),
                     width, height, Log());
  }

  // The build paragraph of every piece; without a paragraph build all are 0.
  void NumberParagraphs(const TextBox& box) {
    // The pieces keep paragraph 0, and paragraphCount() answers 1 without looking at paragraphs_.
    if (!building_) return;
    const Animation* a = shape_.GetAnimation();
    // The build level depends on whether the slide has effects and on the build type; a shape
    // without an animation counts as type 0.
    const int32_t level = BuildLevel(!s_.GetEffects().empty(), a ? int32_t(a->buildType) : 0);
    std::vector<const StaticTextItem*> items;
    for (const Piece& piece : pieces_) items.push_back(&piece.item);
    paragraphs_ = NumberBuildParagraphs(items, &box, level);
    // ofPiece runs parallel to the list passed in, so no piece may be added or removed between the
    // numbering and this loop.
    for (size_t k = 0; k < pieces_.size(); ++k) pieces_[k].paragraph = paragraphs_.ofPiece[k];
    shape_.ParagraphStarts() = paragraphs_.starts;
    shape_.ParagraphEnds() = paragraphs_.ends;
  }

  // Each paragraph's movie: the rectangle around its pieces, the shape's
  // drawn rectangle, a frame.
  void SaveParagraphs(std::vector<SwfMovie>& movies) {
    const int32_t width = TruncToInt32Guarded(dir_.x2 - dir_.y1),
                  height = TruncToInt32Guarded(dir_.y2 - dir_.y1);
    for (size_t n = 0; n < movies.size(); ++n) {
      // Runs after the sprites are written, so the rectangle covers text bullets too and any
      // widths that MakeText enlarged.
      shape_.SetParagraphRect(ParagraphRect(int32_t(n)), n);
      shape_.ExtendBoundsForLineAndShadow(&p_, nullptr);
      movies[n].AddTag(std::make_unique<SwfShowFrame>());
      SaveElementMovie(movies[n],
                       InExportFolder(ParagraphMovieName(s_.GetId(), shape_.GetShapeId(), int64_t(n))), width,
                       height, Log());
    }
  }

  // The union of the paragraph's pieces: one from x 100 with width 50 and one from 160 with width
  // 40 give 100 to 200. A paragraph without pieces gives an all-zero rectangle.
  TwipsRect ParagraphRect(int32_t n) const {
    // The first piece sets the corners as they are; starting the minimum from 0 would stretch the
    // rectangle to the origin.
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Piece& piece : pieces_) {
      if (piece.paragraph != n) continue;
      const StaticTextItem& it = piece.item;
      x0 = any ? std::min(x0, it.x) : it.x, y0 = any ? std::min(y0, it.y) : it.y;
      x1 = any ? std::max(x1, it.x + it.width) : it.x + it.width;
      y1 = any ? std::max(y1, it.y + it.height) : it.y + it.height;
      any = true;
    }
    if (dir_.swapMovieSize) std::swap(x0, y0), std::swap(x1, y1);
    TwipsRect r;
    r.xmin = TruncToInt32Guarded(x0), r.ymin = TruncToInt32Guarded(y0);
    r.xmax = TruncToInt32Guarded(x1), r.ymax = TruncToInt32Guarded(y1);
    return r;
  }

  void DrawBody(List* elements, SwfMovie& movie, const Shape* placeholder) {
    List body;
    AutoShapeExport2SWF(shape_, &p_, &s_, &body);
    // A link on the shape as a whole becomes part of the body; action buttons are left out here.
    // Links on parts of the text follow in WriteSprite.
    if (shape_.GetAction() && !shape_.IsActionButton()) ExportHyperlink2SWF(shape_, &p_, &body, &body);
    const Animation* a = shape_.GetAnimation();
    // The body counts as a separate background step only if the animation asks for it and there is
    // a line or a fill to show. Without an animation the flag is cleared.
    shape_.SetBackgroundWithText(a && (a->flags & kAnimationBackground) &&
                                 (shape_.HasLine(placeholder) || shape_.HasFill(placeholder)));
    for (SwfObjectItem* item : body.Items<SwfObjectItem>()) {
      // ReleaseTag takes the tag out of its item, so the tags survive when `body` is destroyed at
      // the end of this method.
      if (elements) {
        elements->Add(std::make_unique<SwfObjectItem>(item->ReleaseTag()));
      } else if (auto tag = item->ReleaseTag()) {
        movie.AddTag(std::move(tag));
      }
    }
  }

  // An opaque colour of the slide's scheme; white where the shape finds none for the index.
  SwfColor Scheme(int index) const {
    const PPTColor* c = shape_.GetColor(&p_, &s_, index);
    return c ? SwfColor(c->Red(), c->Green(), c->Blue(), 255) : SwfColor(255, 255, 255, 255);
  }

  TextDirection Direction(const TextSettings& t) const {
    uint32_t rotation = 0;
    shape_.GetProperty(Shape::kRotationProperty, rotation);
    TextDirectionInput d;
    d.rotation = int32_t(rotation);
    // Only flow value 1 counts as vertical here; any other value is laid out as horizontal text.
    d.vertical = t.flow == 1;
    d.direction = FontDirectionDegrees(t.direction);
    d.flipH = shape_.GetFlags() & Shape::kFlipHorizontalFlag;
    d.flipV = shape_.GetFlags() & Shape::kFlipVerticalFlag;
    d.groupChild = shape_.IsInGroup();
    d.slideMovie = p_.slideMovieMode;
    d.anchor = shape_.GetBounds();
    return ComputeTextDirection(d);
  }

  void LayOut(const TextBox& box, const TextSettings& t, const Shape* placeholder, int32_t topicKind) {
    (void)placeholder;
    // Computed again because SaveBackground runs only in a paragraph build; in the other cases
    // this is where dir_ is first set.
    dir_ = Direction(t);
    const int32_t fontDirection = FontDirectionDegrees(t.direction);
    left_ = t.margins[0], top_ = t.margins[1], right_ = t.margins[2], bottom_ = t.margins[3];
    // Mind the argument order: right, left, top, bottom, then y1, y2, x2, x1. It differs from the
    // order of the fields, and since the types match the compiler would not notice a swap.
    SetMargins(shape_, right_, left_, top_, bottom_, dir_.y1, dir_.y2, dir_.x2, dir_.x1, fontDirection);

    TextLayoutInput in;
    in.text = box.GetText();
    in.textBox = &box;
    in.chars = FindSheet<PPTCharSheet>(p_, s_, box.GetTextType(),
                                       [&](const StyleSheet& st) { return st.GetCharSheet(box.GetTextType()); });
    in.paras = FindSheet<PPTParaSheet>(p_, s_, box.GetTextType(),
                                       [&](const StyleSheet& st) { return st.GetParaSheet(box.GetTextType()); });
    in.fonts = &p_.fonts;
    in.defaultLanguage = p_.language;
    in.textType = box.GetTextType();
    in.rectLeft = dir_.x1, in.rectTop = dir_.y1, in.rectRight = dir_.x2, in.rectBottom = dir_.y2;
    in.marginLeft = left_, in.marginTop = top_, in.marginRight = right_, in.marginBottom = bottom_;
    in.wrap = int32_t(t.wrap);
    in.anchor = int32_t(t.anchor);
    in.topicKind = topicKind;
    // Both callbacks capture this writer. The colour one reduces a value to its scheme index and
    // looks it up for this shape and slide.
    in.resolveColor = [this](uint32_t v) { return Scheme(PPTColor::SchemeIndex(v)); };
    in.measurer = &measurer_;
    in.bulletPicture = [this](uint16_t index) { return LoadBulletPicture(index); };
    layout_ = LayOutStaticText(in);
    // Moves the items out of the layout, whose list is then cleared. layout_ stays in use for its
    // lines, shifts and text size.
    for (StaticTextItem& item : layout_.pieces) pieces_.push_back(Piece{std::move(item)});
    layout_.pieces.clear();
  }

  // The bullet picture of an index, loaded for this shape; null when the
  // index names none or the picture does not load.
  const BulletPicture* LoadBulletPicture(uint16_t index) {
    if (int64_t(index) >= p_.bulletPictures.Count()) return nullptr;
    // Built on first use. The key is pictureId without its low four bits, so 0x0020 is found under
    // index 2; of two pictures with the same key the first stays.
    if (pictureOf_.empty())
      for (BulletPicture* b : p_.bulletPictures.Items<BulletPicture>())
        pictureOf_.emplace(uint16_t(b->pictureId >> 4), b);
    auto found = pictureOf_.find(index);
    if (found == pictureOf_.end()) return nullptr;
    BulletPicture& b = *found->second;
    // Each picture is tried once per shape. An entry with empty bytes records a failure, so a
    // bullet repeated on many lines does not load again.
    if (auto made = bitmaps_.find(&b); made != bitmaps_.end()) return made->second.empty() ? nullptr : &b;
    std::unique_ptr<SwfTag> bitmap;
    // Creates the empty entry before the attempt, so that the early return below leaves the
    // failure on record.
    std::vector<uint8_t>& bytes = bitmaps_[&b];
    if (SetBulletPictureBits(b, b.bytes.data(), b.bytes.size(), &p_, bitmap) != 0x8F00 || !bitmap)
      return nullptr;
    SwfStream out;
    bitmap->Write(out);
    // The whole tag is kept as bytes, because each paragraph sprite that shows the picture needs a
    // definition of its own.
    bytes = out.ToBytes();
    return &b;
  }

  // Bullet pictures are made per shape: the next shape loads them again
  // into its own movies.
  void ForgetBulletPictures() {
    for (auto& [picture, bytes] : bitmaps_) const_cast<BulletPicture*>(picture)->loaded = false;
  }

  // Leaves x and y alone; a caller that changes the text has to realign the piece itself.
  void Measure(StaticTextItem& item) const {
    TextSize size = measurer_.Measure(*item.font, item.text);
    item.width = size.width, item.height = size.height, item.descent = size.descent;
  }

  // Splits the piece at `at` characters; the tail follows it.
  void Split(size_t index, size_t at) {
    StaticTextItem& head = pieces_[index].item;
    // The tail starts as a full copy, so it keeps line, colour, font settings, action and
    // paragraph of the head. It takes its text before the head is cut.
    Piece tail = pieces_[index];
    tail.item.text = head.text.substr(at);
    // Offsets count from the start of the text: a piece at offset 10 split at 4 leaves a tail at
    // offset 14.
    tail.item.offset = uint16_t(head.offset + at);
    head.text.resize(at);
    // Both parts are aligned to the old bottom edge, so they stay level even if measuring them
    // anew gives other heights.
    const double bottom = head.y + head.height;
    Measure(head);
    Measure(tail.item);
    head.y = bottom - head.height;
    tail.item.x = head.x + head.width;
    tail.item.y = bottom - tail.item.height;
    // Comes last because the insertion can move the elements and leave `head` dangling.
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(index) + 1, std::move(tail));
  }

  void MarkHyperlinks(const TextBox& box) {
    const List* actions = box.GetInteractiveInfos();
    if (!actions) return;
    const SwfColor linkColor = Scheme(kHyperlinkScheme);
    for (const InteractiveInfo* a : actions->Items<InteractiveInfo>()) {
      // The range is half open: lastChar is the first character after the link. Empty and reversed
      // ranges are skipped.
      const int64_t start = a->firstChar, end = a->lastChar;
      if (end <= start) continue;
      // Cuts at the link's start, then the next loop cuts at its end. For a link over 3 to 7 in a
      // piece of 10 characters, the first gives 0-3 and 3-10, the second 3-7 and 7-10. After that
      // no piece straddles an edge. The loops read the size anew each round, as Split adds pieces.
      for (size_t k = 0; k < pieces_.size(); ++k) {
        const int64_t o = pieces_[k].item.offset, n = int64_t(pieces_[k].item.text.size());
        if (start > o && start < o + n) Split(k, size_t(start - o));
      }
      for (size_t k = 0; k < pieces_.size(); ++k) {
        const int64_t o = pieces_[k].item.offset, n = int64_t(pieces_[k].item.text.size());
        if (end > o && end < o + n) Split(k, size_t(end - o));
      }
      for (Piece& piece : pieces_) {
        const int64_t o = piece.item.offset;
        // After the cuts the offset alone tells whether a piece belongs to the link. Spaces that
        // the layout added are left out, as they are not part of the text.
        if (o < start || o >= end || piece.item.addedSpace) continue;
        piece.action = a;
        piece.item.color = linkColor;
        // Only sets the flag; the bar itself comes from MakeUnderlines, which runs next.
        piece.item.font->underline = 1;
      }
    }
  }

  // Both ends are included, so `last` must be a valid index.
  bool NonBlankLine(size_t first, size_t last) const {
    for (size_t k = first; k <= last; ++k)
      for (char16_t c : pieces_[k].item.text)
        if (!IsBlank(c)) return true;
    return false;
  }

  // The bars under underlined pieces; consecutive ones of a line share
  // their level and thickness.
  std::vector<Bar> MakeUnderlines() {
    std::vector<Bar> bars;
    size_t k = 0;
    while (k < pieces_.size()) {
      if (!pieces_[k].item.font->underline) {
        ++k;
        continue;
      }
      // A run ends at a piece without underline or at the end of the line, so each line gets a
      // level of its own.
      size_t end = k;
      while (end + 1 < pieces_.size() && pieces_[end + 1].item.font->underline &&
             pieces_[end + 1].item.line == pieces_[k].item.line)
        ++end;
      double level = 0;
      const StaticTextItem* lead = nullptr;
      // The lowest level in the run wins, so that a bar does not cut through the largest text.
      // With y 100, height 250, descent 50 and no shift, the baseline is at 300 and the level at
      // 340.
      for (size_t j = k; j <= end; ++j) {
        const StaticTextItem& it = pieces_[j].item;
        // A fifth of the height above the baseline below it.
        const double l = (it.height - it.descent) * 1.2 + it.y + layout_.shiftY;
        if (!lead || l > level) level = l, lead = &it;
      }
      // A fifteenth of the height above the baseline of the piece that set the level: 200 give 13,
      // doubled to 26 for bold.
      int32_t thickness = TruncToInt32Guarded((lead->height - lead->descent) * 0.06666666666666667);
      if (lead->font->weight >= 700) thickness *= 2;
      // Centres the bar on the level: a thickness of 26 at level 340 starts at 327.
      const int32_t top = TruncToInt32Guarded(level) - thickness / 2;
      for (size_t j = k; j <= end; ++j) bars.push_back(BarOf(j, top, thickness));
      k = end + 1;
    }
    return bars;
  }

  Bar BarOf(size_t j, int32_t top, int32_t thickness) const {
    const StaticTextItem& it = pieces_[j].item;
    double width = it.width;
    const bool lastOnLine = j + 1 == pieces_.size() || pieces_[j + 1].item.line != it.line;
    // A piece measured with no width in the middle of a line is underlined up to the start of its
    // neighbour, which closes the gap in the bar.
    if (width == 0 && !lastOnLine) {
      width = pieces_[j + 1].item.x - it.x;
    } else if (lastOnLine) {
      // At the end of a line trailing blanks get no underline: for "word  " the bar is as wide as
      // "word". If the whole line is blank the full width stays, so underlined blanks remain
      // visible as a line to write on.
      size_t first = j;
      while (first > 0 && pieces_[first - 1].item.line == it.line) --first;
      size_t n = it.text.size();
      while (n > 0 && IsBlank(it.text[n - 1])) --n;
      if (n < it.text.size() && NonBlankLine(first, j))
        width = n == 0 ? 0 : measurer_.Measure(*it.font, std::u16string_view(it.text).substr(0, n)).width;
    }
    return Bar{TruncToInt32Guarded(it.x + layout_.shiftX),
               top,
               TruncToInt32Guarded(width),
               thickness,
               it.color,
               pieces_[j].paragraph};
  }

  // The bullets of the lines go to the head of the pieces; a line whose
  // only piece is a single blank shows none.
  void AddBullets() {
    std::map<uint16_t, size_t> piecesOnLine;
    // Points into pieces_, so the vector must not change until the bullets are inserted at the
    // end.
    std::map<uint16_t, const Piece*> firstOnLine;
    for (const Piece& piece : pieces_) {
      ++piecesOnLine[piece.item.line];
      firstOnLine.emplace(piece.item.line, &piece);
    }
    std::vector<Piece> bullets;
    for (StaticTextLine& line : layout_.lines) {
      if (!line.bullet) continue;
      auto first = firstOnLine.find(line.lineNumber);
      // A paragraph that consists of its end mark alone is such a line, so empty paragraphs show
      // no bullet.
      if (first != firstOnLine.end() && piecesOnLine[line.lineNumber] == 1) {
        const std::u16string& t = first->second->item.text;
        if (t.size() == 1 && IsBlank(t[0])) continue;
      }
      // Picture bullets have no glyphs and are kept apart from the pieces; WritePictureBullets
      // draws them.
      if (line.picture) {
        const StaticTextItem& b = *line.bullet;
        pictureBullets_.push_back(PictureBullet{line.picture, b.x, b.y, b.width, b.height,
                                                first != firstOnLine.end() ? first->second->paragraph : 0});
        continue;
      }
      // Moves the contents out of the layout's line, so this method can run only once per layout.
      Piece b{std::move(*line.bullet)};
      b.bullet = true;
      b.item.line = line.lineNumber;
      if (first != firstOnLine.end()) b.paragraph = first->second->paragraph;
      b.item.font->underline = 0;
      // Without this flag the bullet drops the italic, shadow and bold it would otherwise carry.
      if (!(line.flags & 4)) {
        b.item.font->italic = 0, b.item.font->shadow = 0;
        b.item.font->weight = 400;
      }
      bullets.push_back(std::move(b));
    }
    // At the head of the list the bullets get lower depths than the text. They no longer stand
    // next to the pieces of their line, which the underline runs rely on.
    pieces_.insert(pieces_.begin(), std::make_move_iterator(bullets.begin()),
                   std::make_move_iterator(bullets.end()));
  }

  // The positions are compared exactly, so even a tiny gap keeps two pieces apart. Different
  // links, fonts, colours or paragraphs also prevent a merge, since a joined piece has a single
  // value for each.
  static bool Joinable(const Piece& a, const Piece& b) {
    const StaticTextItem &x = a.item, &y = b.item;
    const SwfColor &c = x.color, &d = y.color;
    return !a.bullet && !b.bullet && x.line == y.line && x.x + x.width == y.x && *x.font == *y.font &&
           c.red == d.red && c.green == d.green && c.blue == d.blue && c.alpha == d.alpha &&
           a.action == b.action && a.paragraph == b.paragraph && x.text.size() + y.text.size() <= kMaxJoined;
  }

  void Join() {
    std::vector<Piece> joined;
    for (Piece& piece : pieces_) {
      // Compares with the last joined piece and not with the previous original one, so a long run
      // grows piece by piece until it reaches kMaxJoined.
      if (!joined.empty() && Joinable(joined.back(), piece)) {
        StaticTextItem& into = joined.back().item;
        into.text += piece.item.text;
        into.width += piece.item.width;
        into.height = std::max(into.height, piece.item.height);
      } else {
        joined.push_back(std::move(piece));
      }
    }
    pieces_ = std::move(joined);
  }

  // Heights in twips, the slot of each piece, the used flags and the fonts
  // the sprite imports.
  void AssignSlots() {
    SharedFonts& fonts = SharedFontsOf(p_);
    ConversionLog* log = Log();
    const size_t fontCount = fonts.SlotCount() / SharedFonts::kStyles;
    // Per build paragraph, the fonts its pieces show.
    std::vector<std::vector<bool>> shown(size_t(paragraphCount()), std::vector<bool>(fontCount, false));
    for (size_t n = 0; n < pieces_.size(); ++n) {
      StaticTextItem& it = pieces_[n].item;
      FontSpec& f = *it.font;
      // From here on the height is in twips: 18 becomes 400. The clamp keeps it within 16 bits:
      // 1475 would give 32777 and is held at 32767.
      f.height = int16_t(std::clamp(TruncToInt32Guarded(f.height * kTwipsPerPoint), -32768, 32767));
      // Any weight above 400 takes the bold face, a lower limit than the 700 at which underlines
      // double.
      const int style = (f.italic ? SharedFonts::kItalic : 0) | (f.weight >= 401 ? SharedFonts::kBold : 0);
      size_t font = f.fontIndex;
      // An index beyond the shared fonts falls back to the first font instead of reaching past the
      // slots.
      if (font >= fontCount) font = 0;
      pieces_[n].slot = font * SharedFonts::kStyles + size_t(style);
      if (FontSlot* slot = fonts.Slot(pieces_[n].slot); slot && !it.text.empty()) {
        slot->used = true;
        shown[size_t(pieces_[n].paragraph)][font] = true;
      }
      if (log && log->IsLevelOn(3))
        log->Debug("String #" + std::to_string(n) + " - '" + WideToUtf8(it.text) +
                       "' FontID: " + std::to_string(f.fontIndex) + ", Font: " + WideToUtf8(f.faceNameW),
                   3);
    }
    imports_.assign(shown.size(), {});
    for (size_t n = 0; n < shown.size(); ++n) {
      for (size_t slot = 0; slot < fonts.SlotCount(); ++slot) {
        // The test goes by font and not by style: a sprite that shows one style of a font imports
        // the other styles of it already marked as used too.
        if (!fonts.Slot(slot)->used || !shown[n][slot / SharedFonts::kStyles]) continue;
        FontSlot& s = fonts.Prepare(slot);
        imports_[n].emplace(s.characterId, SharedFonts::ExportName(slot / SharedFonts::kStyles,
                                                                   int(slot % SharedFonts::kStyles)));
      }
    }
    // The conditional yields a temporary, which this reference keeps alive until the end of the
    // method.
    const GlyphSource& source = Services().glyphs ? Services().glyphs : GlyphSource(GdiGlyph);
    for (Piece& piece : pieces_) {
      if (!fonts.Slot(piece.slot) || piece.item.text.empty()) continue;
      // Registers each character before MakeText looks it up with at(), which throws for a
      // character that has no entry.
      for (char16_t c : piece.item.text) fonts.Glyph(piece.slot, c, *piece.item.font, source);
      piece.characterId = fonts.Slot(piece.slot)->characterId;
    }
  }

  // The counter runs on over all sprites of the shape. Within a sprite a later placement therefore
  // lies above an earlier one.
  uint16_t NextDepth() { return depth_++; }

  void PlaceIn(SwfDefineSprite& sprite, uint16_t id, int32_t x, int32_t y, std::optional<SwfCxform> cx) {
    sprite.AddTag(std::make_unique<SwfPlaceObject2>(false, false, true, false, NextDepth(), id,
                                                    SwfMatrix::Translation(x, y), cx, 0, std::nullopt, 0));
  }

  // One DefineText2 of the piece, glyph records of at most 127 glyphs.
  std::unique_ptr<SwfDefineText2> MakeText(Piece& piece, size_t n) {
    StaticTextItem& it = piece.item;
    // The slot exists: WriteSprite passes only pieces with a character id, and those got it from
    // their slot.
    FontSlot& slot = *SharedFontsOf(p_).Slot(piece.slot);
    // The stored height can be negative, but the text record and the advances need its size.
    const int32_t height = std::abs(int32_t(it.font->height));
    auto text = std::make_unique<SwfDefineText2>(
        SwfRect(0, 0, TruncToInt32Guarded(it.width), TruncToInt32Guarded(it.height * 1.4)), SwfMatrix());
    text->AddRecord(std::make_unique<SwfTextStyleRecord>(true, true, false, false, slot.characterId,
                                                         uint16_t(height), it.color, 0, 0));
    int64_t sum = 0;
    auto glyphs = std::make_unique<SwfTextGlyphRecord>();
    for (char16_t c : it.text) {
      const CCodeTable::Entry& e = slot.glyphs.Entries()[slot.entryOf.at(c)];
      // Advances are in 1024ths of the font height: 512 at height 400 gives 200 twips. The
      // division drops the fraction, as the record holds whole twips.
      const int64_t advance = int64_t(height) * e.advance / 1024;
      // A full glyph record is closed and a style record that sets just the x offset follows, so
      // the next glyphs continue at the sum of the advances so far. Joined pieces stay within one
      // record; a long piece from the layout may need several.
      if (glyphs->Count() == SwfTextGlyphRecord::kMaxGlyphs) {
        text->AddRecord(std::move(glyphs));
        text->AddRecord(std::make_unique<SwfTextStyleRecord>(false, false, true, false, 0, 0, SwfColor(),
                                                             int16_t(std::clamp<int64_t>(sum, -32768, 32767)),
                                                             0));
        glyphs = std::make_unique<SwfTextGlyphRecord>();
      }
      glyphs->AddGlyph(uint16_t(e.glyphIndex), uint16_t(advance));
      sum += advance;
    }
    text->AddRecord(std::move(glyphs));
    // The width only grows, to cover the glyphs as written. The link button and the saved
    // paragraph and topic sizes use the new value.
    if (double(sum) > it.width) {
      if (Log() && Log()->IsLevelOn(3))
        Log()->Debug("Changing Text Width for string " + std::to_string(n) + " from " +
                         std::to_string(int16_t(TruncToInt32Guarded(it.width))) + " to " +
                         std::to_string(sum),
                     3);
      it.width = double(sum);
    }
    return text;
  }

  void WriteBar(SwfDefineSprite& sprite, const Bar& bar) {
    auto shape = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, bar.width, bar.thickness));
    const uint32_t fill = shape->AddSolidFill(bar.color);
    shape->FinishStyles();
    shape->AddShapeRecord(std::make_unique<SwfStyleChangeRecord>(false, true, false, true, 0, 0, 0, fill, 0));
    // Relative edges that lead around the rectangle and back to its start. Those of no length are
    // left out, which happens for a bar without width or thickness.
    const int32_t edges[4][2] = {{bar.width, 0}, {0, bar.thickness}, {-bar.width, 0}, {0, -bar.thickness}};
    for (const auto& e : edges)
      if (e[0] != 0 || e[1] != 0) shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(e[0], e[1]));
    shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
    // Read before the move below, after which `shape` is null.
    const uint16_t id = shape->GetCharacterID();
    sprite.AddTag(std::move(shape));
    PlaceIn(sprite, id, bar.x, bar.top, std::nullopt);
  }

  // The sprite of build paragraph `paragraph` (the whole text without a
  // paragraph build) and its placements.
  // The bitmaps of the paragraph's picture bullets, each defined once in
  // the sprite, and a rectangle filled with the picture for each bullet.
  void WritePictureBullets(SwfDefineSprite& sprite, int32_t paragraph) {
    // Starts empty for each sprite, so a picture used by several bullets of it is defined once and
    // then reused.
    std::map<const BulletPicture*, bool> defined;
    for (const PictureBullet& b : pictureBullets_) {
      if (b.paragraph != paragraph) continue;
      if (!defined[b.picture]) {
        sprite.AddTag(std::make_unique<CopiedTag>(bitmaps_.at(b.picture)));
        defined[b.picture] = true;
      }
      // At least one twip, so that a tiny bullet still has an area to fill.
      const int32_t w = std::max(1, TruncToInt32Guarded(b.width)),
                    h = std::max(1, TruncToInt32Guarded(b.height));
      auto shape = std::make_unique<SwfDefineShape3>(SwfRect(0, 0, w, h));
      // The fill matrix maps bitmap pixels to twips: a picture 20 pixels wide in a bullet of 400
      // twips gets the scale 20.
      const float sx = float(double(w) / b.picture->pixelWidth),
                  sy = float(double(h) / b.picture->pixelHeight);
      const uint32_t fill = shape->AddFillStyle(
          std::make_unique<SwfBitmapFill>(false, b.picture->bitmapId, SwfMatrix::Scale(sx, sy)));
      shape->FinishStyles();
      shape->AddShapeRecord(
          std::make_unique<SwfStyleChangeRecord>(false, true, false, true, 0, 0, 0, fill, 0));
      for (const auto& e : {std::pair{w, 0}, std::pair{0, h}, std::pair{-w, 0}, std::pair{0, -h}})
        shape->AddShapeRecord(std::make_unique<SwfStraightEdge>(e.first, e.second));
      shape->AddShapeRecord(std::make_unique<SwfEndShapeRecord>());
      const uint16_t id = shape->GetCharacterID();
      sprite.AddTag(std::move(shape));
      PlaceIn(sprite, id, TruncToInt32Guarded(b.x + layout_.shiftX),
              TruncToInt32Guarded(b.y + layout_.shiftY), std::nullopt);
    }
  }

  void WriteSprite(List* elements, SwfMovie& movie, const std::vector<Bar>& bars, const Shape* placeholder,
                   const TextBox& box, int32_t paragraph) {
    auto sprite = std::make_unique<SwfDefineSprite>();
    const auto& imports = imports_[size_t(paragraph)];
    if (!imports.empty()) {
      // The import comes before the texts because they refer to the fonts by the character ids it
      // assigns.
      auto import = std::make_unique<SwfImportAssets>("fonts/" + p_.fontMovieName + ".swf");
      for (const auto& [id, name] : imports) import->AddAsset(std::make_unique<SwfAssetEntry>(id, name));
      sprite->AddTag(std::move(import));
    }
    uint16_t buttonDepth = kFirstButtonDepth;
    for (size_t n = 0; n < pieces_.size(); ++n) {
      Piece& piece = pieces_[n];
      StaticTextItem& it = piece.item;
      if (it.text.empty() || !piece.characterId || piece.paragraph != paragraph) continue;
      // Must precede the button below, as it may widen the piece that the button has to cover.
      auto text = MakeText(piece, n);
      const uint16_t id = text->GetCharacterID();
      sprite->AddTag(std::move(text));
      const int32_t x = TruncToInt32Guarded(it.x + layout_.shiftX),
                    y = TruncToInt32Guarded(it.y + layout_.shiftY);
      // The same character is placed twice, the shadow first and so beneath. It is offset by a
      // twentieth of the font height, 20 twips at 400. The transform multiplies the colour by 0
      // and adds 192, which gives the same grey for any text colour.
      if (it.font->shadow) {
        const int32_t d = it.font->height / 20;
        PlaceIn(*sprite, id, x + d, y + d, SwfCxform(true, true, 0, 0, 0, 255, 192, 192, 192, 0));
      }
      PlaceIn(*sprite, id, x, y, std::nullopt);
      if (piece.action) {
        // Other kinds of action have no hyperlink record, and the button gets null for it.
        const Hyperlink* link = piece.action->action == InteractiveInfo::kHyperlink
                                    ? p_.FindHyperlink(int32_t(piece.action->hyperlinkRef))
                                    : nullptr;
        CreateButton(shape_, &p_, sprite.get(), buttonDepth--, piece.action, link, x, y,
                     TruncToInt32Guarded(it.width), TruncToInt32Guarded(it.height));
      }
    }
    for (const Bar& bar : bars)
      if (bar.paragraph == paragraph) WriteBar(*sprite, bar);
    WritePictureBullets(*sprite, paragraph);
    sprite->AddTag(std::make_unique<SwfShowFrame>());

    const uint16_t spriteId = sprite->GetCharacterID();
    const std::unique_ptr<SwfMatrix> matrix = CreateTextMatrix(shape_, dir_.matrixRect, dir_.matrixAngle);
    std::vector<std::unique_ptr<SwfPlaceObject2>> shadows;
    // Stays 0 if neither the shape nor its placeholder sets the property, and 0 is the value that
    // allows shadows. "Other" text on a filled shape gets none in any case.
    uint32_t shadowType = 0;
    if (!shape_.GetProperty(Shape::kShadowTypeProperty, shadowType) && placeholder)
      placeholder->GetProperty(Shape::kShadowTypeProperty, shadowType);
    if (shadowType == 0 && !(box.GetTextType() == kOtherText && shape_.HasFill(placeholder)))
      shadows = CreateShadowPlacements(shape_, spriteId, &p_, &s_, *matrix);
    // The depth rises once per shape, after the shadows of the first sprite are made. Later
    // paragraphs reuse it without a clash, because each has a movie of its own.
    if (paragraph == 0) shape_.SetDepth(uint16_t(shape_.GetDepth() + 1));
    auto place = std::make_unique<SwfPlaceObject2>(false, false, true, false, shape_.GetDepth(), spriteId,
                                                   *matrix, std::nullopt, 0, std::nullopt, 0);
    // The sprite's definition has to precede the placements that refer to it. The shadows go
    // before the text itself.
    EmitTag(elements, &movie, std::move(sprite));
    for (auto& s : shadows) EmitTag(elements, &movie, std::move(s));
    EmitTag(elements, &movie, std::move(place));
  }

  void UpdateShape() {
    shape_.SetParagraphCount(uint16_t(paragraphCount()));
    // Gives each paragraph the shape's bounds for a start; in a paragraph build SaveParagraphs
    // replaces them with the real rectangles.
    shape_.ParagraphRects().assign(size_t(paragraphCount()), shape_.GetSwfBounds());
    const double width = dir_.x2 - dir_.x1, height = dir_.y2 - dir_.y1;
    TwipsRect r;
    // The bounds start as the text rectangle and grow where the text runs over. With width 2000, a
    // longest line of 2100, no shift and a left margin of 160, xmax is 2260.
    r.xmin = TruncToInt32Guarded(std::min(0.0, layout_.shiftX + left_));
    r.ymin = TruncToInt32Guarded(std::min(0.0, layout_.shiftY + top_));
    r.xmax = TruncToInt32Guarded(std::max(width, layout_.maxLineWidth + layout_.shiftX + left_));
    r.ymax = TruncToInt32Guarded(std::max(height, layout_.textHeight + layout_.shiftY + top_));
    shape_.ExtendSwfBounds(r);
  }

  void ResetTimings() {
    const Animation* a = shape_.GetAnimation();
    // Timings are left alone for automatic animations and on slides without this tag.
    if (!a || (a->flags & kAnimationAutomatic) || !s_.FindTag("_QVSLPTMG_", nullptr)) return;
    // One timing per paragraph and one more if the body appears as its own step: three paragraphs
    // on a filled background need four.
    shape_.ResetParagraphTiming(shape_.GetParagraphCount() + (shape_.HasBackgroundWithText() ? 1 : 0));
  }

  // A table-of-contents entry or tip is as large as its text, and tells
  // the player where its text rectangle lies, in pixels.
  void TopicSize(SwfMovie& movie, int32_t& width, int32_t& height) const {
    double right = 0, bottom = 0;
    for (const Piece& piece : pieces_) {
      // Measured from the origin and not from the leftmost piece, so the space before the text
      // counts towards the size.
      right = std::max(right, piece.item.x + piece.item.width);
      bottom = std::max(bottom, piece.item.y + piece.item.height * 1.4);
    }
    // The 80 twips add 4 pixels of room at the right.
    width = TruncToInt32Guarded(right + 80), height = TruncToInt32Guarded(bottom);
    auto action = std::make_unique<SwfDoAction>();
    const std::pair<const char*, double> values[] = {{"_QVoffsetX", dir_.x1},
                                                     {"_QVoffsetY", dir_.y1},
                                                     {"_QVoffsetW", dir_.x2 - dir_.x1},
                                                     {"_QVoffsetH", dir_.y2 - dir_.y1}};
    for (const auto& [name, twips] : values) {
      // The order of the pushes is fixed: SetVariable takes the value from the top of the stack
      // and the name from below it.
      action->AddAction(std::make_unique<SwfActionPush>(std::string(name)));
      // Twenty twips make a pixel, so 160 becomes 8; fractions are cut off.
      action->AddAction(std::make_unique<SwfActionPush>(TruncToInt32Guarded(twips * 0.05)));
      action->AddAction(std::make_unique<SwfActionSetVariable>());
    }
    movie.AddTag(std::move(action));
  }

  void SaveMovie(SwfMovie& movie, int32_t topicKind) {
    shape_.ExtendBoundsForLineAndShadow(&p_, nullptr);
    int32_t width = TruncToInt32Guarded(dir_.x2), height = TruncToInt32Guarded(dir_.y2);
    if (dir_.swapMovieSize) std::swap(width, height);
    // Runs before the frame is closed, because it also adds an action to the movie. It replaces
    // the size taken from the text rectangle.
    if (topicKind == 1 || topicKind == 2) TopicSize(movie, width, height);
    movie.AddTag(std::make_unique<SwfShowFrame>());
    const int kind = topicKind == 1 ? 2 : topicKind == 2 ? 3 : 1;
    SaveElementMovie(movie, GenerateFileName(shape_, &p_, &s_, kind), width, height, Log());
  }

  Shape& shape_;
  Presentation& p_;
  Slide& s_;
  // Bound once at construction to the service's measurer or the default one, so layout, splitting
  // and underlines measure alike.
  const TextMeasurer& measurer_ = Services().measurer ? *Services().measurer : DefaultTextMeasurer();
  TextDirection dir_;
  // The margins in twips as SetMargins was given them; UpdateShape uses left and top again for the
  // bounds.
  double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  TextLayout layout_;
  std::vector<Piece> pieces_;
  // Per build paragraph: character id -> export name of the fonts it shows.
  std::vector<std::map<uint16_t, std::string>> imports_;
  bool building_ = false;
  BuildParagraphs paragraphs_;
  // Bullet pictures by record instance; the bitmap bytes of each picture
  // this shape tried (empty when it did not load).
  std::map<uint16_t, BulletPicture*> pictureOf_;
  // Filled during layout and read again when the sprites are written, so it must last for the
  // whole of Run.
  std::map<const BulletPicture*, std::vector<uint8_t>> bitmaps_;
  std::vector<PictureBullet> pictureBullets_;
  uint16_t depth_ = 1;                    // placements inside the sprite
  // Owned here because the pieces' link pointers and the layout refer to this text until the
  // sprites are written.
  std::unique_ptr<TextBox> substituted_;  // the text with its fields filled
};

}  // namespace

// Replaces the whole set, so a member left empty goes back to the built-in measurer or glyph
// source, or to no observer.
void SetStaticTextServices(StaticTextServices services) { Services() = std::move(services); }
const StaticTextServices& GetStaticTextServices() { return Services(); }

void StaticTextExport2SWF(Shape& shape, Presentation* p, Slide* s, List* elements, SwfMovie* movie,
                          int32_t mode) {
  Guarded("Shape::StaticTextExport2SWF", [&] {
    // A shape without a text box writes nothing here, not even its body. The test comes first, so
    // such a shape raises no error for a missing presentation or slide.
    if (!shape.GetTextBox()) return;
    if (!p || !s)
      throw WException("No presentation or slide for the text", "", "Shape::StaticTextExport2SWF", 0);
    // The writer lives for this one call; `mode` arrives in Run as topicKind, where 1 and 2 select
    // the topic sizes and file names.
    StaticTextWriter(shape, *p, *s).Run(elements, movie, mode);
  });
}
