// The notes text of slides: each notes page is a persist object of its own,
// listed in the document's notes list, that names its slide; its text is
// the text of its body placeholder.
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/powerpoint/EditMedia.h"
#include "platform/powerpoint/RecordTypes.h"

namespace platform::powerpoint {

namespace {

using namespace rt;

using records::Atom;
using records::Box;
using records::Node;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNotesText = 2;    // the text type of a notes body
constexpr uint8_t kNotesBody = 0x0C;  // the placeholder of a notes body

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
void Put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v)), Put16(b, uint16_t(v >> 16)); }

bool IsNotesText(Node& box) {
  Node* header = box.container ? box.Child(kTextHeader) : nullptr;
  return header && header->body.size() >= 4 && Le32(header->body.data()) == kNotesText;
}

// The text boxes of notes text below a record, in drawing order, and the
// notes body placeholder's shape.
void Find(Node& r, std::vector<Node*>& boxes, Node*& body) {
  if (!r.container) return;
  if (r.type == kSpContainer) {
    Node* data = r.Child(kClientData);
    Node* ph = data && data->container ? data->Child(kPlaceholderAtom) : nullptr;
    if (!body && ph && ph->body.size() >= 5 && ph->body[4] == kNotesBody) body = &r;
  }
  if (r.type == kClientTextbox) {
    if (IsNotesText(r)) boxes.push_back(&r);
    return;
  }
  for (Node& k : r.kids) Find(k, boxes, body);
}

std::u16string BoxText(Node& box) {
  std::u16string s;
  for (Node& k : box.kids) {
    if (k.type == kTextChars)
      for (size_t i = 0; i + 1 < k.body.size(); i += 2) s += char16_t(Le16(k.body.data() + i));
    if (k.type == kTextBytes)
      for (uint8_t c : k.body) s += char16_t(c);
  }
  return s;
}

std::u16string Normal(std::u16string s) {
  std::replace(s.begin(), s.end(), u'\n', u'\r');
  return s;
}

// The box's text replaced: one run of plain style over it. What was tied
// to places in the old text (special info, hyperlink ranges) goes.
void SetBoxText(Node& box, const std::u16string& text) {
  std::erase_if(box.kids, [](const Node& k) {
    return k.type == kTextChars || k.type == kTextBytes || k.type == kStyleTextProp ||
           k.type == kTextSpecialInfo || k.type == kInteractiveInfo || k.type == kTxInteractiveInfoAtom;
  });
  auto at = box.kids.begin();
  while (at != box.kids.end() && at->type != kTextHeader) ++at;
  if (at != box.kids.end()) ++at;
  Bytes chars, style;
  for (char16_t c : Normal(text)) Put16(chars, c);
  uint32_t runs = uint32_t(std::min<size_t>(text.size(), 0x7FFFFFFE) + 1);
  Put32(style, runs), Put16(style, 0), Put32(style, 0);
  Put32(style, runs), Put32(style, 0);
  std::vector<Node> fresh;
  if (!text.empty()) fresh.push_back(Atom(kTextChars, std::move(chars)));
  fresh.push_back(Atom(kStyleTextProp, std::move(style)));
  box.kids.insert(at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

}  // namespace

std::u16string ReadNotesText(Node& notes) {
  std::vector<Node*> boxes;
  Node* body = nullptr;
  Find(notes, boxes, body);
  std::u16string s;
  for (Node* b : boxes) s += BoxText(*b);
  return s;
}

bool WriteNotesText(Bytes& record, const std::u16string& text) {
  size_t used = 0;
  std::optional<Node> notes = records::Parse(record.data(), record.size(), used, 0);
  if (!notes || !notes->container || used != record.size()) return false;
  std::vector<Node*> boxes;
  Node* body = nullptr;
  Node* drawing = notes->Child(kDrawing);
  if (!drawing || !drawing->container) return false;
  Find(*drawing, boxes, body);
  std::u16string had;
  for (Node* b : boxes) had += BoxText(*b);
  if (Normal(had) == Normal(text)) return false;
  if (boxes.empty()) {
    // An empty notes body: its text box is made.
    if (!body) return false;
    Bytes header;
    Put32(header, kNotesText);
    body->kids.push_back(Box(kClientTextbox, {Atom(kTextHeader, std::move(header))}));
    boxes.push_back(&body->kids.back());
  }
  SetBoxText(*boxes[0], text);
  for (size_t i = 1; i < boxes.size(); ++i) SetBoxText(*boxes[i], u"");
  record.clear();
  records::Write(*notes, record);
  return true;
}

std::vector<std::pair<uint32_t, Bytes>> WriteNotes(
    Node& document, Presentation& p, const std::function<std::optional<Bytes>(uint32_t)>& load) {
  std::vector<std::pair<uint32_t, Bytes>> out;
  if (std::none_of(p.Slides().begin(), p.Slides().end(), [](const auto& s) { return s->notesChanged; }))
    return out;
  for (Node& list : document.kids) {
    if (list.type != kSlideList || list.Instance() != 2 || !list.container) continue;
    for (Node& atom : list.kids) {
      if (atom.type != kSlidePersist || atom.body.size() < 4) continue;
      uint32_t persistId = Le32(atom.body.data());
      std::optional<Bytes> bytes = load(persistId);
      if (!bytes) continue;
      size_t used = 0;
      std::optional<Node> notes = records::Parse(bytes->data(), bytes->size(), used, 0);
      Node* a = notes && notes->container ? notes->Child(kNotesAtom) : nullptr;
      if (!a || a->body.size() < 4) continue;
      std::shared_ptr<Slide> slide = p.FindSlide(int32_t(Le32(a->body.data())));
      if (!slide || !slide->notesChanged) continue;
      if (WriteNotesText(*bytes, slide->notes)) out.emplace_back(persistId, std::move(*bytes));
    }
  }
  return out;
}

}  // namespace platform::powerpoint
