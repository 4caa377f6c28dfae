#include "converter/reader/Storage.h"

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "shared/TextConversion.h"

Storage::Storage(const std::u16string& path, ConversionLog* log)
    : path_(path), log_(log), file_(WideToUtf8(path)), persist_(file_.Persist()) {
  LogProblems();
}

Storage::Storage(std::vector<uint8_t> fileBytes, ConversionLog* log)
    : log_(log), file_(std::move(fileBytes)), persist_(file_.Persist()) {
  LogProblems();
}

Storage::~Storage() = default;

std::string Storage::GetFilePathA() const { return WideToUtf8(path_); }

// The faults of the edit chain and the side streams the file got past. What
// ends the storage is not logged here: the import stops on a storage that
// is not a presentation and reports it, with the failure text as the
// reason, as the run's one error.
void Storage::LogProblems() {
  if (!log_) return;
  for (const formats::ppt::File::Problem& p : file_.Problems())
    log_->LogException(WException("Storage: " + p.text, GetFilePathA(), "Storage::Storage",
                                  p.major ? ConversionLog::kSeverityMajor : ConversionLog::kSeverityMinor));
}

std::unique_ptr<DocStream> Storage::ResetDocStr() {
  return Guarded("Storage::ResetDocStr", [&]() -> std::unique_ptr<DocStream> {
    if (!file_.IsOpened() || !file_.Document()) return nullptr;
    std::unique_ptr<DocStream> s = file_.Document()->Clone();
    s->Seek(0);
    return s;
  });
}

std::unique_ptr<DocStream> Storage::ResetDocSumInfoStr() {
  return Guarded("Storage::ResetDocSumInfoStr", [&]() -> std::unique_ptr<DocStream> {
    if (!file_.IsOpened() || !file_.DocumentSummary()) return nullptr;
    std::unique_ptr<DocStream> s = file_.DocumentSummary()->Clone();
    s->Seek(0);
    return s;
  });
}

std::unique_ptr<DocStream> Storage::GetDocumentOffset() {
  return Guarded("Storage::GetDocumentOffset", [&] {
    std::unique_ptr<DocStream> s = ResetDocStr();
    if (s) s->Seek(file_.DocumentOffset());
    return s;
  });
}

std::unique_ptr<DocStream> Storage::GetDocumentOffset(uint32_t persistId) {
  return Guarded("Storage::GetDocumentOffset", [&] {
    // An object the directory does not list is lost alone: no stream,
    // and a warning that names it.
    uint32_t offset = 0;
    if (!persist_.Find(persistId, offset)) {
      if (log_) {
        const std::string what = "persist id " + std::to_string(persistId) +
                                 " is not in the persist directory; the object it names is left out";
        log_->Debug("Warning: " + what, 0);
        log_->AddWarning("Object", what);
      }
      return std::unique_ptr<DocStream>();
    }
    std::unique_ptr<DocStream> s = ResetDocStr();
    if (s) s->Seek(offset);
    return s;
  });
}

std::unique_ptr<DocStream> Storage::GetDocSummInfoOffset() {
  return Guarded("Storage::GetDocSummInfoOffset", [&] { return ResetDocSumInfoStr(); });
}
