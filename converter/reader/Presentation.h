// The converter's document: everything read from one .ppt file (settings,
// slides, masters, notes, fonts, hyperlinks, sounds, pictures, multimedia,
// text styles) and the run's export folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/StyleSheet.h"
#include "converter/reader/TextModel.h"
#include "converter/reader/UnknownRecord.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Picture.h"
#include "converter/reader/Sound.h"

class ConversionLog;

// The shared fonts of static text: made and filled by the static text
// export (converter/text/SharedFonts.h); the model only keeps them for the
// run.
class SharedFontStore {
public:
  virtual ~SharedFontStore() = default;
};

class Presentation : public Object {
public:
  // Records per pass are bounded: a document claiming more is damaged.
  static constexpr int kMaxContainerDepth = 64;

  Presentation();
  ~Presentation() override;

  using Object::Import;
  // Import without an output folder: the export folder becomes
  // "exportTemp/<presentation name>" below the current directory.
  bool Import(const std::u16string& path);
  // Import into the given folder; throws WException "File is not a PPT
  // presentation!" (with the reason why) when the file is not one.
  bool Import(const std::u16string& path, const std::u16string& exportFolder);
  // Import of a storage opened elsewhere (tests, the fuzz target); the path
  // is the storage's own.
  bool Import(std::unique_ptr<Storage> storage, const std::u16string& exportFolder);
  std::u16string GetPresentationName() const;
  void Print(ConversionLog* log) override;

  void ImportDocumentSummaryInfo();
  void ImportDocument();
  void ImportSlides();
  void ImportNotes();

  void SetLog(ConversionLog* log) { log_ = log; }
  ConversionLog* GetLog() const { return log_; }
  Storage* GetStorage() const { return storage_.get(); }
  const std::u16string& GetFileName() const { return fileName_; }
  std::string GetFileNameA() const;
  const std::u16string& GetExportFolder() const { return exportFolder_; }
  // The path and folder of a presentation made outside an import.
  void SetFileName(const std::u16string& path) { fileName_ = path; }
  void SetExportFolder(const std::u16string& folder) { exportFolder_ = folder; }
  std::string GetExportFolderA() const;
  std::string GetPresentationNameA() const;
  MasterSlide* FindMasterSlide(int32_t masterId) const;
  MasterSlide* FindTitleMasterSlide(int32_t masterId) const;
  // The sound of a sound id and the multimedia entry of an external-object
  // id (the first of the id), or null; found through an index, as every
  // shape asks.
  Sound* FindSound(int32_t soundId) const;
  Multimedia* FindMultimedia(uint32_t objectId) const;
  // The first hyperlink whose link id is the id (a link the document gave
  // no id counts as 0), or null. The slide number (1-based position in the
  // slide list) of the first slide with the id, or 0. Both through indexes
  // rebuilt when their list changes: link ids are set during the import,
  // before anything asks.
  Hyperlink* FindHyperlink(int32_t linkId) const;
  int32_t FindSlideNumber(int32_t slideId) const;
  // A published course shows the slides that are not hidden, or all of
  // them when every slide is hidden. The number in the course of the slide
  // at a slide number (0 when the course leaves it out or there is no such
  // slide), and how many slides the course shows.
  int32_t CourseSlideNumber(int32_t slideNumber) const;
  int32_t CourseSlideCount() const;
  // The picture at a 1-based place of the picture list (a BLIP index), or
  // null; found through an index kept while the list does not change.
  const Picture* FindPictureAt(int64_t place) const;
  int GetJPGQuality() const { return jpgQuality_; }
  bool GetVectorToRaster() const { return vectorToRaster_; }
  void SetRunSettings(int jpgQuality, bool vectorToRaster) {
    jpgQuality_ = jpgQuality, vectorToRaster_ = vectorToRaster;
  }
  // The command line's lossless-JPEG flag: JPEG pictures become lossless
  // bitmaps.
  bool GetLosslessJpeg() const { return losslessJpeg_; }
  void SetLosslessJpeg(bool lossless) { losslessJpeg_ = lossless; }

  // Document settings (DocumentAtom).
  int32_t slideWidth = 0, slideHeight = 0, notesWidth = 0, notesHeight = 0;
  uint16_t firstSlideNumber = 0, slideSizeType = 0;
  uint8_t omitTitlePlace = 0, rightToLeft = 0, showComments = 0, saveWithFonts = 0;
  double xScale = 1.0, yScale = 1.0, xOffset = 0, yOffset = 0;
  uint16_t language = 0, textLanguage = 0, textAltLanguage = 0, textStyleValue = 0;
  std::vector<uint8_t> slideShowSettings;  // SSDocInfoAtom, up to 80 bytes

  List slides, notes, mainMasters, titleMasters;
  List sounds, pictures, fonts, multimedia, hyperlinks;
  List bulletPictures, bulletInfos;
  UnknownRecordList unknownRecords;
  StyleSheet styles;
  HashTable drawingGroupProperties;
  HeaderFooter slideHeaderFooter, notesHeaderFooter;
  std::unique_ptr<HeaderFooter> slideHeaderFooterAtom, notesHeaderFooterAtom;
  std::string fontMovieName;
  // Null until the font style slots are made.
  std::unique_ptr<SharedFontStore> sharedFonts;
  // The first character id of the presentation's own movies: behind the
  // numbers of its pictures.
  uint32_t charIdBase = 1;
  // Where the SWF character ids of the export start: eight ids per font
  // are kept for the shared font movie behind charIdBase.
  uint64_t FirstExportCharacterId() const { return charIdBase + 8ull * uint64_t(fonts.Count()); }
  int16_t defaultFontIndex = -1;
  // Set by the shape export while shapes are drawn into master or slide
  // movies, clear while they are written as element movies of their own:
  // only a slide movie turns the drawing box of a turned shape.
  bool slideMovieMode = false;
  // The run's text type: 1 static, 2 dynamic.
  int textType = 2;
  bool exportFolderGiven = false;
  // The run's sound-quality code and second sound value (the sound export).
  int soundQuality = 0, secondSoundValue = 0;

  // The source of the 16 random bytes of the font-movie name; tests set it.
  static void SetGuidSource(std::function<void(uint8_t out[16])> source);

private:
  bool ImportFile(const std::u16string& path, const std::u16string& folder, bool withFolder);
  bool ImportOpened(const std::u16string& folder, bool withFolder);

  std::unique_ptr<Storage> storage_;
  ConversionLog* log_ = nullptr;
  std::u16string fileName_;
  std::u16string exportFolder_ = u"c:\\temp";
  int jpgQuality_ = 70;
  bool vectorToRaster_ = false;
  bool losslessJpeg_ = false;
  ListIndex soundIndex_, multimediaIndex_;
  // The indexes of FindHyperlink and FindSlideNumber, and the change
  // counts of their lists when they were built.
  mutable uint64_t hyperlinkChanges_ = ~uint64_t(0), slideChanges_ = ~uint64_t(0);
  mutable std::unordered_map<int32_t, Hyperlink*> hyperlinkById_;
  mutable std::unordered_map<int32_t, int32_t> slideNumberById_;
  mutable std::vector<int32_t> courseNumbers_;  // by slide number - 1
  mutable int32_t courseSlides_ = 0;
  void IndexSlides() const;
  mutable std::vector<const Picture*> picturePlaces_;
  mutable uint64_t picturePlacesChanges_ = UINT64_MAX;
};
