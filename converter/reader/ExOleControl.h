// An ActiveX control embedded in the presentation that shows a Flash movie:
// the Shockwave Flash control or the suite's own display control. The model
// keeps where its stored data lies (the persist id of its ExOleObjStg
// record); the control export (converter/media/MediaExport.h) takes the SWF
// movie out of that data, writes it and fills in the movie's stage size and
// the XML text found in the control's data.
#pragma once

#include <cstdint>
#include <string>

#include "converter/reader/Object.h"

class ExOleControl : public Object {
public:
  // Largest inflated storage taken from a document.
  static constexpr uint32_t kMaxStorageBytes = 256u * 1024u * 1024u;
  // Largest linked movie file read.
  static constexpr uint64_t kMaxLinkedMovieBytes = 256u * 1024u * 1024u;

  ExOleControl(uint32_t drawAspect, uint32_t type, uint32_t exObjId, uint32_t subType, uint32_t persistIdRef,
               uint32_t sixth);

  int32_t GetId() const override { return static_cast<int32_t>(objectId_); }
  void SetId(int32_t id) override { objectId_ = static_cast<uint32_t>(id); }

  uint32_t GetType() const { return type_; }
  uint32_t GetPersistIdRef() const { return persistIdRef_; }
  uint32_t GetSixthValue() const { return sixth_; }
  // The movie's stage in pixels and the XML text of the control's data, as
  // the export found them.
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  void SetStageSize(uint32_t width, uint32_t height) { width_ = width, height_ = height; }
  std::u16string GetXmlText() const { return xmlText_; }
  void SetXmlText(std::u16string text) { xmlText_ = std::move(text); }
  bool IsExported() const { return exported_ != 0; }
  // The export sets it once the movie is written; a model built without an
  // export (tests) sets it here.
  void SetConverted(bool converted) { exported_ = converted ? 1 : 0; }

private:
  uint32_t objectId_;
  uint32_t type_;
  uint32_t persistIdRef_;
  uint32_t sixth_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::u16string xmlText_;
  uint8_t exported_ = 0;
};
