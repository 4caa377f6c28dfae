// The presentation's own export steps: the master movies, the picture sizes
// chosen before anything is drawn, and the report on the linked videos.
#include <cstdio>
#include <string>
#include <vector>

#include "converter/base/ConversionLog.h"
#include "converter/base/FindFileInFolders.h"
#include "converter/base/LogText.h"
#include "converter/base/Progress.h"
#include "converter/base/WException.h"
#include "converter/export/MasterPublishing.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/shapes/ShapeExport.h"
#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace {

// "<export folder>/<format with the master's id>", a native path.
std::string MasterMovieName(const Presentation& p, const char* format, int32_t id) {
  // The id is padded to three digits: main master 7 gives "master_slide_background_007.swf", and
  // an id above 999 takes as many digits as it needs.
  char name[96];
  std::snprintf(name, sizeof name, format, int(id));
  return NativePath(CombinePath(p.GetExportFolder(), Utf8ToWide(name)));
}

// Both passes over one master list: every background movie, then every
// objects movie.
void PublishMasters(Presentation& p, List& masters, const char* backgroundFormat, const char* objectsFormat) {
  // An exception that leaves one of these exports ends the pass: when a background movie throws,
  // none of the list's objects movies is written.
  for (MasterSlide* m : masters.Items<MasterSlide>())
    ExportNewMasterBackground2SWF(*m, &p, MasterMovieName(p, backgroundFormat, m->GetId()));
  for (MasterSlide* m : masters.Items<MasterSlide>())
    ExportMasterObjects2SWF(*m, &p, MasterMovieName(p, objectsFormat, m->GetId()));
}

void SetSlidePictureSizes(Presentation& p, Slide& slide) {
  for (Shape* shape : slide.GetShapes().Items<Shape>()) SetOptimumPicsWH(*shape, &p);
}

// The folder the deck names for a linked file, as a place to look in: "\"
// separates too; a relative folder is taken beside the presentation; a
// folder on a drive letter names no place here.
std::u16string LinkedFolder(const std::u16string& linkedPath, const std::u16string& presentationPath) {
  std::u16string folder = GetPathFolder(linkedPath);
  // Done before the tests below, so that "\clips" counts as starting at the root just as "/clips"
  // does.
  for (char16_t& c : folder)
    if (c == u'\\') c = u'/';
  // The empty test also makes folder[0] below valid. The caller reads an empty result as "no
  // folder to add".
  if (folder.empty() || (folder.size() >= 2 && folder[1] == u':')) return {};
  if (folder[0] == u'/') return folder;
  // Without a presentation path there is nothing to take a relative folder from.
  if (presentationPath.empty()) return {};
  return CombinePath(GetPathFolder(presentationPath), folder);
}

// Looks for the linked file by its bare name and reports it: no video
// format is converted, so an entry found or not is not exported.
void ReportVideo(const Presentation& p, Multimedia& video) {
  ConversionLog* log = p.GetLog();
  const std::u16string& linked = video.GetPath();
  std::vector<std::u16string> folders;
  // The deck's own folder goes into the list ahead of the general ones. An empty result is left
  // out, so no blank path is searched.
  if (std::u16string own = LinkedFolder(linked, p.GetFileName()); !own.empty()) folders.push_back(own);
  for (std::u16string& f : converter::LinkedFileFolders(p.GetFileName())) folders.push_back(std::move(f));
  std::u16string found;
  if (converter::FindFileInFolders(converter::LinkedFileName(linked), folders, found)) {
    if (log) log->AddWarning(u"Video", u"Unsupported file type for file: " + linked);
  } else {
    if (log) log->AddWarning(u"Video", u"File not found: " + GetPathFileName(linked));
  }
  // Cleared on both outcomes. ExportVideos2SWF therefore has to count the videos before it calls
  // this.
  video.SetKind(Multimedia::kNone);
}

// Path, stack and message are escaped one by one, so markup characters in a file name are not
// taken for tags in the log.
void LogVideoError(ConversionLog* log, const Multimedia& video, const WException& e) {
  if (!log) return;
  log->DebugW(Utf8ToWide("Error converting video " + HtmlEscape(WideToUtf8(video.GetPath())) +
                         ": Stack = " + HtmlEscape(ToUtf8(e.GetStack())) +
                         "; Message = " + HtmlEscape(ToUtf8(e.GetMessage()))),
              ConversionLog::kInfo);
}

}  // namespace

void PublishMasterSlides(Presentation& presentation) {
  Guarded("Presentation::PublishMasterSlides", [&] {
    PublishMasterSlide(presentation);
    PublishMasterTitleSlide(presentation);
  });
}

void PublishMasterSlide(Presentation& presentation) {
  Guarded("Presentation::PublishMasterSlide", [&] {
    // A main master with id 5 gets master_slide_background_005.swf and
    // master_slide_objects_005.swf; the title masters differ only in the prefix, so equal ids in
    // the two lists do not overwrite each other.
    PublishMasters(presentation, presentation.mainMasters, "master_slide_background_%03d.swf",
                   "master_slide_objects_%03d.swf");
  });
}

void PublishMasterTitleSlide(Presentation& presentation) {
  Guarded("Presentation::PublishMasterTitleSlide", [&] {
    PublishMasters(presentation, presentation.titleMasters, "title_slide_background_%03d.swf",
                   "title_slide_objects_%03d.swf");
  });
}

void SetOptimumPicsWH(Presentation& presentation) {
  Guarded("Presentation::SetOptimumPicsWH", [&] {
    // The masters are read as plain slides here, because only their shape lists are needed.
    for (Slide* s : presentation.slides.Items<Slide>()) SetSlidePictureSizes(presentation, *s);
    for (Slide* s : presentation.mainMasters.Items<Slide>()) SetSlidePictureSizes(presentation, *s);
    for (Slide* s : presentation.titleMasters.Items<Slide>()) SetSlidePictureSizes(presentation, *s);
  });
}

void ExportVideos2SWF(Presentation& presentation) {
  const int count = presentation.multimedia.Count();
  // With an empty list no progress is written and the statistics keep their value.
  if (count == 0) return;
  // Counted in a pass of its own: the total has to be announced first, and the loop below clears
  // the kinds it is counted by. Five entries with two videos announce 2, then send "nextvideo"
  // twice.
  int videos = 0;
  for (const Multimedia* m : presentation.multimedia.Items<Multimedia>())
    if (m->GetKind() == Multimedia::kVideo) ++videos;
  WriteProgress("numofvideos", videos);
  ConversionLog* log = presentation.GetLog();
  int index = 0, processed = 0;
  for (Multimedia* m : presentation.multimedia.Items<Multimedia>()) {
    try {
      if (m->GetKind() == Multimedia::kVideo) {
        // Counts the videos tried, so one that fails below is included in the statistics.
        ++processed;
        // This inner guard limits a failure to its own video: the kind is still cleared and the
        // loop goes on.
        try {
          ReportVideo(presentation, *m);
        } catch (WException& e) {
          LogVideoError(log, *m, e);
          m->SetKind(Multimedia::kNone);
        } catch (...) {
          m->SetKind(Multimedia::kNone);
        }
        // Outside the inner guard, so a failed video moves the progress on as well.
        WriteProgress("nextvideo");
      }
    } catch (WException& e) {
      // Reached by what the inner guard does not cover, such as an error from the progress call.
      // The loop then continues with the next entry.
      e.AddToStack("Presentation::ExportVideos2SWF");
      if (log) {
        log->LogException(e);
        log->AddWarning("Video", "Error while processing video stream!");
      }
    } catch (...) {
      // Other errors end the whole pass. Both numbers refer to all multimedia entries, and index
      // starts at 0, so the first of five reads "0 from 5".
      char reason[80];
      std::snprintf(reason, sizeof reason, "Error while processing video %d from %d", index, count);
      throw WException("Video conversion error!", reason, "Presentation::ExportVideos2SWF", 0);
    }
    ++index;
  }
  if (log && log->GetStatistics()) log->GetStatistics()->totalVideos = processed;
}
