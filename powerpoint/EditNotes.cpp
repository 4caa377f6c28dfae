// The notes text of slides: each notes page is a persist object of its own,
// listed in the document's notes list, that names its slide; its text is
// the text of its body placeholder.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "platform/base/ByteOrder.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/EditRecords.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;

namespace platform::powerpoint {

namespace {

using namespace formats::ppt::rt;

using records::Atom;
using records::Box;
using records::Node;
using Bytes = std::vector<uint8_t>;

// The text type is the 32-bit value in a text header atom. The same number marks boxes when they
// are searched and when they are made, so a page written here is found again on the next read.
constexpr uint32_t kNotesText = 2;    // the text type of a notes body
// Read at byte 4 of a placeholder atom, after the 4-byte position.
constexpr uint8_t kNotesBody = 0x0C;  // the placeholder of a notes body


// An atom has no children to look into, so only a container is searched. The size test keeps the
// 32-bit read inside a short header.
bool IsNotesText(Node& box) {
  Node* header = box.container ? box.Child(kTextHeaderAtom) : nullptr;
  return header && header->body.size() >= 4 && Le32(header->body.data()) == kNotesText;
}

// The text boxes of notes text below a record, in drawing order, and the
// notes body placeholder's shape.
void Find(Node& r, std::vector<Node*>& boxes, Node*& body) {
  // Both results point into the tree itself, so they hold only while the child lists that contain
  // those nodes are not resized.
  if (!r.container) return;
  if (r.type == kOfficeArtSpContainer) {
    Node* data = r.Child(kOfficeArtClientData);
    Node* ph = data && data->container ? data->Child(kOEPlaceholderAtom) : nullptr;
    // The first body placeholder wins; later ones are ignored. The search still goes on into the
    // shape's children, where its text box may be.
    if (!body && ph && ph->body.size() >= 5 && ph->body[4] == kNotesBody) body = &r;
  }
  if (r.type == kOfficeArtClientTextbox) {
    if (IsNotesText(r)) boxes.push_back(&r);
    // Nothing inside a text box can be a shape or another box, so the walk ends here even for
    // boxes of other text types.
    return;
  }
  for (Node& k : r.kids) Find(k, boxes, body);
}

// Text is held either as 16-bit units, low byte first, or as one byte a character, widened
// unchanged. An odd last byte of the 16-bit form is dropped: 5 bytes give 2 characters.
std::u16string BoxText(Node& box) {
  std::u16string s;
  for (Node& k : box.kids) {
    if (k.type == kTextCharsAtom)
      for (size_t i = 0; i + 1 < k.body.size(); i += 2) s += char16_t(Le16(k.body.data() + i));
    if (k.type == kTextBytesAtom)
      for (uint8_t c : k.body) s += char16_t(c);
  }
  return s;
}

// Replaces one character by one, so the length stays the same and run lengths may be counted on
// the text before or after it.
std::u16string Normal(std::u16string s) {
  std::replace(s.begin(), s.end(), u'\n', u'\r');
  return s;
}

// The box's text replaced: one run of plain style over it. What was tied
// to places in the old text (special info, hyperlink ranges) goes.
void SetBoxText(Node& box, const std::u16string& text) {
  // The text header stays, since without it the box would no longer be recognised as notes text.
  // Children of types not named here stay too.
  std::erase_if(box.kids, [](const Node& k) {
    return k.type == kTextCharsAtom || k.type == kTextBytesAtom || k.type == kStyleTextPropAtom ||
           k.type == kTextSpecialInfoAtom || k.type == kInteractiveInfoContainer ||
           k.type == kTextInteractiveInfoAtom;
  });
  // The new records go directly behind the header, or at the end of the box when there is none.
  auto at = box.kids.begin();
  while (at != box.kids.end() && at->type != kTextHeaderAtom) ++at;
  if (at != box.kids.end()) ++at;
  Bytes chars, style;
  for (char16_t c : Normal(text)) Put16(chars, c);
  // Runs cover the text and its closing paragraph mark: "abc" gives 4, empty text gives 1. The cap
  // keeps the sum within 32 bits.
  uint32_t runs = uint32_t(std::min<size_t>(text.size(), 0x7FFFFFFE) + 1);
  // The paragraph run: length, indent level, and a zero mask, meaning no property is set. The
  // character run after it has a length and a zero mask.
  Put32(style, runs), Put16(style, 0), Put32(style, 0);
  Put32(style, runs), Put32(style, 0);
  std::vector<Node> fresh;
  // Empty text gets no character atom, only the style of its closing mark.
  if (!text.empty()) fresh.push_back(Atom(kTextCharsAtom, std::move(chars)));
  fresh.push_back(Atom(kStyleTextPropAtom, std::move(style)));
  box.kids.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

// A notes page of a slide holding its notes text in a body placeholder
// over the lower part of the page (w by h master units).
Node NewNotesPage(uint32_t slideId, uint32_t drawingId, int32_t w, int32_t h, const std::u16string& text) {
  Bytes atom;
  Put32(atom, slideId), Put16(atom, 0x0007), Put16(atom, 0);  // the master's objects, scheme, background
  // Each drawing has a block of 1024 shape ids. Drawing 3 gives 3072 to the patriarch and 3073 to
  // the body.
  const uint32_t patriarchId = drawingId << 10;
  Bytes dg, spgr(16, 0), patriarchSp, bodySp, anchor, ph;
  // The drawing's shape count, then the last shape id in use; both must change if a shape is added
  // to this page.
  Put32(dg, 2), Put32(dg, patriarchId + 1);
  Put32(patriarchSp, patriarchId), Put32(patriarchSp, 0x5);  // group, patriarch
  Put32(bodySp, patriarchId + 1), Put32(bodySp, 0xA00);      // has an anchor and a shape type
  auto clamp = [](int64_t v) { return uint16_t(int16_t(std::clamp<int64_t>(v, 0, INT16_MAX))); };
  // For a page of 4320 by 5760 this gives top 2880, left 540, right 3780 and bottom 5184. The
  // anchor has 16-bit fields, so larger values stop at 32767.
  for (int64_t v : {int64_t(h) / 2, int64_t(w) / 8, int64_t(w) * 7 / 8, int64_t(h) * 9 / 10})
    Put16(anchor, clamp(v));  // top, left, right, bottom
  Put32(ph, 1), ph.push_back(kNotesBody), ph.push_back(0), Put16(ph, 0);
  Bytes header;
  Put32(header, kNotesText);
  // The header must be in the box before SetBoxText runs, which places the text behind it.
  Node box = Box(kOfficeArtClientTextbox, {Atom(kTextHeaderAtom, std::move(header))});
  SetBoxText(box, text);
  Node body =
      Box(kOfficeArtSpContainer,
          {Atom(kOfficeArtFSP, std::move(bodySp), 1, 2), Atom(kOfficeArtClientAnchor, std::move(anchor)),
           Box(kOfficeArtClientData, {Atom(kOEPlaceholderAtom, std::move(ph))}), std::move(box)});
  Node patriarch = Box(kOfficeArtSpContainer, {Atom(kOfficeArtFSPGR, std::move(spgr), 0, 1),
                                               Atom(kOfficeArtFSP, std::move(patriarchSp), 0, 2)});
  Node drawing = Box(kOfficeArtDgContainer, {Atom(kOfficeArtFDG, std::move(dg), uint16_t(drawingId)),
                                    Box(kOfficeArtSpgrContainer, {std::move(patriarch), std::move(body)})});
  return Box(kNotesContainer,
             {Atom(kNotesAtom, std::move(atom), 0, 1), Box(kPPDrawingContainer, {std::move(drawing)})});
}

}  // namespace

// Makes pages only for changed slides that have none; WriteNotes rewrites the pages that exist.
// Returns the new notes id by slide id. When complete comes back false, the pages made up to then
// are still in the list, in added and in the result.
std::unordered_map<int32_t, uint32_t> AddNotesPages(Node& document, Presentation& p, NewPersistObjects& added,
                                                    const std::function<std::optional<Bytes>(uint32_t)>& load,
                                                    bool& complete) {
  std::unordered_map<int32_t, uint32_t> out;
  complete = true;
  if (!document.container ||
      std::none_of(p.Slides().begin(), p.Slides().end(), [](const auto& s) { return s->notesChanged; }))
    return out;
  // The slides the notes list already has a page for, and its highest id.
  std::set<uint32_t> paged;
  // Ids are given from one above the highest found, so a document without notes pages starts at
  // 256.
  uint32_t maxNotesId = 255;
  Node* list = nullptr;
  for (Node& l : document.kids) {
    // Instance 2 is the notes list; the lists below 2 are the other uses of this container type.
    if (l.type != kSlideListWithTextContainer || l.Instance() != 2 || !l.container) continue;
    list = &l;
    for (Node& atom : l.kids) {
      if (atom.type != kSlidePersistAtom || atom.body.size() < 16) continue;
      // Counted before the page is loaded, so the id of a page that cannot be read is not given
      // out again.
      maxNotesId = std::max(maxNotesId, Le32(atom.body.data() + 12));
      std::optional<Bytes> bytes = load(Le32(atom.body.data()));
      if (!bytes) continue;
      size_t used = 0;
      std::optional<Node> notes = records::Parse(bytes->data(), bytes->size(), used, 0);
      Node* a = notes && notes->container ? notes->Child(kNotesAtom) : nullptr;
      if (a && a->body.size() >= 4) paged.insert(Le32(a->body.data()));
    }
  }
  int32_t w = 4320, h = 5760;  // the notes page of the document atom
  if (Node* atom = document.Child(kDocumentAtom); atom && atom->body.size() >= 16)
    w = int32_t(Le32(atom->body.data() + 8)), h = int32_t(Le32(atom->body.data() + 12));
  for (const auto& slide : p.Slides()) {
    // A slide with empty notes needs no new page.
    if (!slide->notesChanged || slide->notes.empty() || paged.count(uint32_t(slide->SlideId()))) continue;
    uint32_t persistId = added.maxPersistId + 1;
    while (persistId <= 0xFFFFF && added.taken && added.taken(persistId)) ++persistId;
    // No id is left, or the drawings cannot be counted: no page rather
    // than a clash, and the save says so.
    uint32_t drawingId = maxNotesId < 0x7FFFFFFF && persistId <= 0xFFFFF ? TakeDrawingId(document) : 0;
    if (drawingId == 0) {
      complete = false;
      break;
    }
    if (!list) {
      // The notes list follows the slide list.
      auto at = document.kids.begin();
      // Ends behind the last list with an instance below 2, or at the document's start when there
      // is none.
      for (auto it = document.kids.begin(); it != document.kids.end(); ++it)
        if (it->type == kSlideListWithTextContainer && it->Instance() < 2) at = it + 1;
      list = &*document.kids.insert(at, Box(kSlideListWithTextContainer, {}, 2));
    }
    // Raised only once a drawing id was obtained, and needed so that the next slide gets another
    // persist id.
    added.maxPersistId = persistId;
    const uint32_t notesId = ++maxNotesId;
    Bytes atom;
    // Five 32-bit fields; the persist id at 0 and the notes id at 12 are where the loop above
    // reads them.
    Put32(atom, persistId), Put32(atom, 0), Put32(atom, 0), Put32(atom, notesId), Put32(atom, 0);
    list->kids.push_back(Atom(kSlidePersistAtom, std::move(atom)));
    Bytes page;
    records::Write(NewNotesPage(uint32_t(slide->SlideId()), drawingId, w, h, slide->notes), page);
    added.objects.emplace_back(persistId, std::move(page));
    out.emplace(slide->SlideId(), notesId);
  }
  return out;
}

// The slide atom names its notes page at byte 16. False means that the record was left as it was,
// also when it already holds this id.
bool SetSlideNotesRef(Bytes& record, uint32_t notesId) {
  size_t used = 0;
  std::optional<Node> slide = records::Parse(record.data(), record.size(), used, 0);
  // The record is rewritten from the tree alone, so bytes behind the container would be lost; such
  // a record is refused.
  Node* atom = slide && slide->container && used == record.size() ? slide->Child(kSlideAtom) : nullptr;
  if (!atom || atom->container || atom->body.size() < 20 || Le32(atom->body.data() + 16) == notesId)
    return false;
  Set32(atom->body.data() + 16, notesId);
  record.clear();
  records::Write(*slide, record);
  return true;
}

std::u16string ReadNotesText(Node& notes) {
  std::vector<Node*> boxes;
  Node* body = nullptr;
  Find(notes, boxes, body);
  std::u16string s;
  // Texts of several boxes are joined without a separator.
  for (Node* b : boxes) s += BoxText(*b);
  return s;
}

bool WriteNotesText(Bytes& record, const std::u16string& text) {
  size_t used = 0;
  std::optional<Node> notes = records::Parse(record.data(), record.size(), used, 0);
  if (!notes || !notes->container || used != record.size()) return false;
  std::vector<Node*> boxes;
  Node* body = nullptr;
  Node* drawing = notes->Child(kPPDrawingContainer);
  if (!drawing || !drawing->container) return false;
  Find(*drawing, boxes, body);
  std::u16string had;
  for (Node* b : boxes) had += BoxText(*b);
  // Line feeds and carriage returns count as equal, so "a\nb" over a stored "a\rb" leaves the
  // record untouched.
  if (Normal(had) == Normal(text)) return false;
  if (boxes.empty()) {
    // An empty notes body: its text box is made.
    if (!body) return false;
    Bytes header;
    Put32(header, kNotesText);
    body->kids.push_back(Box(kOfficeArtClientTextbox, {Atom(kTextHeaderAtom, std::move(header))}));
    // The pointer is taken after the insertion, which may move the shape's children.
    boxes.push_back(&body->kids.back());
  }
  SetBoxText(*boxes[0], text);
  // The first box now holds the whole text; the others are emptied so that reading them joined
  // gives it once.
  for (size_t i = 1; i < boxes.size(); ++i) SetBoxText(*boxes[i], u"");
  record.clear();
  records::Write(*notes, record);
  return true;
}

// Walks the notes list rather than the slides, because the link used is the slide id in each
// page's own atom. The document is only read; the caller gets the new containers by persist id.
std::vector<std::pair<uint32_t, Bytes>> WriteNotes(
    Node& document, Presentation& p, const std::function<std::optional<Bytes>(uint32_t)>& load) {
  std::vector<std::pair<uint32_t, Bytes>> out;
  if (std::none_of(p.Slides().begin(), p.Slides().end(), [](const auto& s) { return s->notesChanged; }))
    return out;
  for (Node& list : document.kids) {
    if (list.type != kSlideListWithTextContainer || list.Instance() != 2 || !list.container) continue;
    for (Node& atom : list.kids) {
      if (atom.type != kSlidePersistAtom || atom.body.size() < 4) continue;
      uint32_t persistId = Le32(atom.body.data());
      std::optional<Bytes> bytes = load(persistId);
      if (!bytes) continue;
      size_t used = 0;
      std::optional<Node> notes = records::Parse(bytes->data(), bytes->size(), used, 0);
      Node* a = notes && notes->container ? notes->Child(kNotesAtom) : nullptr;
      if (!a || a->body.size() < 4) continue;
      std::shared_ptr<Slide> slide = p.FindSlide(int32_t(Le32(a->body.data())));
      if (!slide || !slide->notesChanged) continue;
      // Notes that were set but equal the stored text produce no entry.
      if (WriteNotesText(*bytes, slide->notes)) out.emplace_back(persistId, std::move(*bytes));
    }
  }
  return out;
}

}  // namespace platform::powerpoint
