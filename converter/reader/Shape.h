// One OfficeArt shape of a slide, master or notes page, as the slide import
// fills it from the shape's records: its ids, anchor, properties, text,
// build effect and action, and the state the export passes keep on it
// (SWF bounds, placement depth, paragraph builds and timings).
//
// Units: anchors are master units (576 an inch); SWF bounds and drawing
// boxes are twips. A master unit is SlideScale twips; conversions multiply
// in double precision and truncate toward zero.
//
// The model exports nothing: the shape export (converter/shapes/ShapeExport.h
// and the headers it names) takes a shape as its first argument.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/List.h"
#include "converter/reader/Object.h"

class Animation;
class BulletInfo;
class ConversionLog;
class HashTable;
class InteractiveInfo;
class PPTColor;
class Presentation;
class Slide;
class Sound;
class TextBox;

// Twips per master unit: 25/9.
inline constexpr double SlideScale = 2.7777777777777777;

// A box (left, top, right, bottom): master units for anchors, twips for
// drawing boxes.
struct ShapeRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ShapeRect&) const = default;
};

// A rectangle in twips, in the order SWF keeps bounds.
struct TwipsRect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool operator==(const TwipsRect&) const = default;
};

// Master units to twips: trunc(units x SlideScale), held to 32 bits.
int32_t ToTwips(int64_t masterUnits);

class Shape : public Object {
public:
  // Shape-record flags.
  static constexpr uint32_t kGroupFlag = 0x1;
  static constexpr uint32_t kPatriarchFlag = 0x4;
  static constexpr uint32_t kFlipHorizontalFlag = 0x40;
  static constexpr uint32_t kFlipVerticalFlag = 0x80;
  static constexpr uint32_t kHasAnchorFlag = 0x200;
  static constexpr uint32_t kBackgroundFlag = 0x400;

  // OfficeArt properties the model reads.
  static constexpr uint16_t kRotationProperty = 4;   // 16.16 degrees
  static constexpr uint16_t kPictureProperty = 260;  // BLIP to display, 1-based
  static constexpr uint16_t kFillTypeProperty = 384;
  static constexpr uint16_t kFillOpacityProperty = 386;   // 16.16
  static constexpr uint16_t kFillBooleansProperty = 447;  // use 0x100000, filled 0x10
  static constexpr uint16_t kLineWidthProperty = 459;     // EMU
  static constexpr uint16_t kLineBooleansProperty = 511;  // use 0x80000, line 0x8
  static constexpr uint16_t kShadowTypeProperty = 512;    // 0 offset shadow
  static constexpr uint16_t kShadowOffsetXProperty = 517;
  static constexpr uint16_t kShadowOffsetYProperty = 518;
  static constexpr uint16_t kShadowBooleansProperty = 575;  // shadow on 0x2
  static constexpr uint16_t kShapeBooleansProperty = 959;   // hidden 0x2

  static constexpr uint32_t kNoExternalObject = 0xFFFF;
  // Picture index of a shape without a picture of its own.
  static constexpr int32_t kNoPicture = 9999;
  // Placement depth of a new shape.
  static constexpr uint16_t kFirstDepth = 2;

  // Shape id 0, flags 0, a rectangle.
  Shape();
  Shape(uint32_t shapeId, uint32_t flags, uint32_t shapeType);
  ~Shape() override;
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  // Slot 1 answers the OfficeArt shape id, which lists find shapes by; the
  // object id stays available as Object::GetId.
  int32_t GetId() const override { return static_cast<int32_t>(shapeId_); }
  uint32_t GetShapeId() const { return shapeId_; }
  uint32_t GetFlags() const { return flags_; }
  uint32_t GetShapeType() const { return shapeType_; }
  // The export draws a picture frame whose picture is not listed as a
  // rectangle, for the length of that drawing.
  void SetShapeType(uint32_t type) { shapeType_ = type; }
  // "Printing Shape: ID: .. Type: .. Flags: 0x........" at debug level 3.
  void Print(ConversionLog* log) override;

  // Slot 10: the pictures already defined in the element movie of the
  // outermost group around the shape; null outside a group.
  virtual List* GetDefinedPictures();
  // Slots 11 and 12: the shape's XML text and one blank.
  virtual std::string GetGroupTextA() const;
  virtual std::u16string GetGroupText() const;
  // Slot 13: a group's child list; null for a plain shape.
  virtual List* GetChildren() { return nullptr; }
  // Slot 14. The export asks it of every shape it draws, writes or enters
  // in the lesson file, and takes a group's way for a group.
  virtual bool IsGroup() const { return false; }
  // The text box's text, XML-escaped in 8-bit text / unchanged; empty
  // without a text box.
  std::string GetXMLTextA() const;
  std::u16string GetXMLTextW() const;

  // The companion that plays the sound of the shape's build effect: same
  // id, anchor and properties, type 1, not a background, not drawn, depth
  // 1, the build effect hidden (0x1000) with its sound moved into the
  // companion's sound reference. A shape without build effect gives a
  // companion without one.
  std::unique_ptr<Shape> CloneForSeparateExport() const;

  // What the slide import sets.
  void SetTextBox(std::unique_ptr<TextBox> textBox);
  TextBox* GetTextBox() const { return textBox_.get(); }
  void SetPropertyTable(std::unique_ptr<HashTable> table);
  HashTable* GetPropertyTable() const { return properties_.get(); }
  void SetAnimation(std::unique_ptr<Animation> animation);
  Animation* GetAnimation() const { return animation_.get(); }
  void SetAction(std::unique_ptr<InteractiveInfo> action);
  InteractiveInfo* GetAction() const { return action_.get(); }
  void SetPlaceholder() { placeholder_ = true; }
  bool IsPlaceholder() const { return placeholder_; }
  void SetOEShape() { oeShape_ = true; }
  bool IsOEShape() const { return oeShape_; }
  void SetExternalObjectRef(uint32_t ref) { externalObjectRef_ = ref; }
  uint32_t GetExternalObjectRef() const { return externalObjectRef_; }
  void SetFieldFlag() { fieldFlag_ = true; }
  bool HasFieldFlag() const { return fieldFlag_; }
  void AddBulletExtension(std::unique_ptr<BulletInfo> info);
  // Null until the first extension is added.
  List* GetBulletExtensions() const { return bulletExtensions_.get(); }

  // Anchor and bounds.
  const ShapeRect& GetBounds() const { return anchor_; }
  void SetBounds(const ShapeRect& anchor) { anchor_ = anchor; }
  // All four anchor values 0, or left = right and top = bottom.
  bool HasEmptyBounds() const;
  // The anchor from a client anchor (16-bit values) or a child anchor; the
  // SWF bounds become (0, width, 0, height) in twips, the set flag as it
  // was.
  void SetBoundsFromClientAnchor(int16_t top, int16_t left, int16_t right, int16_t bottom);
  void SetBoundsFromChildAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const TwipsRect& GetSwfBounds() const { return swfBounds_; }
  bool AreSwfBoundsSet() const { return swfBoundsSet_; }
  // Unites the bounds with the rectangle once they hold anything (set, or
  // a value other than 0); bounds that are all 0 and not set take the
  // rectangle as it is and stay unset.
  void ExtendSwfBounds(const TwipsRect& rect);
  // The box the outline is drawn into, in twips. A shape turned by about a
  // quarter (45 to 135 or 225 to 315 degrees) keeps its anchor with width
  // and height exchanged: with `turn` (drawing into a slide movie) the box
  // is turned about its centre, otherwise transposed. A shape drawn inside
  // a group keeps its anchor.
  ShapeRect GetDrawRect(bool turn) const;
  // Extends the SWF bounds by half the line width on every side and, when
  // no rectangle is given (the drawing box is taken then), by an offset
  // shadow.
  void ExtendBoundsForLineAndShadow(const Presentation* presentation, const TwipsRect* rect);

  // Export state.
  void SetParent(Shape* group) { parent_ = group; }
  Shape* GetParent() const { return parent_; }
  void SetInGroup() { inGroup_ = true; }
  bool IsInGroup() const { return inGroup_; }
  void ClearDrawable() { drawable_ = false; }
  bool IsDrawable() const { return drawable_; }
  uint16_t GetDepth() const { return depth_; }
  void SetDepth(uint16_t depth) { depth_ = depth; }
  int32_t GetNestingDepth() const { return nestingDepth_; }
  void SetNestingDepth(int32_t depth) { nestingDepth_ = depth; }
  int32_t GetPictureIndex() const { return pictureIndex_; }
  void SetPictureIndex(int32_t index) { pictureIndex_ = index; }
  bool HasBackgroundWithText() const { return backgroundWithText_; }
  void SetBackgroundWithText(bool on) { backgroundWithText_ = on; }
  bool IsReplacementLookedUp() const { return replacementLookedUp_; }
  const std::string& GetReplacementPath() const { return replacementPath_; }
  // Marks the look-up done; an empty path means no replacement.
  void SetReplacement(std::string path);
  uint32_t GetAnimationSoundRef() const { return companionSoundRef_; }

  // Paragraph builds.
  uint16_t GetParagraphCount() const { return paragraphCount_; }
  void SetParagraphCount(uint16_t count) { paragraphCount_ = count; }
  std::vector<TwipsRect>& ParagraphRects() { return paragraphRects_; }
  const std::vector<TwipsRect>& ParagraphRects() const { return paragraphRects_; }
  // Ignored at or beyond the vector's size.
  void SetParagraphRect(const TwipsRect& rect, size_t index);
  std::vector<int32_t>& ParagraphStarts() { return paragraphStarts_; }
  std::vector<int32_t>& ParagraphEnds() { return paragraphEnds_; }
  const std::vector<int32_t>& ParagraphStarts() const { return paragraphStarts_; }
  const std::vector<int32_t>& ParagraphEnds() const { return paragraphEnds_; }
  // False with an action, without text or without build effect; else by
  // the build type: 0 and 254 no, 1 only when the background builds (flag
  // 0x4000), any other yes.
  bool BuildsByParagraph() const;
  bool IsBuildReversed() const;

  // Paragraph start times in milliseconds, each with a "stored" mark.
  // Zeroed arrays of `count` entries; none for a count of 0 or less.
  void ResetParagraphTiming(int32_t count);
  bool HasTimingArray() const { return !paragraphTimes_.empty(); }
  int32_t GetParagraphTimingCount() const { return static_cast<int32_t>(paragraphTimes_.size()); }
  // Stores the time and marks it; an index outside 0..count-1 is ignored.
  void SetParagraphTiming(int32_t index, float milliseconds);
  float GetParagraphTime(int32_t index) const;
  bool IsParagraphTimeSet(int32_t index) const;

  // Types.
  bool IsWordArtType() const { return shapeType_ >= 136 && shapeType_ <= 175; }
  bool IsActionButton() const { return shapeType_ >= 189 && shapeType_ <= 200; }
  bool IsHidden() const;
  // Sets the hidden bit, making the property (and the table) when missing.
  void SetIsHidden();

  // Type tests against the presentation's media.
  // The external object is a sound entry whose sound has been exported.
  bool IsSound(const Presentation& presentation) const;
  // The external object is a control whose movie has been written.
  bool IsFlash(const Presentation& presentation) const;
  // The external object is a linked file.
  bool IsLinkedPicture(const Presentation& presentation) const;
  // The picture list holds the picture of property 260 (else of the
  // shape's picture index).
  bool PictureIsListed(const Presentation& presentation) const;
  // A picture of its own that is not a sound, a sound companion or a Flash
  // object.
  bool IsPicture(const Presentation& presentation) const;
  Sound* GetSound(const Presentation& presentation, uint32_t soundRef) const;
  // The sound list holds the sound and it has been exported.
  bool HasAnimationSound(const Presentation& presentation, uint32_t soundRef) const;
  // A sound that starts by itself and is the slide's narration: of the
  // slide's narration order, or of any order while the slide's limit is
  // below it.
  bool IsSlideNarration(const Presentation& presentation, int32_t narrationOrder,
                        int32_t narrationOrderLimit) const;

  // Properties. A shape without a table has none: reads fail, writes do
  // nothing and answer false.
  bool GetProperty(uint16_t id, uint32_t& value) const;
  bool SetProperty(uint16_t id, uint32_t value);
  // Writes the line (fill) booleans back with their use bit; `on` also
  // turns the line (fill) on.
  void EnableLine(bool on);
  void EnableFill(bool on);
  void SetFillBooleans(uint32_t value) { SetProperty(kFillBooleansProperty, value); }
  // The line (fill) bit of the shape's booleans where their use bit is
  // set, else of the fallback's (a master placeholder), else true.
  bool HasLine(const Shape* fallback) const;
  bool HasFill(const Shape* fallback) const;
  // Property 384 of the shape, else of the fallback, else 0.
  uint32_t GetFillType(const Shape* fallback) const;
  // Property 386 of the shape, else of the fallback, as 0..255; 255
  // without either.
  int32_t GetFillOpacity(const Shape* fallback) const;
  void SetFillOpacity(int32_t alpha);

  // Colours. The scheme colour of an index (0 to 7) that applies to the
  // slide, owned by the scheme.
  const PPTColor* GetColor(const Presentation* presentation, const Slide* slide, int index) const;
  // Property 388 of the shape, else of the fallback, as 0..255; 255
  // without either.
  int32_t GetFillBackOpacity(const Shape* fallback) const;

  // The copy of a master's header/footer placeholder that a slide shows:
  // id, flags without the background bit, type, anchor, drawable flag, a
  // header/footer copy of the text box and a copy of the properties; the
  // rest as a new shape has it.
  std::unique_ptr<Shape> CreateHFShape() const;

private:
  bool HasBooleanBit(uint16_t id, uint32_t useBit, uint32_t bit, const Shape* fallback) const;

  uint32_t shapeId_;
  ShapeRect anchor_;
  TwipsRect swfBounds_;
  bool swfBoundsSet_ = false;
  uint32_t shapeType_;
  std::unique_ptr<TextBox> textBox_;
  uint32_t flags_;
  std::unique_ptr<HashTable> properties_;
  uint16_t depth_ = kFirstDepth;
  bool placeholder_ = false;
  std::unique_ptr<Animation> animation_;
  bool oeShape_ = false;
  uint32_t externalObjectRef_ = kNoExternalObject;
  bool fieldFlag_ = false;
  std::unique_ptr<InteractiveInfo> action_;
  uint16_t paragraphCount_ = 0;
  std::vector<TwipsRect> paragraphRects_;
  std::vector<int32_t> paragraphStarts_, paragraphEnds_;
  bool drawable_ = true;
  bool inGroup_ = false;
  uint32_t companionSoundRef_ = 0;
  Shape* parent_ = nullptr;  // borrowed: the group that exports the shape
  int32_t nestingDepth_ = 0;
  bool replacementLookedUp_ = false;
  std::string replacementPath_;
  std::vector<float> paragraphTimes_;
  std::vector<uint8_t> paragraphTimeSet_;
  int32_t pictureIndex_ = kNoPicture;
  bool backgroundWithText_ = false;
  std::unique_ptr<List> bulletExtensions_;
};

// The anchor records of an open group, as the slide import keeps them: the
// client anchor (16-bit), the child anchor (the group's rectangle) and the
// id of the group shape they belong to.
class ShapeAnchor : public Object {
public:
  explicit ShapeAnchor(uint32_t groupShapeId) : groupShapeId(groupShapeId) {}
  void SetClientAnchor(int16_t left, int16_t top, int16_t right, int16_t bottom);
  // Two words of a client anchor: top in the low and left in the high half
  // of the first, right and bottom likewise in the second.
  void SetClientAnchorPacked(uint32_t first, uint32_t second);
  void SetChildAnchor(int32_t left, int32_t top, int32_t right, int32_t bottom);

  int16_t clientTop = 0, clientLeft = 0, clientRight = 0, clientBottom = 0;
  int32_t childLeft = 0, childTop = 0, childRight = 0, childBottom = 0;
  uint32_t groupShapeId;
  uint32_t further1 = 0, further2 = 0;
};

// A name and value tag of a slide or of one of its shapes.
class Tag : public Object {
public:
  Tag() = default;
  const std::string& GetName() const { return name_; }
  std::string GetValue() const { return value_; }
  void SetName(std::string name) { name_ = std::move(name); }
  void SetValue(std::string value) { value_ = std::move(value); }
  // The shape the tag belongs to; null for a tag of the slide itself.
  Shape* GetShape() const { return shape_; }
  void SetShape(Shape* shape) { shape_ = shape; }

private:
  std::string name_, value_;
  Shape* shape_ = nullptr;  // borrowed
};
