// Slides, masters and notes pages as far as the reader builds them: each is
// made by the document pass at its persist offset and later imports its own
// container from the document stream: its atom, the texts of its shapes, its
// header and footer settings, its build effects and its timing tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/Animation.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/RecordTree.h"
#include "converter/reader/TextModel.h"

class Storage;

class Slide : public Object {
public:
  // Containers nested deeper than the record tree allows are not read; the
  // tree caps them.
  Slide(uint32_t offset, Storage* storage);
  ~Slide() override;

  // The slide id from its SlidePersistAtom.
  int32_t GetId() const override { return slideId_; }
  void SetId(int32_t id) override { slideId_ = id; }
  // Takes an outline text box of the slide list.
  void Add(std::unique_ptr<Object> object) override;
  // Reads the slide's container at its offset. Damage is logged; what could
  // be read stays.
  GStream* Import(GStream* stream, List* unknown, ConversionLog* log) override;

  uint32_t GetOffset() const { return offset_; }
  uint32_t GetMasterId() const { return masterId_; }
  uint16_t GetSlideFlags() const { return slideFlags_; }
  uint32_t GetLayout() const { return layout_; }
  uint32_t GetTransitionFlags() const { return transitionFlags_; }
  bool HasTransition() const { return hasTransition_; }
  bool IsHidden() const { return (transitionFlags_ & 0x40000) != 0; }
  HeaderFooter* GetHeaderFooter() const { return headerFooter_.get(); }
  // The outline text boxes handed over by the document pass, in order.
  List& GetOutlineTexts() { return outline_; }
  // The texts of the slide: outline texts first, then the shapes' own.
  std::vector<const TextBox*> GetTexts() const;
  // Text of the first title or centre-title text, 8-bit (UTF-8) and wide.
  std::string GetSlideTitle() const;
  std::u16string GetTitle() const;
  List& GetAnimations() { return animations_; }
  std::vector<std::unique_ptr<XPAnimation>>& GetEffects() { return effects_; }
  bool HasAnimations() const { return animations_.Count() > 0 || !effects_.empty(); }
  bool IsImported() const { return imported_; }
  uint16_t GetContainerType() const { return containerType_; }

protected:
  virtual void ReadAtom(const RecordAtom& atom);
  void ReadTree(const RecordContainer& c, ConversionLog* log);
  void ReadShape(const RecordContainer& sp, ConversionLog* log);
  void ReadTextbox(const RecordContainer& tb);
  void ReadTiming(const RecordAtom& blob, ConversionLog* log);

  uint32_t offset_;
  Storage* storage_;
  int32_t slideId_ = 0;
  uint32_t masterId_ = 0;
  uint32_t notesId_ = 0;
  uint16_t slideFlags_ = 0;
  uint32_t layout_ = 0;
  uint32_t transitionFlags_ = 0;
  bool hasTransition_ = false;
  bool imported_ = false;
  uint16_t containerType_ = 0;
  int groupDepth_ = 0;
  List* unknown_ = nullptr;  // borrowed while Import runs
  std::unique_ptr<HeaderFooter> headerFooter_;
  List outline_;
  List shapeTexts_;
  List animations_;
  std::vector<std::unique_ptr<XPAnimation>> effects_;
};

class NormalSlide : public Slide {
public:
  NormalSlide(uint32_t offset, int position, Storage* storage)
      : Slide(offset, storage), position_(position) {}
  int GetPosition() const { return position_; }

private:
  int position_;
};

class MasterSlide : public Slide {
public:
  MasterSlide(uint32_t offset, bool titleMaster, Storage* storage)
      : Slide(offset, storage), title_(titleMaster) {}
  bool IsTitleMaster() const { return title_; }

private:
  bool title_;
};

class Notes : public Slide {
public:
  Notes(uint32_t offset, Storage* storage) : Slide(offset, storage) {}
  void SetSlideRef(int32_t id) { slideRef_ = id; }
  int32_t GetSlideRef() const { return slideRef_; }
  // The texts of the notes body (text type 2), joined in shape order.
  std::u16string GetXMLText() const;

protected:
  void ReadAtom(const RecordAtom& atom) override;

private:
  int32_t slideRef_ = 0;
};
