/*
 * Opens a presentation's storage and fills the model in a fixed order: summary hyperlinks,
 * document, masters and slides, then notes. The Import overloads differ in where the storage and
 * the export folder come from, and all end in ImportOpened. Sounds, pictures, multimedia,
 * hyperlinks and slides are then looked up through caches that are built on first use and rebuilt
 * when the list's change count differs. Masters are found by walking their lists.
 */
#include "converter/reader/Presentation.h"

#include <filesystem>
#include <random>

#include "converter/base/ConversionLog.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"

using platform::base::Le16;
using platform::base::Le32At;
using platform::base::Utf16Le;

namespace {

// A function-local static exists from its first use on, even if a Presentation is built during
// static initialisation.
std::function<void(uint8_t[16])>& GuidSource() {
  static std::function<void(uint8_t[16])> source = [](uint8_t out[16]) {
    std::random_device rd;
    for (int i = 0; i < 16; ++i) out[i] = uint8_t(rd());
  };
  return source;
}

}  // namespace

// Affects presentations constructed afterwards. The constructor calls the source without a test,
// so it must not be empty.
void Presentation::SetGuidSource(std::function<void(uint8_t out[16])> source) {
  GuidSource() = std::move(source);
}

Presentation::Presentation() {
  uint8_t guid[16];
  GuidSource()(guid);
  static const char kHex[] = "0123456789ABCDEF";
  // Appends the high half of each byte first, so 0x3F gives "3F" and the 16 bytes give 32 digits.
  for (uint8_t b : guid) fontMovieName += {kHex[b >> 4], kHex[b & 15]};
}

Presentation::~Presentation() = default;

std::string Presentation::GetFileNameA() const { return WideToUtf8(fileName_); }
std::string Presentation::GetExportFolderA() const { return WideToUtf8(exportFolder_); }
std::string Presentation::GetPresentationNameA() const { return WideToUtf8(GetPresentationName()); }

std::u16string Presentation::GetPresentationName() const {
  return Guarded("Presentation::GetPresentationName", [&] {
    size_t slash = fileName_.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? fileName_ : fileName_.substr(slash + 1);
    // The match is case-sensitive and cuts at the last ".ppt", dropping what follows: "talk.pptx"
    // gives "talk", while "TALK.PPT" stays whole.
    size_t ext = name.rfind(u".ppt");
    return ext == std::u16string::npos ? name : name.substr(0, ext);
  });
}

bool Presentation::Import(const std::u16string& path) {
  return Guarded("Presentation::Import", [&] { return ImportFile(path, u"", false); });
}

bool Presentation::Import(const std::u16string& path, const std::u16string& folder) {
  return Guarded("Presentation::Import", [&] { return ImportFile(path, folder, true); });
}

bool Presentation::Import(std::unique_ptr<Storage> storage, const std::u16string& folder) {
  return Guarded("Presentation::Import", [&] {
    // The path has to be read before the storage is moved into the member.
    fileName_ = storage->GetFilePath();
    storage_ = std::move(storage);
    return ImportOpened(folder, true);
  });
}

bool Presentation::ImportFile(const std::u16string& path, const std::u16string& folder, bool withFolder) {
  fileName_ = path;
  storage_ = std::make_unique<Storage>(path, log_);
  return ImportOpened(folder, withFolder);
}

bool Presentation::ImportOpened(const std::u16string& folder, bool withFolder) {
  exportFolderGiven = withFolder;
  exportFolder_ = withFolder ? folder : u"exportTemp/" + GetPresentationName();
  std::error_code ec;
  // Only the last folder level is created, so its parent has to exist.
  std::filesystem::create_directory(std::filesystem::path(WideToUtf8(exportFolder_)),
                                    ec);  // a failure is ignored
  if (!storage_->IsOpened() || !storage_->IsPowerPoint()) {
    // A caller that named a folder gets an exception with the storage's failure text; the overload
    // without a folder just gets false.
    if (withFolder)
      throw WException("File is not a PPT presentation!", storage_->GetFailureText(), "Presentation::Import",
                       ConversionLog::kSeverityMajor);
    return false;
  }
  ImportDocumentSummaryInfo();
  ImportDocument();
  // List::Import visits the entries present at the time of the call, so the lists have to be
  // filled before these two steps.
  ImportSlides();
  ImportNotes();
  // Moves charIdBase past every picture number: with a base of 1 and pictures up to 7 it becomes 9
  // with a given folder and 10 without.
  uint32_t base = charIdBase;
  for (const Picture* p : pictures.Items<Picture>()) base = std::max(base, p->GetNumber());
  charIdBase = base + (withFolder ? 2 : 3);
  return true;
}

Sound* Presentation::FindSound(int32_t soundId) const {
  return static_cast<Sound*>(soundIndex_.Find(sounds, soundId));
}

const Picture* Presentation::FindPictureAt(int64_t place) const {
  if (picturePlacesChanges_ != pictures.GetChangeCount()) {
    picturePlaces_.clear();
    // A null item is stored as well, so that the places behind it keep their numbers.
    for (const Picture* p : pictures.Items<Picture>()) picturePlaces_.push_back(p);
    picturePlacesChanges_ = pictures.GetChangeCount();
  }
  // Places count from 1. The test runs in 64 bits before the cast to size_t, so zero and negative
  // places give null.
  if (place < 1 || place > int64_t(picturePlaces_.size())) return nullptr;
  return picturePlaces_[size_t(place - 1)];
}

Multimedia* Presentation::FindMultimedia(uint32_t objectId) const {
  // Multimedia::GetId makes the same cast, so ids from 2^31 up turn negative on both sides and
  // still match.
  return static_cast<Multimedia*>(multimediaIndex_.Find(multimedia, static_cast<int32_t>(objectId)));
}

Hyperlink* Presentation::FindHyperlink(int32_t linkId) const {
  if (hyperlinkChanges_ != hyperlinks.GetChangeCount()) {
    // Links without an id are entered under 0, and emplace keeps the first of equal ids. Looking
    // up 0 therefore gives the first link that has no id or has the id 0.
    hyperlinkById_.clear();
    for (const Hyperlink* link : hyperlinks.Items<Hyperlink>())
      if (link)
        hyperlinkById_.emplace(link->HasLinkId() ? link->GetLinkId() : 0, const_cast<Hyperlink*>(link));
    hyperlinkChanges_ = hyperlinks.GetChangeCount();
  }
  auto it = hyperlinkById_.find(linkId);
  return it == hyperlinkById_.end() ? nullptr : it->second;
}

// Numbers the slides once per state of the list. A later change to a slide's id or hidden flag
// does not trigger a rebuild, so both must be settled before the first query.
void Presentation::IndexSlides() const {
  if (slideChanges_ == slides.GetChangeCount()) return;
  slideNumberById_.clear();
  courseNumbers_.clear();
  auto hidden = [](const Slide* s) { return s && s->HasTransition() && s->IsHidden(); };
  int32_t hiddenCount = 0;
  for (const Slide* slide : slides.Items<Slide>()) hiddenCount += hidden(slide);
  // When every slide is hidden they all count as shown, since the course would otherwise have no
  // slides.
  const bool allHidden = hiddenCount == slides.Count();
  int32_t number = 0, shown = 0;
  for (const Slide* slide : slides.Items<Slide>()) {
    ++number;
    if (slide) slideNumberById_.emplace(slide->GetId(), number);
    // Three slides with the second hidden get 1, 0, 2 and a course count of 2; with all three
    // hidden they get 1, 2, 3.
    courseNumbers_.push_back(allHidden || !hidden(slide) ? ++shown : 0);
  }
  courseSlides_ = shown;
  slideChanges_ = slides.GetChangeCount();
}

int32_t Presentation::FindSlideNumber(int32_t slideId) const {
  IndexSlides();
  auto it = slideNumberById_.find(slideId);
  return it == slideNumberById_.end() ? 0 : it->second;
}

// Gives 0 for a hidden slide as well as for a number outside the list.
int32_t Presentation::CourseSlideNumber(int32_t slideNumber) const {
  IndexSlides();
  if (slideNumber < 1 || size_t(slideNumber) > courseNumbers_.size()) return 0;
  return courseNumbers_[size_t(slideNumber) - 1];
}

int32_t Presentation::CourseSlideCount() const {
  IndexSlides();
  return courseSlides_;
}

MasterSlide* Presentation::FindMasterSlide(int32_t id) const {
  return static_cast<MasterSlide*>(mainMasters.FindObject(id));
}

MasterSlide* Presentation::FindTitleMasterSlide(int32_t id) const {
  return static_cast<MasterSlide*>(titleMasters.FindObject(id));
}

void Presentation::Print(ConversionLog* log) {
  Guarded("Presentation::Print", [&] {
    if (!log) return;
    if (!storage_ || !storage_->IsOpened() || !storage_->IsPowerPoint())
      log->Debug("Presentation, file NOT properly opened!", 0);
    else if (log->IsParsingInfoOn())
      log->ParsingInfo("The Slides collection   " + std::to_string(slides.Count()));
  });
}

void Presentation::ImportSlides() {
  Guarded("Presentation::ImportSlides", [&] {
    mainMasters.Import(nullptr, &unknownRecords, log_);
    titleMasters.Import(nullptr, &unknownRecords, log_);
    slides.Import(nullptr, &unknownRecords, log_);
  });
}

void Presentation::ImportNotes() {
  Guarded("Presentation::ImportNotes", [&] { notes.Import(nullptr, &unknownRecords, log_); });
}

// Hyperlinks of the document summary information: the VtHyperlink entries of
// the user-defined section's "_PID_HLINKS" blob. Every count and offset is
// checked against the stream; a damaged stream gives fewer hyperlinks.
void Presentation::ImportDocumentSummaryInfo() {
  Guarded("Presentation::ImportDocumentSummaryInfo", [&] {
    std::unique_ptr<DocStream> s = storage_->GetDocSummInfoOffset();
    if (!s) return;
    // The vector starts zeroed, so bytes that a short read leaves unfilled are parsed as zeros.
    std::vector<uint8_t> b(static_cast<size_t>(s->Size()));
    s->Read(b.data(), b.size());
    // 0xFFFE is the byte order mark of a property set stream; the section list starts behind the
    // 28-byte header.
    if (b.size() < 28 || Le16(b.data()) != 0xFFFE) return;
    size_t pos = 28;
    // The first section's offset marks the end of the section list. With two sections and a first
    // offset of 68, the loop reads the entries at 28 and 48 and stops, leaving the last section's
    // offset in `section`.
    uint32_t firstOffset = b.size() >= 48 ? Le32At(b, 44) : 0, section = 0;
    while (pos + 20 <= b.size() && pos < firstOffset) {
      section = Le32At(b, pos + 16);
      pos += 20;
    }
    if (section == 0 || uint64_t(section) + 8 > b.size()) return;
    uint32_t count = Le32At(b, section + 4);
    // Dividing the space left avoids an overflow from a huge count: 200 bytes with the section at
    // 100 leave room for 92 / 8 = 11 properties.
    if (count > (b.size() - section - 8) / 8) return;
    // Used when no dictionary entry names "_PID_HLINKS".
    uint32_t hlinkId = 45;
    std::vector<std::pair<uint32_t, uint32_t>> props;
    for (uint32_t i = 0; i < count; ++i)
      props.emplace_back(Le32At(b, section + 8 + 8 * i), Le32At(b, section + 12 + 8 * i));
    // A section in code page 1200 names its properties in UTF-16: the
    // length counts characters and each name is padded to four bytes.
    bool wide = false;
    // The code page is looked for in a pass of its own because the dictionary may be listed before
    // it.
    for (auto [id, off] : props) {
      uint64_t at = uint64_t(section) + off;
      if (id == 1 && at + 6 <= b.size() && Le32At(b, size_t(at)) == 2)
        wide = Le16(b.data() + size_t(at) + 4) == 1200;
    }
    for (auto [id, off] : props) {
      uint64_t at = uint64_t(section) + off;
      // Property 0 is the dictionary, which has no type field: its entry count comes first, then
      // id, length and name of each entry.
      if (id != 0 || at + 4 > b.size()) continue;
      uint32_t entries = Le32At(b, size_t(at));
      size_t p = size_t(at) + 4;
      for (uint32_t e = 0; e < entries && p + 8 <= b.size(); ++e) {
        uint32_t pid = Le32At(b, p), len = Le32At(b, p + 4);
        p += 8;
        uint64_t bytes = wide ? 2ull * len : len;
        if (bytes > b.size() - p) break;
        std::string name;
        // For wide names only the low byte of each character is kept, which is enough to compare
        // with an ASCII name.
        for (uint64_t i = 0; i < bytes; i += wide ? 2 : 1) name += char(b[p + size_t(i)]);
        while (!name.empty() && name.back() == 0) name.pop_back();
        if (name == "_PID_HLINKS") hlinkId = pid;
        // A wide name of 5 characters takes 10 bytes and is stepped over as 12.
        p += size_t(wide ? (bytes + 3) / 4 * 4 : bytes);
      }
    }
    for (auto [id, off] : props) {
      uint64_t at = uint64_t(section) + off;
      // The dictionary, code page and locale ids are reserved, so they are refused even if the
      // dictionary gives one of them the name.
      if (id == 0 || id == 1 || id == 0x80000000u || id != hlinkId || at + 8 > b.size()) continue;
      if (Le32At(b, size_t(at)) != 65) continue;  // VT_BLOB
      uint32_t blobSize = Le32At(b, size_t(at) + 4);
      size_t start = size_t(at) + 8;
      size_t end = start + std::min<uint64_t>(blobSize, b.size() - start);
      // Reads a character count and that many UTF-16 units, then moves p behind them. A count
      // beyond the blob is cut to what is left, and min(p, end) keeps the subtraction from
      // wrapping once p has passed the end.
      auto str = [&](size_t& p, std::u16string& out) {
        uint32_t n = p + 4 <= end ? Le32At(b, p) : 0;
        p += 4;
        if (n > (end - std::min(p, end)) / 2) n = uint32_t((end - std::min(p, end)) / 2);
        if (n) out += Utf16Le(b.data() + p, 2 * size_t(n));
        while (!out.empty() && out.back() == 0) out.pop_back();
        // An odd count is padded to four bytes: 5 characters advance p by 12.
        p += 2 * size_t(n) + ((n & 1) ? 2 : 0);
      };
      for (size_t p = start; p + 32 < end;) {
        // Four typed numbers of 8 bytes precede an entry's strings. The first jump also covers the
        // blob's leading count, so the scan for type 31 (VT_LPWSTR) makes up the four bytes still
        // missing.
        p += 32;
        uint32_t type = 0;
        while (p + 4 <= end && (type = Le32At(b, p)) != 31) p += 4;
        if (type != 31) break;
        p += 4;
        auto link = std::make_unique<Hyperlink>();
        str(p, link->address);
        p += 4;  // the second string's type
        str(p, link->location);
        hyperlinks.Add(std::move(link));
      }
    }
  });
}
