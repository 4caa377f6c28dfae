#include "powerpoint/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "formats/ppt/File.h"
#include "formats/ppt/UserEdit.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "powerpoint/EditControls.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/EditRecords.h"
#include "powerpoint/PropertySets.h"
#include "formats/ppt/RecordTree.h"
#include "powerpoint/ShapeEdits.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le32;
using platform::base::Put16;
using platform::base::Utf16Le;

namespace platform::powerpoint {

using com::HRESULT;
using Bytes = std::vector<uint8_t>;

namespace {

using namespace formats::ppt::rt;

// Record types this save reads or writes.
// Containers nest no deeper than this in any file PowerPoint writes.
constexpr int kMaxDepth = 64;

using records::Box;
using records::Node;
using records::Parse;
using records::Write;

std::atomic<int64_t> writeLimit{-1};
// The one slide a copy keeps; 0 for a whole presentation.
thread_local int32_t onlySlide = 0;
// Writing a copy: the presentation stays bound to its own file.
thread_local bool copyOnly = false;

// What a save records in the model about the file it writes: the ids of
// shapes, external objects, control storages, stored pictures and
// hyperlinks made here. A copy, or a save that failed, gives them back, so
// that the next save of the presentation's own file writes them again.
class FileBinding {
public:
  explicit FileBinding(Presentation& p) : p_(p) {
    for (const auto& slide : p.SlidesAndMasters())
      ForEachShape(*slide, [this](const std::shared_ptr<Shape>& s) {
        shapes_.push_back(
            {s, s->fileShapeId, s->exObjId, s->controlPersistId, s->picture ? s->picture->storeIndex : 0});
      });
    for (const auto& h : p.hyperlinks) links_.push_back({h, h->id, h->changed});
  }
  void Restore() {
    for (auto& [s, fileId, exObj, persist, store] : shapes_) {
      s->fileShapeId = fileId, s->exObjId = exObj, s->controlPersistId = persist;
      if (s->picture) s->picture->storeIndex = store;
    }
    for (auto& [h, id, changed] : links_) h->id = id, h->changed = changed;
    // Hyperlinks made for the copy alone are made again by the next save.
    for (const auto& h : p_.hyperlinks)
      if (std::none_of(links_.begin(), links_.end(), [&](const auto& l) { return std::get<0>(l) == h; }))
        h->id = 0;
  }

private:
  Presentation& p_;
  std::vector<std::tuple<std::shared_ptr<Shape>, int32_t, int32_t, uint32_t, uint32_t>> shapes_;
  std::vector<std::tuple<std::shared_ptr<HyperlinkEntry>, int32_t, bool>> links_;
};

std::optional<Node> ParseAt(const uint8_t* data, size_t size, uint64_t offset) {
  if (offset >= size) return std::nullopt;
  size_t used = 0;
  return Parse(data + offset, size - size_t(offset), used, 0);
}

Node CString(const std::u16string& text, uint16_t instance) {
  Node r;
  r.verInst = uint16_t(instance << 4), r.type = kCString;
  for (char16_t c : text) Put16(r.body, c);
  return r;
}

TagList StringTags(const Node* progTags) {
  TagList out;
  if (!progTags || !progTags->container) return out;
  for (const Node& tag : progTags->kids) {
    if (tag.type != kProgStringTagContainer || !tag.container) continue;
    std::u16string name, value;
    for (const Node& k : tag.kids)
      if (k.type == kCString) (k.Instance() == 0 ? name : value) = Utf16Le(k.body);
    if (!name.empty()) out.emplace_back(base::AsciiUpper(name), value);
  }
  return out;
}

// Puts the tags into the parent's tags container: string tags as the model
// holds them, the binary tags of other programs kept. An empty container is
// left out. insertBefore: the first child the container goes before when
// there was none (nothing: at the end).
void PutTags(Node& parent, const TagList& tags, const std::set<uint16_t>& insertBefore) {
  Node fresh = Box(kProgTagsContainer, {});
  for (const auto& [name, value] : tags) {
    Node t = Box(kProgStringTagContainer, {});
    t.kids = {CString(name, 0), CString(value, 1)};
    fresh.kids.push_back(std::move(t));
  }
  for (auto it = parent.kids.begin(); it != parent.kids.end(); ++it) {
    if (it->type != kProgTagsContainer) continue;
    if (it->container) {
      for (Node& k : it->kids)
        if (k.type != kProgStringTagContainer) fresh.kids.push_back(std::move(k));
      fresh.body = std::move(it->body);
    }
    if (fresh.kids.empty() && fresh.body.empty())
      parent.kids.erase(it);
    else
      *it = std::move(fresh);
    return;
  }
  if (fresh.kids.empty()) return;
  auto at = parent.kids.begin();
  while (at != parent.kids.end() && !insertBefore.count(at->type)) ++at;
  parent.kids.insert(at, std::move(fresh));
}

// The shape containers of a drawing by shape id (the first of an id wins).
void FindShapes(Node& r, std::unordered_map<uint32_t, Node*>& out) {
  if (!r.container) return;
  if (r.type == kOfficeArtSpContainer) {
    if (Node* sp = r.Child(kOfficeArtFSP); sp && sp->body.size() >= 4) out.emplace(Le32(sp->body.data()), &r);
    return;
  }
  for (Node& k : r.kids) FindShapes(k, out);
}

// Writes the slide's and its shapes' tags into the slide container; true
// when anything differed from what the file held.
bool UpdateSlide(Node& container, Slide& slide) {
  bool changed = false;
  std::unordered_map<uint32_t, Node*> shapes;
  FindShapes(container, shapes);
  ForEachShape(slide, [&](const std::shared_ptr<Shape>& shape) {
    auto it = shapes.find(uint32_t(shape->fileShapeId));
    if (shape->fileShapeId <= 0 || it == shapes.end()) return;  // not in the file
    Node& sp = *it->second;
    Node* data = sp.Child(kOfficeArtClientData);
    if (data && !data->container) return;  // not a container: left alone
    const TagList& want = shape->GetTags().Items();
    if (StringTags(data ? data->Child(kProgTagsContainer) : nullptr) == want) return;
    changed = true;
    if (!data) {
      auto at = sp.kids.begin();
      while (at != sp.kids.end() && at->type != kOfficeArtClientTextbox) ++at;
      data = &*sp.kids.insert(at, Box(kOfficeArtClientData, {}));
    }
    PutTags(*data, want, {});
  });
  const TagList& want = slide.GetTags().Items();
  if (StringTags(container.Child(kProgTagsContainer)) != want) {
    changed = true;
    // After the drawing, colour scheme and name; before the round-trip
    // records of later versions.
    PutTags(container, want,
            {0x040E, 0x040F, 0x041D, 0x041E, 0x041F, 0x0420, 0x0423, 0x0424, 0x0427, 0x0428, 0x042B, 0x2B0B});
  }
  return changed;
}

std::u16string Errno(int e) { return codepage::Utf8ToUtf16(std::strerror(e)); }

struct Failure {
  HRESULT hr;
  std::u16string text;
};

// The bytes go to a new file beside the target, which replaces the target
// once it was written whole and opens as a presentation.
std::optional<Failure> Replace(const std::string& target, const std::u16string& shown, const Bytes& bytes) {
  size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat st {};
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return Failure{com::E_FAIL, shown + u" is not a file"};
  // A read-only file or folder refuses the save even where the process
  // could write it (as the superuser can).
  if (exists && (!(st.st_mode & S_IWUSR) || access(target.c_str(), W_OK) != 0))
    return Failure{com::E_ACCESSDENIED, shown + u" is read-only"};
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
    return Failure{com::E_FAIL, u"The folder of " + shown + u" does not exist"};
  if (!(dir.st_mode & S_IWUSR) || access(folder.c_str(), W_OK) != 0)
    return Failure{com::E_ACCESSDENIED, u"The folder of " + shown + u" is read-only"};
  std::string temp = folder + "/." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return Failure{com::E_FAIL, u"Cannot write beside " + shown + u": " + Errno(errno)};
  auto abandon = [&](const std::u16string& why) {
    close(fd);
    unlink(temp.c_str());
    return Failure{com::E_FAIL, u"Writing " + shown + u" failed: " + why};
  };
  int64_t limit = writeLimit.load();
  size_t done = 0;
  while (done < bytes.size()) {
    size_t n = bytes.size() - done;
    if (limit >= 0 && int64_t(done + n) > limit) n = size_t(std::max<int64_t>(0, limit - int64_t(done)));
    if (n == 0) return abandon(Errno(ENOSPC));
    ssize_t w = write(fd, bytes.data() + done, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return abandon(Errno(errno));
    done += size_t(w);
  }
  if (fsync(fd) != 0) return abandon(Errno(errno));
  fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return Failure{com::E_FAIL, u"Writing " + shown + u" failed: " + Errno(errno)};
  }
  formats::ppt::File check(temp);
  if (!check.IsOpened()) {
    unlink(temp.c_str());
    return Failure{com::E_FAIL, u"The file written for " + shown + u" does not read back: " +
                                    codepage::Utf8ToUtf16(check.FailureText())};
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    unlink(temp.c_str());
    return Failure{com::E_FAIL, u"Cannot replace " + shown + u": " + Errno(e)};
  }
  return std::nullopt;
}

// Copies the storages and streams below a storage into the writer.
bool CopyTree(const storage::CompoundFile& cf, uint32_t id, const std::u16string& path,
              storage::CompoundFileWriter& w, std::set<uint32_t>& seen, int depth) {
  if (depth > kMaxDepth || !seen.insert(id).second) return false;
  const storage::DirEntry& e = cf.Entry(id);
  static const uint8_t kNone[16] = {};
  if (std::memcmp(e.clsid, kNone, 16) != 0) w.SetClassId(path, e.clsid);
  for (uint32_t c : cf.Children(id)) {
    const storage::DirEntry& k = cf.Entry(c);
    if (k.name.find(u'/') != std::u16string::npos) return false;
    std::u16string sub = path.empty() ? k.name : path + u"/" + k.name;
    if (k.type == storage::EntryType::Stream) {
      w.AddStream(sub, cf.ReadStream(c));
    } else if (k.type == storage::EntryType::Storage) {
      if (!CopyTree(cf, c, sub, w, seen, depth + 1)) return false;
    }
  }
  return true;
}

// The document container with only one slide in its slide list.
Bytes OnlySlideListed(const Bytes& document, int32_t slideId) {
  size_t used = 0;
  std::optional<Node> doc = Parse(document.data(), document.size(), used, 0);
  if (!doc || !doc->container) return document;
  for (Node& list : doc->kids) {
    if (list.type != kSlideListWithTextContainer || list.Instance() != 0 || !list.container) continue;
    std::vector<Node> kept;
    bool keep = false;
    for (Node& atom : list.kids) {
      if (atom.type == kSlidePersistAtom)
        keep = atom.body.size() >= 16 && int32_t(Le32(atom.body.data() + 12)) == slideId;
      if (keep) kept.push_back(std::move(atom));
    }
    list.kids = std::move(kept);
  }
  Bytes out;
  Write(*doc, out);
  return out;
}

}  // namespace

TagList ReadPresentationTags(const uint8_t* document, size_t size, uint64_t offset) {
  std::optional<Node> doc = ParseAt(document, size, offset);
  if (!doc || !doc->container) return {};
  Node* info = doc->Child(kListContainer);
  return StringTags(info && info->container ? info->Child(kProgTagsContainer) : nullptr);
}

void SetSaveWriteLimitForTests(int64_t bytes) { writeLimit = bytes; }

namespace {

HRESULT WriteFile(Presentation& p, const std::u16string& source, const std::u16string& target,
                  com::ErrorInfo* error);

}  // namespace

HRESULT WritePresentationFile(Presentation& p, const std::u16string& source, const std::u16string& target,
                              com::ErrorInfo* error) {
  FileBinding binding(p);
  HRESULT hr = WriteFile(p, source, target, error);
  if (com::Failed(hr) || copyOnly || onlySlide != 0) binding.Restore();
  return hr;
}

HRESULT WritePresentationCopy(Presentation& p, const std::u16string& source, const std::u16string& target,
                              com::ErrorInfo* error) {
  copyOnly = true;
  HRESULT hr = WritePresentationFile(p, source, target, error);
  copyOnly = false;
  return hr;
}

namespace {

HRESULT WriteFile(Presentation& p, const std::u16string& source, const std::u16string& target,
                  com::ErrorInfo* error) {
  auto fail = [&](HRESULT hr, const std::u16string& text) {
    if (error) error->description = text + u"; nothing was written";
    return hr;
  };
  formats::ppt::File file(codepage::Utf16ToUtf8(source));
  if (!file.IsOpened())
    return fail(com::E_FAIL, u"PowerPoint could not read " + source + u": " +
                                 codepage::Utf8ToUtf16(file.FailureText()));
  if (file.WasRecovered()) return fail(com::E_FAIL, u"The chain of edits of " + source + u" is damaged");
  const storage::CompoundFile& cf = *file.Root();
  try {
    Bytes doc, user;
    if (!cf.ReadRootStream(u"PowerPoint Document", doc) || !cf.ReadRootStream(u"Current User", user) ||
        user.size() < 20)
      return fail(com::E_FAIL, source + u" lost its document streams");
    const formats::ppt::UserEditAtom& last = file.LastUserEdit();
    uint32_t lastEdit = file.CurrentUser().offsetToCurrentEdit;
    std::optional<Node> lastEditRec = ParseAt(doc.data(), doc.size(), lastEdit);
    std::optional<Node> docRec = ParseAt(doc.data(), doc.size(), file.DocumentOffset());
    if (!lastEditRec || lastEditRec->type != kUserEditAtom || lastEditRec->body.size() < 24 || !docRec ||
        docRec->type != kDocumentContainer || !docRec->container)
      return fail(com::E_FAIL, u"The document of " + source + u" cannot be read");

    std::vector<std::pair<uint32_t, Bytes>> changed;  // persist id -> new record
    // Sounds added to slides take their external objects before the slides
    // that refer to them are written.
    bool soundsAdded = AddEmbeddedSounds(*docRec, p);
    soundsAdded |= AddLinkedSounds(*docRec, p);
    soundsAdded |= WriteMediaLinks(*docRec, p);
    // Pictures added to slides go into the picture store first as well.
    // A damaged picture store refuses only the pictures added to it.
    Bytes pictures;
    if (PicturesPending(p)) try {
        cf.ReadRootStream(u"Pictures", pictures);
      } catch (const storage::StorageError&) {
        return fail(com::E_FAIL, u"The picture store of " + source + u" is damaged; no picture can be added");
      }
    const bool picturesAdded = AddPictures(*docRec, p, pictures);
    // Hyperlinks take their ids before the shapes that refer to them.
    const bool linksChanged = WriteHyperlinks(*docRec, p);
    const formats::ppt::PersistDirectory& persist = file.Persist();
    NewPersistObjects added;
    added.maxPersistId = last.persistIdSeed;
    added.taken = [&persist](uint32_t id) {
      uint32_t at = 0;
      return persist.Find(id, at);
    };
    auto load = [&](uint32_t persistId) -> std::optional<Bytes> {
      uint32_t offset = 0;
      if (!persist.Find(persistId, offset) || offset >= doc.size()) return std::nullopt;
      size_t used = 0;
      if (!records::Parse(doc.data() + offset, doc.size() - offset, used, 0)) return std::nullopt;
      return Bytes(doc.begin() + ptrdiff_t(offset), doc.begin() + ptrdiff_t(offset + used));
    };
    // Notes set on slides without a notes page get one, which their slide
    // atoms name.
    bool notesPlaced = true;
    const std::unordered_map<int32_t, uint32_t> newNotes =
        onlySlide != 0 ? std::unordered_map<int32_t, uint32_t>()
                       : AddNotesPages(*docRec, p, added, load, notesPlaced);
    if (!notesPlaced)
      return fail(com::E_FAIL, u"The notes of a slide of " + source +
                                   u" cannot be saved: the file has no room for another notes page");
    auto notesRef = [&newNotes](const Slide& slide, Bytes& bytes) {
      auto it = newNotes.find(slide.SlideId());
      return it != newNotes.end() && SetSlideNotesRef(bytes, it->second);
    };
    // A slide made here carries its own and its shapes' tags and its
    // animations as a slide of the file does.
    added.finishSlide = [&notesRef](Slide& slide, Bytes& bytes) {
      notesRef(slide, bytes);
      size_t used = 0;
      std::optional<Node> record = records::Parse(bytes.data(), bytes.size(), used, 0);
      if (record && UpdateSlide(*record, slide)) {
        bytes.clear();
        Write(*record, bytes);
      }
      WriteSlideAnimations(bytes, slide);
    };
    // Controls made since the file was read take their ids and storages
    // first: the slides' drawings refer to them.
    const bool controlsChanged = AddControls(*docRec, p, added);
    // The slides' containers, found through the slide list's persist ids.
    for (Node& list : docRec->kids) {
      if (list.type != kSlideListWithTextContainer || list.Instance() != 0 || !list.container) continue;
      for (const Node& atom : list.kids) {
        if (atom.type != kSlidePersistAtom || atom.body.size() < 16) continue;
        uint32_t persistId = Le32(atom.body.data()), slideId = Le32(atom.body.data() + 12);
        std::shared_ptr<Slide> slide = p.FindSlide(int32_t(slideId));
        uint32_t offset = 0;
        if (!slide || !persist.Find(persistId, offset)) continue;
        std::optional<Node> container = ParseAt(doc.data(), doc.size(), offset);
        if (!container || container->type != kSlideContainer)
          return fail(com::E_FAIL, u"A slide of " + source + u" cannot be read");
        bool tagsChanged = UpdateSlide(*container, *slide);
        Bytes bytes;
        Write(*container, bytes);
        bool edited = ApplySlideEdits(bytes, *slide);
        if (edited) {
          // Shapes made here have their file ids now: their tags follow.
          size_t used = 0;
          if (std::optional<Node> again = records::Parse(bytes.data(), bytes.size(), used, 0))
            if (UpdateSlide(*again, *slide)) {
              bytes.clear();
              Write(*again, bytes);
            }
        }
        bool animationsChanged = WriteSlideAnimations(bytes, *slide);
        animationsChanged |= WriteShapeLinks(bytes, *slide);
        animationsChanged |= notesRef(*slide, bytes);
        if (!edited && !tagsChanged && !animationsChanged) continue;
        changed.emplace_back(persistId, std::move(bytes));
      }
    }
    // The masters' containers, found through the master list: their
    // shapes, background, tags and hyperlinks.
    for (Node& list : docRec->kids) {
      if (list.type != kSlideListWithTextContainer || list.Instance() != 1 || !list.container) continue;
      for (const Node& atom : list.kids) {
        if (atom.type != kSlidePersistAtom || atom.body.size() < 16) continue;
        uint32_t persistId = Le32(atom.body.data()), masterId = Le32(atom.body.data() + 12);
        std::shared_ptr<Slide> master;
        for (const auto& m : {p.slideMaster, p.titleMaster})
          if (m && uint32_t(m->SlideId()) == masterId) master = m;
        uint32_t offset = 0;
        if (!master || !persist.Find(persistId, offset)) continue;
        std::optional<Node> container = ParseAt(doc.data(), doc.size(), offset);
        if (!container || (container->type != kMainMasterContainer && container->type != kSlideContainer))
          continue;
        bool edited = UpdateSlide(*container, *master);
        Bytes bytes;
        Write(*container, bytes);
        if (ApplySlideEdits(bytes, *master)) {
          edited = true;
          size_t used = 0;
          if (std::optional<Node> again = records::Parse(bytes.data(), bytes.size(), used, 0))
            if (UpdateSlide(*again, *master)) {
              bytes.clear();
              Write(*again, bytes);
            }
        }
        edited |= WriteShapeLinks(bytes, *master);
        if (edited) changed.emplace_back(persistId, std::move(bytes));
      }
    }
    // Hyperlinks on placeholder text, which the slide list holds.
    const bool outlineLinksChanged = WriteOutlineLinks(*docRec, p, load);
    // Notes pages whose text was set.
    for (auto& page : WriteNotes(*docRec, p, load)) changed.push_back(std::move(page));
    Node* info = docRec->Child(kListContainer);
    const TagList& want = p.GetTags().Items();
    bool docChanged = controlsChanged || soundsAdded || picturesAdded || linksChanged ||
                      outlineLinksChanged || !newNotes.empty();
    if ((!info || info->container) && StringTags(info ? info->Child(kProgTagsContainer) : nullptr) != want) {
      if (!info) {
        // The document's information list follows the master list, before
        // the headers and footers and the slide list.
        auto at = docRec->kids.begin();
        while (at != docRec->kids.end() &&
               !(at->type == kHeadersFootersContainer || at->type == kEndDocumentAtom ||
                 (at->type == kSlideListWithTextContainer && at->Instance() != 1)))
          ++at;
        info = &*docRec->kids.insert(at, Box(kListContainer, {}));
      }
      PutTags(*info, want, {});
      docChanged = true;
    }
    // The slide list's order, deleted and new slides.
    Bytes docBytes;
    Write(*docRec, docBytes);
    if (ApplyDocumentEdits(docBytes, p, added) || docChanged || onlySlide != 0) {
      // A one-slide copy: the slide list keeps the slide's persist atom and
      // the text records that follow it (the others are in the copy still,
      // as a reader that misses the list would find them).
      if (onlySlide != 0) docBytes = OnlySlideListed(docBytes, onlySlide);
      changed.emplace_back(last.docPersistIdRef, std::move(docBytes));
    }
    for (auto& object : added.objects) changed.push_back(std::move(object));
    if (!changed.empty()) {
      std::sort(changed.begin(), changed.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<std::pair<uint32_t, uint32_t>> placed;  // persist id, offset
      for (auto& [id, bytes] : changed) {
        if (!placed.empty() && placed.back().first == id) continue;
        if (id > 0xFFFFF) return fail(com::E_FAIL, u"A persist id of " + source + u" is out of range");
        if (doc.size() + bytes.size() > 0xFFFF0000u)
          return fail(com::E_FAIL, source + u" would grow too large");
        placed.emplace_back(id, uint32_t(doc.size()));
        doc.insert(doc.end(), bytes.begin(), bytes.end());
      }
      // Their persist directory and the new user edit, which "Current User"
      // points at.
      uint32_t editOffset = formats::ppt::AppendUserEdit(
          doc, placed, *lastEditRec, lastEdit,
          added.maxPersistId > last.persistIdSeed ? std::optional(added.maxPersistId) : std::nullopt);
      formats::ppt::SetCurrentEdit(user, editOffset);
    }

    Bytes summary, docSummary;
    try {
      cf.ReadRootStream(u"\005SummaryInformation", summary);
    } catch (const storage::StorageError&) {
      summary.clear();
    }
    try {
      cf.ReadRootStream(u"\005DocumentSummaryInformation", docSummary);
    } catch (const storage::StorageError&) {
      docSummary.clear();
    }
    storage::CompoundFileWriter w;
    std::set<uint32_t> seen;
    if (!CopyTree(cf, cf.RootId(), u"", w, seen, 0))
      return fail(com::E_FAIL, u"The storages of " + source + u" cannot be copied");
    // The streams written anew replace the copies, whatever case their names
    // had in the file.
    std::vector<std::pair<std::u16string, Bytes>> fresh;
    fresh.emplace_back(u"PowerPoint Document", std::move(doc));
    fresh.emplace_back(u"Current User", std::move(user));
    if (picturesAdded) fresh.emplace_back(u"Pictures", std::move(pictures));
    fresh.emplace_back(u"\005SummaryInformation", WriteSummaryInformation(summary, p.BuiltInProperties()));
    fresh.emplace_back(
        u"\005DocumentSummaryInformation",
        WriteDocumentSummaryInformation(docSummary, p.BuiltInProperties(), p.CustomProperties(),
                                        linksChanged ? HyperlinkBlob(p) : std::vector<uint8_t>()));
    for (auto& [name, bytes] : fresh) {
      int64_t old = cf.Find(cf.RootId(), name);
      w.AddStream(old >= 0 ? cf.Entry(uint32_t(old)).name : name, std::move(bytes));
    }
    std::optional<Failure> f = Replace(codepage::Utf16ToUtf8(target), target, w.Build());
    if (f) return fail(f->hr, f->text);
  } catch (const storage::StorageError& e) {
    return fail(com::E_FAIL, u"A stream of " + source + u" is damaged: " + codepage::Utf8ToUtf16(e.what()));
  } catch (const std::bad_alloc&) {
    return fail(com::E_FAIL, u"Not enough memory to save " + target);
  } catch (const std::length_error& e) {
    return fail(com::E_FAIL, target + u" cannot hold the edits: " + codepage::Utf8ToUtf16(e.what()));
  } catch (const std::runtime_error& e) {
    return fail(com::E_FAIL, target + u" cannot hold the edits: " + codepage::Utf8ToUtf16(e.what()));
  }
  return com::S_OK;
}

}  // namespace

HRESULT WriteOneSlideCopy(Presentation& p, const std::u16string& source, const std::u16string& target,
                          int32_t slideId, com::ErrorInfo* error) {
  SavedIdsKept keep(p);
  onlySlide = slideId;
  HRESULT hr = WritePresentationCopy(p, source, target, error);
  onlySlide = 0;
  return hr;
}

}  // namespace platform::powerpoint
