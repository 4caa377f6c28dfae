/*
 * Exports one sound as SWF movies. An embedded sound is first written to a scratch wave file, a
 * linked one is searched for; ToStreamableMp3 then yields an MP3 at a usable rate, which is loaded
 * as an Mp3Stream and cut up by WriteMovies. The sound object carries the outcome back in its
 * duration and converted flag. A linked file that cannot be found is logged and skipped, while
 * other failures are thrown as WException.
 */
#include "converter/reader/Sound.h"
#include "converter/media/MediaExport.h"

#include "converter/reader/Presentation.h"
#include "converter/base/FindFileInFolders.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "converter/base/WException.h"
#include "converter/media/Mp3Stream.h"
#include "converter/media/Wave.h"
#include "platform/base/AsciiCase.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/SoundTools.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

namespace fs = std::filesystem;

namespace {

const char16_t kTmpWave[] = u"tmpsound.wav";
const char16_t kTmpMp3[] = u"tmpsound.mp3";
const char16_t kProcessedMp3[] = u"processed.mp3";

void Debug(const MediaExportContext& c, const std::string& text, int level = 1) {
  if (c.log) c.log->Debug(text, level);
}

// Removes the export's scratch files on every way out.
struct ScratchFiles {
  explicit ScratchFiles(const std::u16string& folder) : folder(folder) {}
  ~ScratchFiles() {
    std::error_code ec;
    // Failures go into ec, since an exception leaving a destructor would end the program.
    for (const char16_t* name : {kTmpWave, kTmpMp3, kProcessedMp3}) {
      fs::remove(NativePath(CombinePath(folder, name)), ec);
    }
  }
  std::u16string Path(const char16_t* name) const { return CombinePath(folder, name); }
  std::u16string folder;
};

// The quality code with a sample rate that an SWF MP3 stream can carry:
// 48 kHz becomes 44.1 kHz, and 5.5 kHz (no MP3 rate) 11.025 kHz.
int StreamableQualityCode(int code) {
  // Only the tens digit decides and changes: 142 becomes 132, 102 becomes 112, and 122 stays.
  const int tens = code / 10 % 10;
  if (tens == 4) return code - 10;
  if (tens == 0) return code + 10;
  return code;
}

// A linked sound is looked for by its file name alone, beside the
// presentation; the folder the document names is never searched.
bool FindSource(const Sound& sound, const MediaExportContext& c, std::u16string& source) {
  return converter::FindFileInFolders(converter::LinkedFileName(sound.linkedPath),
                                      converter::LinkedFileFolders(c.pptPath), source);
}

// Returns either the source itself or a scratch file in the export folder. The latter lasts only
// as long as the caller's ScratchFiles object, so it must be read before that goes.
std::u16string ToStreamableMp3(const MediaExportContext& c, const std::u16string& source) {
  const std::u16string folder = c.exportFolder;
  const int code = StreamableQualityCode(c.soundQuality);
  if (IsMp3File(source)) {
    const std::u16string target = CombinePath(folder, kProcessedMp3);
    bool resample = c.resampleMp3;
    bool streamable = false;
    {
      // The inner block frees the probe's frames before any encoding starts.
      Mp3Stream probe{Mp3Info(source)};
      streamable = probe.FrameCount() > 0 && probe.IsSwfRate();
    }
    // A source without frames or at another rate is re-encoded even when the setting does not ask
    // for it.
    if (!resample && !streamable) {
      Debug(c, "mp3 target quality not available");
      resample = true;
    }
    if (!resample) {
      Debug(c, "NOT Resampling mp3");
      return source;
    }
    Debug(c, "Resampling mp3");
    // A false result falls back to the source if that can be streamed. An exception in the encoder
    // arrives as a WException and goes straight to the caller.
    if (Wave::Resample(WideToUtf8(source), WideToUtf8(target), code)) return target;
    // A stream SWF cannot play at its own rate would play at the wrong speed.
    if (!streamable) throw WException("Resampling the mp3 sound failed!", "", "Sound::export2SWF", 2);
    return source;
  }
  const std::u16string target = CombinePath(folder, kTmpMp3);
  std::error_code ec;
  // Removes an earlier result first, so an old file cannot pass for this sound's MP3.
  fs::remove(NativePath(target), ec);
  Debug(c, "Converting to mp3....");
  if (!ConvertWaveToMp3(source, target, code)) {
    throw WException("Errors occurred while converting the sound to mp3!", "Filename=tmpsound.mp3",
                     "Sound::export2SWF", 2);
  }
  return target;
}

}  // namespace

// Goes by the extension alone, ignoring case. Embedded sounds are written with a wav extension and
// so take the wave conversion, whatever their data is.
bool IsMp3File(const std::u16string& path) {
  return platform::base::EqualsNoCase(GetPathExtension(path), u"mp3");
}

void Export(Sound& sound, const MediaExportContext& c, std::vector<std::string>* names) {
  const std::u16string& linkedPath = sound.linkedPath;
  // Reset before anything can fail, so a sound that is skipped does not keep values from an
  // earlier export.
  sound.SetDuration(0);
  sound.SetConverted(false);
  // Declared outside the try block, so the files outlive all the steps in it, and are removed on
  // the early return and on exceptions too.
  ScratchFiles scratch(c.exportFolder);
  try {
    // The level is checked here to avoid building the text for nothing.
    if (c.log && c.log->IsLevelOn(1)) {
      Debug(c, "Exporting Sound#" + std::to_string(sound.refId) +
                   (sound.refId < 0 ? ", Sound is linked, size is not calculated yet."
                                    : ", size=" + std::to_string(sound.data.size())));
    }
    std::u16string source;
    if (!linkedPath.empty()) {
      if (!FindSource(sound, c, source)) {
        // A linked file that is not there, or a path that gives no file
        // name to look for: the sound is left out.
        const bool refused = converter::LinkedFileName(linkedPath).empty();
        const char16_t* why = refused ? u" refused: it names no file!" : u" not found!";
        if (c.log) {
          c.log->AddWarning(u"Sound", u"File " + linkedPath + why);
          c.log->Debug("Path of the linked sound is wrong! File " + HtmlEscape(WideToUtf8(linkedPath)) +
                           WideToUtf8(why),
                       1);
        }
        return;
      }
    } else {
      source = scratch.Path(kTmpWave);
      // The stream closes at the end of this block, before the encoder opens the file.
      std::ofstream out(NativePath(source), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(sound.data.data()),
                static_cast<std::streamsize>(sound.data.size()));
      if (!out)
        throw WException("Errors occurred while writing file!", "Filename=tmpsound.wav", "Sound::export2SWF",
                         2);
    }
    source = ToStreamableMp3(c, source);

    Mp3Stream stream{Mp3Info(source)};
    // Checked again whatever way the MP3 came about, because WriteMovies divides by its samples
    // per frame and needs a rate that SWF can carry.
    if (stream.FrameCount() == 0 || !stream.IsSwfRate()) {
      if (c.log) c.log->Error("Error while opening file 'tmpsound.mp3'.", ConversionLog::kSeverityMajor);
      throw WException("Errors occurred while opening file for reading!", "Filename=tmpsound.mp3",
                       "Sound::export2SWF", 2);
    }
    // Rounded to the nearest millisecond: 100 frames of 1152 samples at 44100 Hz last 2612.24 ms
    // and give 2612.
    sound.SetDuration(static_cast<uint32_t>(std::lround(stream.GetDurationMs())));
    if (c.log && c.log->IsLevelOn(1)) {
      char line[96];
      std::snprintf(line, sizeof line, "Duration of this sound is %u with %d frames", sound.GetDuration(),
                    static_cast<int>(stream.FrameCount()));
      Debug(c, line);
    }
    WriteMovies(sound, c, stream, names);
    Debug(c, "Sound exported successfully.");
    // Set only once all movies are saved.
    sound.SetConverted(true);
  } catch (WException&) {
    // Passed on unchanged; otherwise the handler below would replace its message and details.
    throw;
  } catch (...) {
    throw WException("Unhandled error in processing wave sound", "", "Sound::Export2SWF", 0);
  }
}

// The presentation must not be null. The stream and persist fields of the context stay empty, as
// the sound export does not read them.
void Export2SWF(Sound& sound, Presentation* p, std::vector<std::string>* names) {
  MediaExportContext c;
  c.exportFolder = p->GetExportFolder();
  c.pptPath = p->GetFileName();
  c.soundQuality = p->soundQuality;
  c.log = p->GetLog();
  c.resampleMp3 = GetResampleMP3Setting();
  Export(sound, c, names);
}
