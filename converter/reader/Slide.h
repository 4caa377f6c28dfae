// Slides, masters and notes pages of the document model. The document pass
// makes each at its persist offset and hands it its outline texts; the
// slide then reads its own container (Slide::Import): its shapes and
// groups with their anchors, property tables and texts, its tags,
// header/footer settings, transition, colour schemes, old-style builds,
// actions and PowerPoint 2002 effects.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/Shape.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/XPAnimation.h"

class Storage;
class Presentation;
class TimelinePart;
struct InstanceInfo;
struct InteractiveObjectInfo;

// The slide owns the records of its SWF instances, its interactive objects
// and its timeline; their types live with the timeline (converter/timeline/)
// and the model never looks inside. Each record carries the function that
// frees it, given where it is made (MakeExportOwned), so that the model
// links without the export.
template <class T>
using ExportOwned = std::unique_ptr<T, void (*)(T*)>;
template <class T>
ExportOwned<T> MakeExportOwned(std::unique_ptr<T> record) {
  return ExportOwned<T>(record.release(), [](T* r) { delete r; });
}
using InstanceMap = std::multimap<std::string, ExportOwned<InstanceInfo>>;

// What the slide list says of a slide: the stream offset of its container,
// the persist flags, the number of its outline texts and its id.
struct SlidePersistRef {
  uint32_t offset = 0;
  uint32_t flags = 0;
  uint32_t textCount = 0;
  int32_t slideId = 0;
};

class Slide : public Object {
public:
  // Slide flags (SlideAtom): the slide shows the master's objects, uses
  // its colour scheme, uses its background.
  static constexpr uint32_t kFollowMasterObjects = 0x1, kFollowMasterScheme = 0x2,
                            kFollowMasterBackground = 0x4;

  Slide(const SlidePersistRef& ref, Storage* storage);
  ~Slide() override;

  // The slide id, not the object id.
  int32_t GetId() const override { return slideId_; }
  // Takes an outline text box of the slide list (Slide::AddObject).
  void Add(std::unique_ptr<Object> object) override;
  // Reads the slide's container at its persist offset. A damaged record is
  // logged and what could be read stays.
  GStream* Import(GStream* stream, List* unknown, ConversionLog* log) override;
  std::unique_ptr<Object> Clone() const override { return nullptr; }
  // A notes page keeps the id of its slide; other slides ignore it.
  virtual void SetSlideRef(uint32_t) {}
  virtual uint32_t GetSlideRef() const { return 0; }

  bool IsMaster() const { return isMaster_; }
  uint32_t GetOffset() const { return persistOffset_; }
  uint32_t GetMasterId() const { return masterId_; }
  uint32_t GetNotesId() const { return notesId_; }
  uint32_t GetSlideFlags() const { return slideFlags_; }
  // Settings the slide atom gives, for slides made outside a file.
  void SetSlideFlags(uint32_t flags) { slideFlags_ = flags; }
  void SetMasterId(uint32_t id) { masterId_ = id; }
  void SetLayout(uint32_t layout) { layout_ = layout; }
  uint32_t GetTextCount() const { return textCount_; }
  uint32_t GetLayout() const { return layout_; }
  const uint8_t* GetPlaceholderTypes() const { return placeholderTypes_; }
  const SlideTransition* GetTransition() const { return transition_.get(); }
  bool HasTransition() const { return transition_ != nullptr; }
  // The transition of a slide made outside a file.
  void SetTransition(std::unique_ptr<SlideTransition> transition) { transition_ = std::move(transition); }
  // Hidden in the slide show: bit 0x40000 of the transition's type word.
  bool IsHidden() const;
  // The header/footer settings and texts of the slide's HeadersFooters
  // container, and the record made from its own HeadersFootersAtom (null
  // when it has none).
  HeaderFooter& GetHeaderFooter() { return headerFooter_; }
  const HeaderFooter& GetHeaderFooter() const { return headerFooter_; }
  HeaderFooter* GetOwnHeaderFooter() const { return ownHeaderFooter_.get(); }
  // The text master styles of a master's TxMasterStyleAtoms; null until the
  // first.
  StyleSheet* GetStyleSheet() const { return styleSheet_.get(); }
  StyleSheet& MakeStyleSheet();
  // The colour schemes, the most recently read first.
  List& GetColorSchemes() { return colorSchemes_; }
  const List& GetColorSchemes() const { return colorSchemes_; }
  // The outline text boxes handed over by the document pass, in order.
  List& GetObjects() { return objects_; }
  const List& GetObjects() const { return objects_; }
  // The top-level shapes in drawing order; a group holds its children.
  List& GetShapes() { return shapes_; }
  const List& GetShapes() const { return shapes_; }
  std::vector<std::unique_ptr<Tag>>& GetTags() { return tags_; }
  std::vector<std::unique_ptr<XPAnimation>>& GetEffects() { return effects_; }
  const std::vector<std::unique_ptr<XPAnimation>>& GetEffects() const { return effects_; }

  // The first top-level shape whose text box has the text type; a centre
  // title falls back to a title, a centre, half or quarter body to a body.
  Shape* FindShapeByTextType(int32_t textType);
  // The first top-level shape with the id, or null.
  Shape* FindShape(uint32_t shapeId) const;
  // The first tag of the shape (null: of the slide itself) whose name is
  // the name, ignoring case.
  Tag* FindTag(const std::string& name, const Shape* shape) const;
  // The XML text of the first top-level shape whose text is a title, a
  // centre title or a centre body; empty without one.
  std::string GetSlideTitle() const;
  // The same text unescaped and wide, from the outline texts and the shapes'
  // texts: what the title placeholder shows.
  std::u16string GetTitle() const;
  // Outline texts first, then the texts of the top-level shapes, and with
  // groups those of the shapes inside groups where their group stands.
  std::vector<const TextBox*> GetTexts(bool withGroups = true) const;
  // A shape animated by a 2002 effect on a text range builds by paragraph.
  void SetShapeTextBuild(uint32_t shapeId);
  bool HasAnimations() const { return hasAnimations_; }
  void SetHasAnimations() { hasAnimations_ = true; }

  // Records of the lesson pass and the timeline, keyed by instance name
  // (see converter/timeline/InstanceInfo.h).
  InstanceMap instances;
  std::vector<ExportOwned<InteractiveObjectInfo>> media;
  std::deque<ExportOwned<TimelinePart>> timeline;

  // Counters and values of the export passes.
  uint32_t xmlEntryCounter = 0;
  uint32_t narrationOrder = 1;
  uint32_t narrationOrderLimit = 0;
  uint32_t narrationParts = 0;
  std::string narrationName;
  uint32_t backgroundColor = 0xFEFFFFFF;
  uint32_t backgroundPicture = 0;
  uint32_t depthCounter = 0;

protected:
  friend class SlideImport;
  Slide(const SlidePersistRef& ref, Storage* storage, bool isMaster);

  Storage* storage_;
  int32_t slideId_;
  uint32_t masterId_ = 0;
  uint32_t notesId_ = 0;
  uint32_t persistOffset_;
  uint32_t slideFlags_;
  uint32_t textCount_;
  uint32_t layout_ = 0;
  uint8_t placeholderTypes_[8] = {};
  bool isMaster_;
  bool hasAnimations_ = false;
  List objects_;
  List shapes_;
  List colorSchemes_;
  HeaderFooter headerFooter_;
  std::unique_ptr<HeaderFooter> ownHeaderFooter_;
  std::unique_ptr<StyleSheet> styleSheet_;
  std::unique_ptr<SlideTransition> transition_;
  std::vector<std::unique_ptr<Tag>> tags_;
  std::vector<std::unique_ptr<XPAnimation>> effects_;
  // Bullet extensions of a master's text master styles: the style sheet's
  // levels borrow them.
  std::vector<std::unique_ptr<BulletInfo>> masterBullets_;
  std::unordered_map<uint32_t, Shape*> shapeById_;  // top-level shapes, the first of an id
};

class NormalSlide : public Slide {
public:
  // The slide number counts every ordinary slide made, from 1.
  NormalSlide(const SlidePersistRef& ref, int position, Storage* storage);
  // The 0-based place of the slide in the presentation's slide list.
  int GetPosition() const { return position_; }
  uint32_t GetSlideNumber() const { return slideNumber_; }
  void Print(ConversionLog* log) override;
  // The next slide made gets number 1 again (tests).
  static void ResetSlideNumbers();

private:
  int position_;
  uint32_t slideNumber_;
};

class MasterSlide : public Slide {
public:
  MasterSlide(const SlidePersistRef& ref, bool titleMaster, Storage* storage);
  ~MasterSlide() override;
  bool IsTitleMaster() const { return title_; }
  // A master shape that shows a header/footer field and is not that kind's
  // placeholder; the shapes stay in the shape list.
  void AddObject(Shape* shape);
  const List& GetMasterObjects() const { return masterObjects_; }
  Shape* GetSlideNumberPlaceholder() const { return slideNumberPlaceholder_; }
  Shape* GetFooterPlaceholder() const { return footerPlaceholder_; }
  Shape* GetDatePlaceholder() const { return datePlaceholder_; }
  uint32_t backgroundExport[2] = {0, 0};

private:
  friend class SlideImport;
  bool title_;
  List masterObjects_;  // borrows its items
  Shape* slideNumberPlaceholder_ = nullptr;
  Shape* footerPlaceholder_ = nullptr;
  Shape* datePlaceholder_ = nullptr;
};

class Notes : public Slide {
public:
  Notes(const SlidePersistRef& ref, Storage* storage);
  void SetSlideRef(uint32_t id) override { slideRef_ = id; }
  uint32_t GetSlideRef() const override { return slideRef_; }
  // The texts of the notes body (text type 2) of its shapes, in order.
  std::u16string GetXMLText() const;

private:
  uint32_t slideRef_ = 0;
};
