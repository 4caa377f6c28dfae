// An ActiveX control embedded in the presentation that shows a Flash movie:
// the Shockwave Flash control or the suite's own display control. The export
// takes the SWF movie out of the control's stored data and writes it as it
// is to "exobj_%03d.swf", with the movie's stage size and the XML text found
// in the control's data. A movie the control links to is looked for by the
// file name of its path alone, in the presentation's folder and the folders
// beside it (converter::LinkedFileFolders); the folders the path names are
// never read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/reader/Object.h"

struct MediaExportContext;
class ConversionLog;

// From the first opening marker through the end of the first closing marker
// (both searched from the start); empty when either is missing.
std::u16string ExtractMarkedText(const std::u16string& text, const std::u16string& open,
                                 const std::u16string& close);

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
  // Reads the control's ExOleObjStg record through the persist directory
  // and writes the movie.
  void Export2SWF(Presentation* presentation) override;
  void Export(const MediaExportContext& context);
  // The export from the body of the control's ExOleObjStg record; uses the
  // context's export folder, presentation path and log. A movie that cannot
  // be written whole is a logged error and leaves no file.
  void ExportStorage(std::span<const uint8_t> body, const MediaExportContext& context);

  uint32_t GetType() const { return type_; }
  uint32_t GetPersistIdRef() const { return persistIdRef_; }
  uint32_t GetSixthValue() const { return sixth_; }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  std::u16string GetXmlText() const { return xmlText_; }
  bool IsExported() const { return exported_ != 0; }
  // The export sets it once the movie is written; a model built without an
  // export (tests) sets it here.
  void SetConverted(bool converted) { exported_ = converted ? 1 : 0; }

private:
  void ExportRecord(const MediaExportContext& context);
  void ExportAt(std::span<const uint8_t> document, uint64_t offset, const MediaExportContext& context);
  bool ReadMovie(std::span<const uint8_t> contents, const MediaExportContext& context,
                 std::vector<uint8_t>& movie, std::u16string& xml);
  void WriteMovie(const std::vector<uint8_t>& movie, std::u16string xml, const std::u16string& exportFolder,
                  ConversionLog* log);

  uint32_t objectId_;
  uint32_t type_;
  uint32_t persistIdRef_;
  uint32_t sixth_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::u16string xmlText_;
  uint8_t exported_ = 0;
};
