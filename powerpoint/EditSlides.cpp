// Record writers for slide edits: transitions, hidden state and advance
// timing in the slide show information atom; shape anchors, deleted shapes
// and shapes made here in the slide's drawing; the slide list's order, new
// slides and the drawing group's clusters in the document container.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/base/ByteOrder.h"
#include "powerpoint/EditControls.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/EditRecords.h"
#include "formats/ppt/RecordTree.h"
#include "powerpoint/ShapeEdits.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set16;
using platform::base::Set32;

namespace platform::powerpoint {

namespace {

using namespace formats::ppt::rt;

using Bytes = RecordBytes;
using records::Atom;
using records::Box;
using records::Node;
using records::Parse;
using records::Write;


std::optional<Node> ParseWhole(const Bytes& bytes) {
  size_t used = 0;
  std::optional<Node> n = Parse(bytes.data(), bytes.size(), used, 0);
  if (!n || !n->container || used != bytes.size()) return std::nullopt;
  return n;
}

Bytes Serialize(const Node& r) {
  Bytes b;
  Write(r, b);
  return b;
}

int32_t ClampedRound(double v, int32_t lo, int32_t hi) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp<int64_t>(std::llround(std::clamp(v, double(lo), double(hi))), lo, hi));
}

// ---- the slide show information atom

// Flags of the atom's flag word.
constexpr uint16_t kManualAdvance = 0x0001, kHiddenSlide = 0x0004, kAutoAdvance = 0x0400;

bool EditTransition(Node& slide, const Slide& model) {
  Node* info = slide.Child(kSlideShowSlideInfoAtom);
  if (!info && !model.hidden && !model.advanceOnTime && model.entryEffect == 0 && !(model.advanceTime > 0))
    return false;
  Bytes want = info ? info->body : Bytes(16, 0);
  if (want.size() < 16) want.resize(16, 0);
  if (!info) Set16(want.data() + 10, kManualAdvance);
  int32_t ms = ClampedRound(model.advanceTime * 1000.0, 0, INT32_MAX);
  uint16_t flags = Le16(want.data() + 10);
  flags = uint16_t((flags & ~(kHiddenSlide | kAutoAdvance)) | (model.hidden ? kHiddenSlide : 0) |
                   (model.advanceOnTime ? kAutoAdvance : 0));
  // The time is kept as the file had it unless the model's differs: a
  // file may hold a time while advancing on click.
  if (int32_t(Le32(want.data())) != ms) Set32(want.data(), uint32_t(ms));
  want[9] = uint8_t(model.entryEffect);
  Set16(want.data() + 10, flags);
  if (info && info->body == want) return false;
  if (info) {
    info->body = std::move(want);
    return true;
  }
  // After the slide atom, where the file puts it.
  auto at = slide.kids.begin();
  while (at != slide.kids.end() && at->type != kSlideAtom) ++at;
  if (at != slide.kids.end()) ++at;
  slide.kids.insert(at, Atom(kSlideShowSlideInfoAtom, std::move(want)));
  return true;
}

// ---- shapes

uint32_t ShapeIdOf(Node& sp) {
  Node* atom = sp.type == kOfficeArtSpContainer ? sp.Child(kOfficeArtFSP) : nullptr;
  return atom && atom->body.size() >= 8 ? Le32(atom->body.data()) : 0;
}
uint32_t ShapeFlagsOf(Node& sp) {
  Node* atom = sp.Child(kOfficeArtFSP);
  return atom && atom->body.size() >= 8 ? Le32(atom->body.data() + 4) : 0;
}

// The shape containers below a record by id (the first of an id wins), and
// the highest shape id seen.
void IndexShapes(Node& r, std::unordered_map<uint32_t, Node*>& out, uint32_t& maxId) {
  if (!r.container) return;
  if (r.type == kOfficeArtSpContainer) {
    uint32_t id = ShapeIdOf(r);
    if (id) out.emplace(id, &r), maxId = std::max(maxId, id);
    return;
  }
  for (Node& k : r.kids) IndexShapes(k, out, maxId);
}

// Removes the shape container of an id below a record; the drawing's own
// patriarch and background shapes are never removed.
bool RemoveShape(Node& r, uint32_t id) {
  if (!r.container) return false;
  for (auto it = r.kids.begin(); it != r.kids.end(); ++it) {
    if (it->type == kOfficeArtSpContainer && it->container && ShapeIdOf(*it) == id) {
      if (ShapeFlagsOf(*it) & (0x4 | 0x400)) return false;
      // A group's own shape heads its container: the group goes whole.
      if (r.type == kOfficeArtSpgrContainer && it == r.kids.begin()) return false;
      r.kids.erase(it);
      return true;
    }
    if (it->type == kOfficeArtSpgrContainer && it->container && !it->kids.empty() &&
        it->kids[0].type == kOfficeArtSpContainer && ShapeIdOf(it->kids[0]) == id) {
      if (ShapeFlagsOf(it->kids[0]) & 0x4) return false;  // the drawing's own group
      r.kids.erase(it);
      return true;
    }
    if (it->type == kOfficeArtSpgrContainer || it->type == kOfficeArtDgContainer ||
        it->type == kPPDrawingContainer)
      if (RemoveShape(*it, id)) return true;
  }
  return false;
}

// Top, left, right and bottom in master units (eight to a point) as the
// eight-byte client anchor holds them.
Bytes AnchorOf(const Shape& s) {
  Bytes b;
  for (double v : {s.top, s.left, s.left + s.width, s.top + s.height})
    Put16(b, uint16_t(int16_t(ClampedRound(v * 8.0, INT16_MIN, INT16_MAX))));
  return b;
}

// The simple properties of a property table: id, value; complex data
// after the entries is kept as it was.
bool SetProperty(Node& opt, uint16_t id, uint32_t value) {
  size_t count = std::min<size_t>(opt.Instance(), opt.body.size() / 6);
  Bytes& b = opt.body;
  size_t at = 0;
  for (; at < count; ++at) {
    uint16_t opid = Le16(b.data() + 6 * at);
    if ((opid & 0x3FFF) == id) {
      if (opid & 0x8000) return false;  // complex: not a flag or a colour
      if (Le32(b.data() + 6 * at + 2) == value) return false;
      Set32(b.data() + 6 * at + 2, value);
      return true;
    }
    if ((opid & 0x3FFF) > id) break;
  }
  if (count != opt.Instance() || count >= 0xFFF) return false;  // a table that lies about its size
  Bytes entry;
  Put16(entry, id), Put32(entry, value);
  b.insert(b.begin() + ptrdiff_t(6 * at), entry.begin(), entry.end());
  opt.verInst = uint16_t((count + 1) << 4 | (opt.verInst & 0xF));
  return true;
}

// A flag word's flag and its "use" bit set to the value, the word's other
// bits kept.
bool SetFlag(Node& opt, uint16_t id, uint32_t bit, bool on) {
  uint32_t old = 0;
  size_t count = std::min<size_t>(opt.Instance(), opt.body.size() / 6);
  for (size_t i = 0; i < count; ++i)
    if ((Le16(opt.body.data() + 6 * i) & 0x3FFF) == id) old = Le32(opt.body.data() + 6 * i + 2);
  return SetProperty(opt, id, (old & ~bit) | (bit << 16) | (on ? bit : 0));
}

bool EditFormat(Node& sp, const Shape& s) {
  if (!s.fillVisible && !s.lineVisible && !s.shadowVisible && !s.threeDVisible && !s.fillColor && !s.fillType)
    return false;
  Node* opt = sp.Child(kOfficeArtFOPT);
  Node fresh = Atom(kOfficeArtFOPT, {}, 0, 3);
  Node& table = opt && !opt->container ? *opt : fresh;
  bool changed = false;
  if (s.fillType) changed |= SetProperty(table, 0x0180, uint32_t(*s.fillType));
  if (s.fillColor) changed |= SetProperty(table, 0x0181, *s.fillColor);
  if (s.fillVisible) changed |= SetFlag(table, 0x01BF, 0x10, *s.fillVisible);
  if (s.lineVisible) changed |= SetFlag(table, 0x01FF, 0x08, *s.lineVisible);
  if (s.shadowVisible) changed |= SetFlag(table, 0x023F, 0x02, *s.shadowVisible);
  if (s.threeDVisible) changed |= SetFlag(table, 0x02BC, 0x08, *s.threeDVisible);
  if (changed && &table == &fresh) {
    if (opt) return false;  // a container where the table belongs: left alone
    auto at = sp.kids.begin();
    while (at != sp.kids.end() && at->type != kOfficeArtFSP) ++at;
    if (at != sp.kids.end()) ++at;
    sp.kids.insert(at, std::move(fresh));
  }
  return changed;
}

bool EditAnchor(Node& sp, const Shape& s) {
  if (s.boundsRead && *s.boundsRead == std::array<double, 4>{s.left, s.top, s.width, s.height}) return false;
  Node* anchor = sp.Child(kOfficeArtClientAnchor);
  if (!anchor || anchor->container || anchor->body.size() != 8) return false;
  Bytes want = AnchorOf(s);
  if (anchor->body == want) return false;
  anchor->body = std::move(want);
  return true;
}

Bytes Utf16Text(const std::u16string& text) {
  Bytes b;
  for (char16_t c : text) Put16(b, c == u'\n' ? u'\r' : c);
  return b;
}

Node TextBoxOf(const Shape& s);

// A shape container for a shape made here: an auto shape, a text box or
// the title placeholder, with its anchor and text.
Node NewShape(const Shape& s, uint32_t id) {
  const bool textBox = s.Type() == kTextBox, title = s.isTitle, media = s.Type() == kMedia && s.exObjId > 0;
  uint16_t shapeType = textBox ? 202 : media ? 75 : 1;  // a sound shows as a picture frame
  Bytes sp;
  Put32(sp, id), Put32(sp, 0x0A00);  // has an anchor and a shape type
  std::vector<Node> kids{Atom(kOfficeArtFSP, std::move(sp), shapeType, 2)};
  if (textBox) {
    // No fill and no line, as a text box is made.
    Bytes opt;
    Put16(opt, 0x01BF), Put32(opt, 0x00100000);
    Put16(opt, 0x01FF), Put32(opt, 0x00080000);
    kids.push_back(Atom(kOfficeArtFOPT, std::move(opt), 2, 3));
  }
  kids.push_back(Atom(kOfficeArtClientAnchor, AnchorOf(s)));
  if (media) kids.push_back(ExternalObjectClientData(uint32_t(s.exObjId)));
  if (title) {
    Bytes ph;
    Put32(ph, 0), ph.push_back(0x0D), ph.push_back(0), Put16(ph, 0);
    kids.push_back(Box(kOfficeArtClientData, {Atom(kOEPlaceholderAtom, std::move(ph))}));
  }
  if (title || textBox || !s.text.empty()) kids.push_back(TextBoxOf(s));
  return Box(kOfficeArtSpContainer, std::move(kids));
}

Node TextBoxOf(const Shape& s) {
  const bool title = s.isTitle;
  {
    Bytes header, style;
    Put32(header, title ? 0 : 4);
    uint32_t runs = uint32_t(std::min<size_t>(s.text.size(), 0x7FFFFFFE) + 1);
    Put32(style, runs), Put16(style, 0), Put32(style, 0);
    Put32(style, runs), Put32(style, 0);
    std::vector<Node> text{Atom(kTextHeaderAtom, std::move(header))};
    if (!s.text.empty()) text.push_back(Atom(kTextCharsAtom, Utf16Text(s.text)));
    text.push_back(Atom(kStyleTextPropAtom, std::move(style)));
    return Box(kOfficeArtClientTextbox, std::move(text));
  }
}

// ---- groups, pastes and shapes made here

// New shape ids above the drawing's highest, counted in its drawing atom.
struct ShapeIds {
  uint32_t max = 0;
  Node* dg = nullptr;
  bool Left() const { return max < 0xFFFFFFF0u; }
  uint32_t Take() {
    ++max;
    if (dg && dg->body.size() >= 8) {
      Set32(dg->body.data(), Le32(dg->body.data()) + 1);
      Set32(dg->body.data() + 4, std::max(Le32(dg->body.data() + 4), max));
    }
    return max;
  }
};

// The shape container that stands for a shape: itself, or the group
// shape heading a group's container.
Node* HeaderOf(Node& r) {
  if (r.type == kOfficeArtSpContainer && r.container) return &r;
  if (r.type == kOfficeArtSpgrContainer && r.container && !r.kids.empty() &&
      r.kids[0].type == kOfficeArtSpContainer && r.kids[0].container)
    return &r.kids[0];
  return nullptr;
}

// The anchor of a shape placed on the slide (a client anchor) or in a
// group whose coordinates are the slide's master units (a child anchor);
// the shape atom's child flag follows.
void PutAnchor(Node& sp, const Shape& s, bool nested) {
  auto& kids = sp.kids;
  kids.erase(std::remove_if(kids.begin(), kids.end(),
                            [](const Node& k) {
                              return k.type == kOfficeArtClientAnchor || k.type == kOfficeArtChildAnchor;
                            }),
             kids.end());
  Node anchor = Atom(kOfficeArtClientAnchor, AnchorOf(s));
  if (nested) {
    Bytes b;
    for (double v : {s.left, s.top, s.left + s.width, s.top + s.height})
      Put32(b, uint32_t(ClampedRound(v * 8.0, INT32_MIN / 2, INT32_MAX / 2)));
    anchor = Atom(kOfficeArtChildAnchor, std::move(b));
  }
  auto at = kids.begin();
  for (auto it = kids.begin(); it != kids.end(); ++it)
    if (it->type == kOfficeArtFSP || it->type == kOfficeArtFSPGR || it->type == kOfficeArtFOPT ||
        it->type == kOfficeArtSecondaryFOPT || it->type == kOfficeArtTertiaryFOPT)
      at = it + 1;
  kids.insert(at, std::move(anchor));
  if (Node* atom = sp.Child(kOfficeArtFSP); atom && !atom->container && atom->body.size() >= 8)
    Set32(atom->body.data() + 4, (Le32(atom->body.data() + 4) & ~0x2u) | (nested ? 0x2u : 0));
}

bool HasClientAnchor(Node& sp) {
  Node* a = sp.Child(kOfficeArtClientAnchor);
  return a && !a->container && a->body.size() == 8;
}

// New ids for a copied record and its items, given to the model's shapes
// in the order the group holds them.
void Renumber(Node& r, Shape* s, ShapeIds& ids, int depth) {
  Node* header = HeaderOf(r);
  Node* atom = header ? header->Child(kOfficeArtFSP) : nullptr;
  if (!atom || atom->container || atom->body.size() < 8 || !ids.Left()) return;
  uint32_t id = ids.Take();
  Set32(atom->body.data(), id);
  if (s) s->fileShapeId = int32_t(id);
  if (r.type != kOfficeArtSpgrContainer || depth >= records::kMaxDepth) return;
  size_t i = 0;
  for (size_t k = 1; k < r.kids.size(); ++k) {
    if (r.kids[k].type != kOfficeArtSpContainer && r.kids[k].type != kOfficeArtSpgrContainer) continue;
    Shape* item = s && i < s->items.size() ? s->items[i].get() : nullptr;
    ++i;
    Renumber(r.kids[k], item, ids, depth + 1);
  }
}

// A copied text that refers to the outline of the slide it came from
// takes the shape's own text instead.
void OwnText(Node& sp, const Shape& s) {
  for (Node& k : sp.kids)
    if (k.type == kOfficeArtClientTextbox && k.container && k.Child(kOutlineTextRefAtom)) k = TextBoxOf(s);
}

using Pool = std::unordered_map<uint32_t, const Node*>;

// The drawing's shapes and groups by id, at any depth.
void PoolShapes(const Node& r, Pool& pool, int depth) {
  for (const Node& k : r.kids) {
    if (!k.container) continue;
    if (k.type == kOfficeArtSpContainer) {
      if (uint32_t id = ShapeIdOf(const_cast<Node&>(k))) pool.emplace(id, &k);
    } else if (k.type == kOfficeArtSpgrContainer && depth < records::kMaxDepth) {
      if (Node* h = HeaderOf(const_cast<Node&>(k)))
        if (uint32_t id = ShapeIdOf(*h)) pool.emplace(id, &k);
      PoolShapes(k, pool, depth + 1);
    }
  }
}

void Claim(Node& r, std::set<uint32_t>& claimed, int depth) {
  if (r.type == kOfficeArtSpContainer) claimed.insert(ShapeIdOf(r));
  if (r.type == kOfficeArtSpgrContainer && depth < records::kMaxDepth)
    for (Node& k : r.kids) Claim(k, claimed, depth + 1);
}

std::optional<Node> Emit(Shape& s, bool nested, ShapeIds& ids, const Pool* pool, std::set<uint32_t>& claimed,
                         int depth);

// The record of a shape the file does not hold: its copied record, a new
// group of its items or a new shape.
std::optional<Node> MadeRecord(Shape& s, bool nested, ShapeIds& ids, const Pool* pool,
                               std::set<uint32_t>& claimed, int depth) {
  if (!ids.Left() || depth >= records::kMaxDepth) return std::nullopt;
  if (!s.record.empty()) {
    size_t used = 0;
    std::optional<Node> n = Parse(s.record.data(), s.record.size(), used, 1);
    if (n && HeaderOf(*n)) {
      Renumber(*n, &s, ids, depth);
      Node& header = *HeaderOf(*n);
      OwnText(header, s);
      PutAnchor(header, s, nested);
      EditFormat(header, s);
      return n;
    }
  }
  if (s.Type() == kGroup) {
    PlaceGroupItems(s);
    uint32_t id = ids.Take();
    s.fileShapeId = int32_t(id);
    Bytes spgr, sp;
    for (double v : {s.left, s.top, s.left + s.width, s.top + s.height})
      Put32(spgr, uint32_t(ClampedRound(v * 8.0, INT32_MIN / 2, INT32_MAX / 2)));
    Put32(sp, id), Put32(sp, 0x201);  // a group with an anchor
    Node header = Box(kOfficeArtSpContainer, {Atom(kOfficeArtFSPGR, std::move(spgr), 0, 1),
                                              Atom(kOfficeArtFSP, std::move(sp), 0, 2)});
    PutAnchor(header, s, nested);
    Node group = Box(kOfficeArtSpgrContainer, {std::move(header)});
    for (const auto& item : s.items)
      if (std::optional<Node> r = Emit(*item, true, ids, pool, claimed, depth + 1))
        group.kids.push_back(std::move(*r));
    return group;
  }
  const bool control = s.Type() == kOleControl;
  // A control or a sound without its external object is not written.
  if ((control || s.Type() == kMedia) && s.exObjId <= 0) return std::nullopt;
  // A picture shows its entry of the picture store, once it has one.
  const bool picture = s.Type() == kPicture;
  if (picture && !(s.picture && s.picture->storeIndex > 0)) return std::nullopt;
  uint32_t id = ids.Take();
  Node n = control ? NewControlShape(s, id) : picture ? NewPictureShape(s, id) : NewShape(s, id);
  if (nested) PutAnchor(n, s, true);
  EditFormat(n, s);
  s.fileShapeId = int32_t(id);
  return n;
}

// The record of a model's shape: the file's own (copied from where it
// stood) or one made for it. Nested: inside a group made here.
std::optional<Node> Emit(Shape& s, bool nested, ShapeIds& ids, const Pool* pool, std::set<uint32_t>& claimed,
                         int depth) {
  if (pool && s.fileShapeId > 0) {
    auto it = pool->find(uint32_t(s.fileShapeId));
    if (it != pool->end() && !claimed.count(uint32_t(s.fileShapeId))) {
      Node n = *it->second;
      Claim(n, claimed, 0);
      Node& header = *HeaderOf(n);
      if (nested || !HasClientAnchor(header)) {
        if (s.Type() == kGroup) PlaceGroupItems(s);
        PutAnchor(header, s, nested);
      }
      return n;
    }
  }
  if (!s.madeHere) return std::nullopt;
  std::optional<Node> n = MadeRecord(s, nested, ids, pool, claimed, depth);
  if (n) Claim(*n, claimed, 0);
  return n;
}

// The drawing's top group laid out as the model's shapes stand: groups
// made or undone here, their items with anchors for where they are now.
// What the model never read stays, behind the rest.
void LayOut(Node& top, Slide& model, ShapeIds& ids) {
  Pool pool;
  PoolShapes(top, pool, 0);
  std::set<uint32_t> claimed;
  std::vector<Node> kids;
  for (Node& k : top.kids)
    if (k.type == kOfficeArtSpContainer && (ShapeFlagsOf(k) & 0x4)) {
      kids.push_back(k);
      Claim(k, claimed, 0);
    }
  for (const auto& shape : model.Shapes())
    if (std::optional<Node> n = Emit(*shape, false, ids, &pool, claimed, 0)) kids.push_back(std::move(*n));
  for (Node& k : top.kids) {
    std::set<uint32_t> held;
    Claim(k, held, 0);
    if (std::none_of(held.begin(), held.end(), [&](uint32_t id) { return claimed.count(id) != 0; }))
      kids.push_back(std::move(k));
  }
  top.kids = std::move(kids);
}

// The child anchors of the items of a group the file holds, for items
// moved or sized since it was read: their place on the slide mapped back
// into the group's own coordinates through the frame they were placed in.
bool EditItemAnchors(const Shape& group, std::unordered_map<uint32_t, Node*>& shapes, int depth) {
  auto at = group.fileShapeId > 0 ? shapes.find(uint32_t(group.fileShapeId)) : shapes.end();
  Node* spgr = at != shapes.end() ? at->second->Child(kOfficeArtFSPGR) : nullptr;
  if (!spgr || spgr->container || spgr->body.size() < 16 || depth >= records::kMaxDepth) return false;
  double gc[4];
  for (int i = 0; i < 4; ++i) gc[i] = double(int32_t(Le32(spgr->body.data() + 4 * i)));
  const std::array<double, 4>& frame = group.itemsFrame;
  // Slide points to group units along one axis; nothing where the frame
  // has no size to divide by.
  auto back = [](double v, double origin, double span, double start, double size) -> std::optional<double> {
    if (span == 0) return origin + (v - start) * 8.0;
    if (size == 0) return std::nullopt;
    return origin + (v - start) * span / size;
  };
  bool changed = false;
  for (const auto& item : group.items) {
    if (item->Type() == kGroup) changed |= EditItemAnchors(*item, shapes, depth + 1);
    const std::array<double, 4> now{item->left, item->top, item->width, item->height};
    if (!item->boundsRead || *item->boundsRead == now) continue;
    auto it = item->fileShapeId > 0 ? shapes.find(uint32_t(item->fileShapeId)) : shapes.end();
    Node* anchor = it != shapes.end() ? it->second->Child(kOfficeArtChildAnchor) : nullptr;
    if (!anchor || anchor->container || anchor->body.size() < 16) continue;
    const double gw = gc[2] - gc[0], gh = gc[3] - gc[1];
    std::optional<double> l = back(now[0], gc[0], gw, frame[0], frame[2]),
                          t = back(now[1], gc[1], gh, frame[1], frame[3]),
                          r = back(now[0] + now[2], gc[0], gw, frame[0], frame[2]),
                          b = back(now[1] + now[3], gc[1], gh, frame[1], frame[3]);
    if (!l || !t || !r || !b) continue;
    Bytes want;
    for (double v : {*l, *t, *r, *b}) Put32(want, uint32_t(ClampedRound(v, INT32_MIN / 2, INT32_MAX / 2)));
    if (std::equal(want.begin(), want.end(), anchor->body.begin())) continue;
    std::copy(want.begin(), want.end(), anchor->body.begin());
    changed = true;
  }
  return changed;
}

bool EditShapes(Node& slide, Slide& model) {
  Node* drawing = slide.Child(kPPDrawingContainer);
  Node* dg = drawing && drawing->container ? drawing->Child(kOfficeArtDgContainer) : nullptr;
  if (!dg || !dg->container) return false;
  bool changed = false;
  std::unordered_map<uint32_t, Node*> shapes;
  ShapeIds ids;
  // New shapes take ids above those of the shapes deleted too: records
  // that still name a deleted shape (timing, builds) never name a new one.
  IndexShapes(*dg, shapes, ids.max);
  for (int32_t id : model.deletedFileShapes)
    if (id > 0) changed |= RemoveShape(*dg, uint32_t(id));
  shapes.clear();
  uint32_t highest = 0;
  IndexShapes(*dg, shapes, highest);
  Node* group = dg->Child(kOfficeArtSpgrContainer);
  ids.dg = dg->Child(kOfficeArtFDG);
  std::set<uint32_t> claimed;
  if (model.regrouped && group && group->container) {
    Bytes before = Serialize(*group);
    LayOut(*group, model, ids);
    changed |= Serialize(*group) != before;
    shapes.clear();
    uint32_t ignored = 0;
    IndexShapes(*dg, shapes, ignored);
  }
  std::vector<Node> fresh;  // shapes made here, in front of the others
  for (const auto& shape : model.Shapes()) {
    auto it = shape->fileShapeId > 0 ? shapes.find(uint32_t(shape->fileShapeId)) : shapes.end();
    if (it != shapes.end()) {
      changed |= EditAnchor(*it->second, *shape);
      continue;
    }
    if (!shape->madeHere || !group || !group->container) continue;
    if (std::optional<Node> n = Emit(*shape, false, ids, nullptr, claimed, 0)) fresh.push_back(std::move(*n));
  }
  if (!model.regrouped)
    for (const auto& shape : model.Shapes())
      if (shape->Type() == kGroup) changed |= EditItemAnchors(*shape, shapes, 0);
  // Fill, line, shadow and 3-D of every shape the drawing holds, items of
  // groups too.
  ForEachShape(model, [&](const std::shared_ptr<Shape>& shape) {
    auto it = shape->fileShapeId > 0 ? shapes.find(uint32_t(shape->fileShapeId)) : shapes.end();
    if (it != shapes.end()) changed |= EditFormat(*it->second, *shape);
  });
  if (!fresh.empty()) {
    for (Node& n : fresh) group->kids.push_back(std::move(n));
    changed = true;
  }
  return changed;
}

// ---- the master's shapes and background

// The slide atom's flags for the master's objects and background; its
// other flags (the colour scheme) kept.
bool EditMasterFlags(Node& slide, const Slide& model) {
  Node* atom = slide.Child(kSlideAtom);
  if (!atom || atom->container || atom->body.size() < 22) return false;
  constexpr uint16_t kMasterObjects = 0x1, kMasterBackground = 0x4;
  uint16_t old = Le16(atom->body.data() + 20);
  uint16_t want = uint16_t((old & ~(kMasterObjects | kMasterBackground)) |
                           (model.displayMasterShapes ? kMasterObjects : 0) |
                           (model.followMasterBackground ? kMasterBackground : 0));
  if (want == old) return false;
  Set16(atom->body.data() + 20, want);
  return true;
}

// The value of a simple property of a table, or the default.
uint32_t PropertyOf(const Node& opt, uint16_t id, uint32_t absent) {
  size_t count = std::min<size_t>(opt.Instance(), opt.body.size() / 6);
  for (size_t i = 0; i < count; ++i)
    if ((Le16(opt.body.data() + 6 * i) & 0x3FFF) == id) return Le32(opt.body.data() + 6 * i + 2);
  return absent;
}

// The slide's own background, a solid colour: the drawing's background
// shape filled with it, made when the drawing has none.
bool EditBackground(Node& slide, const Slide& model) {
  if (model.followMasterBackground || !model.backgroundColor) return false;
  Node* drawing = slide.Child(kPPDrawingContainer);
  Node* dg = drawing && drawing->container ? drawing->Child(kOfficeArtDgContainer) : nullptr;
  if (!dg || !dg->container) return false;
  const uint32_t color = *model.backgroundColor;
  for (Node& k : dg->kids) {
    if (k.type != kOfficeArtSpContainer || !k.container || !(ShapeFlagsOf(k) & 0x400)) continue;
    Node* opt = k.Child(kOfficeArtFOPT);
    if (opt && opt->container) return false;  // a container where the table belongs: left alone
    if (opt && PropertyOf(*opt, 0x0180, 0) == 0 && PropertyOf(*opt, 0x0181, 0xFFFFFF) == color &&
        (PropertyOf(*opt, 0x01BF, 0x10) & 0x10))
      return false;
    Node fresh = Atom(kOfficeArtFOPT, {}, 0, 3);
    Node& table = opt ? *opt : fresh;
    SetProperty(table, 0x0180, 0);
    SetProperty(table, 0x0181, color);
    SetFlag(table, 0x01BF, 0x10, true);
    if (!opt) {
      auto at = k.kids.begin();
      while (at != k.kids.end() && at->type != kOfficeArtFSP) ++at;
      if (at != k.kids.end()) ++at;
      k.kids.insert(at, std::move(fresh));
    }
    return true;
  }
  // A rectangle flagged as the background, filled and without a line.
  ShapeIds ids;
  std::unordered_map<uint32_t, Node*> shapes;
  IndexShapes(*dg, shapes, ids.max);
  ids.dg = dg->Child(kOfficeArtFDG);
  if (!ids.Left()) return false;
  Bytes sp, opt;
  Put32(sp, ids.Take()), Put32(sp, 0x0C00);  // background, has a shape type
  for (auto [id, value] : {std::pair<uint16_t, uint32_t>{0x0180, 0},
                           {0x0181, color},
                           {0x01BF, 0x00100010},
                           {0x01FF, 0x00080000}})
    Put16(opt, id), Put32(opt, value);
  Node background = Box(kOfficeArtSpContainer, {Atom(kOfficeArtFSP, std::move(sp), 1, 2),
                                                Atom(kOfficeArtFOPT, std::move(opt), 4, 3)});
  auto at = dg->kids.begin();
  for (auto it = dg->kids.begin(); it != dg->kids.end(); ++it)
    if (it->type == kOfficeArtFDG || it->type == kOfficeArtSpgrContainer) at = it + 1;
  dg->kids.insert(at, std::move(background));
  return true;
}

// ---- the document

// The geometry and placeholder of a new slide's layout: title only, or
// blank for any other layout.
Bytes NewSlideAtom(int32_t layout, uint32_t masterId) {
  Bytes b;
  bool titleOnly = layout == 11;
  Put32(b, titleOnly ? 7 : 16);
  b.push_back(titleOnly ? 0x0D : 0);
  b.insert(b.end(), 7, 0);
  Put32(b, masterId), Put32(b, 0);
  Put16(b, 0x0007), Put16(b, 0);  // master objects, scheme and background
  return b;
}

// A new slide's drawing: its outermost group and, behind it, the
// background shape, a rectangle in the scheme's background colour, as
// PowerPoint writes every slide's drawing. Readers take the records that
// follow a group's last item as that item's until another shape begins:
// without the background shape, the tags of a slide whose frontmost shape
// is a group would go to the group's last item.
Node NewSlide(int32_t layout, uint32_t masterId, uint32_t drawingId) {
  uint32_t patriarchId = drawingId << 10;
  Bytes dg, spgr(16, 0), sp, back, opt;
  Put32(dg, 2), Put32(dg, patriarchId + 1);
  Put32(sp, patriarchId), Put32(sp, 0x5);  // group, patriarch
  Node patriarch = Box(kOfficeArtSpContainer, {Atom(kOfficeArtFSPGR, std::move(spgr), 0, 1),
                                               Atom(kOfficeArtFSP, std::move(sp), 0, 2)});
  Put32(back, patriarchId + 1), Put32(back, 0x0C00);  // background, has a shape type
  for (auto [id, value] : {std::pair<uint16_t, uint32_t>{0x0181, 0x08000000},  // scheme: background
                           {0x0183, 0x08000005},                                // scheme: fill
                           {0x01BF, 0x00120012},                                // filled
                           {0x01FF, 0x00080000},                                // no line
                           {0x0304, 9},                                         // black and white: white
                           {0x033F, 0x00010001}})                               // the background
    Put16(opt, id), Put32(opt, value);
  Node background = Box(kOfficeArtSpContainer, {Atom(kOfficeArtFSP, std::move(back), 1, 2),
                                                Atom(kOfficeArtFOPT, std::move(opt), 6, 3)});
  Node drawing = Box(kOfficeArtDgContainer, {Atom(kOfficeArtFDG, std::move(dg), uint16_t(drawingId)),
                                             Box(kOfficeArtSpgrContainer, {std::move(patriarch)}),
                                             std::move(background)});
  return Box(kSlideContainer, {Atom(kSlideAtom, NewSlideAtom(layout, masterId), 0, 2),
                               Box(kPPDrawingContainer, {std::move(drawing)})});
}

uint32_t FirstMasterId(Node& doc) {
  for (Node& list : doc.kids)
    if (list.type == kSlideListWithTextContainer && list.Instance() == 1 && list.container)
      for (Node& atom : list.kids)
        if (atom.type == kSlidePersistAtom && atom.body.size() >= 16) return Le32(atom.body.data() + 12);
  return 0x80000000u;
}

}  // namespace

uint32_t TakeDrawingId(Node& doc) {
  Node* group = doc.Child(kPPDrawingGroupContainer);
  Node* dggc = group && group->container ? group->Child(kOfficeArtDggContainer) : nullptr;
  Node* dgg = dggc && dggc->container ? dggc->Child(kOfficeArtFDGGBlock) : nullptr;
  if (!dgg || dgg->body.size() < 16) return 0;
  Bytes& b = dgg->body;
  uint32_t clusters = std::min<uint64_t>(Le32(b.data() + 4), (b.size() - 16) / 8 + 1);
  uint32_t maxDg = 0;
  for (uint32_t i = 0; i + 1 < clusters; ++i) maxDg = std::max(maxDg, Le32(b.data() + 16 + 8 * i));
  uint32_t id = maxDg + 1;
  if (id > 0xFFF) return 0;
  b.resize(16 + 8 * size_t(clusters - 1));
  Put32(b, id), Put32(b, 2);  // the drawing's group and background shape
  Set32(b.data() + 4, clusters + 1);
  Set32(b.data() + 8, Le32(b.data() + 8) + 2);
  Set32(b.data() + 12, Le32(b.data() + 12) + 1);
  Set32(b.data(), std::max(Le32(b.data()), (id << 10) + 2));
  return id;
}

bool ApplySlideEdits(RecordBytes& container, Slide& slide) {
  std::optional<Node> root = ParseWhole(container);
  // A title master is held like a slide, a slide master in a container of
  // its own; neither has a transition or follows a master.
  if (!root || !(root->type == kSlideContainer || (slide.IsMaster() && root->type == kMainMasterContainer)))
    return false;
  bool changed = false;
  if (!slide.IsMaster()) changed |= EditTransition(*root, slide);
  changed |= EditShapes(*root, slide);
  if (!slide.IsMaster()) changed |= EditMasterFlags(*root, slide);
  changed |= EditBackground(*root, slide);
  if (changed) container = Serialize(*root);
  return changed;
}

bool ApplyDocumentEdits(RecordBytes& container, Presentation& p, NewPersistObjects& added) {
  std::optional<Node> root = ParseWhole(container);
  if (!root) return false;
  Node* list = nullptr;
  for (Node& k : root->kids)
    if (k.type == kSlideListWithTextContainer && k.Instance() == 0 && k.container) list = &k;
  if (!list) {
    if (p.Slides().empty()) return false;
    // The slide list follows the master list and what comes before it.
    auto at = root->kids.begin();
    for (auto it = root->kids.begin(); it != root->kids.end(); ++it)
      if (it->type == kSlideListWithTextContainer && it->Instance() == 1) at = it + 1;
    list = &*root->kids.insert(at, Box(kSlideListWithTextContainer, {}));
  }
  // The list's records by slide: each slide's persist atom with the text
  // records after it.
  Bytes before = Serialize(*list);
  std::vector<Node> prefix;
  std::vector<std::vector<Node>> groups;
  for (Node& k : list->kids) {
    if (k.type == kSlidePersistAtom)
      groups.emplace_back();
    else if (groups.empty()) {
      prefix.push_back(std::move(k));
      continue;
    }
    groups.back().push_back(std::move(k));
  }
  std::unordered_map<uint32_t, size_t> byId;
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i][0].body.size() >= 16) byId.emplace(Le32(groups[i][0].body.data() + 12), i);
  std::vector<bool> used(groups.size(), false);
  std::vector<Node> kids = std::move(prefix);
  for (const auto& slide : p.Slides()) {
    auto it = byId.find(uint32_t(slide->SlideId()));
    if (it != byId.end() && !used[it->second]) {
      used[it->second] = true;
      for (Node& n : groups[it->second]) kids.push_back(std::move(n));
      continue;
    }
    if (it != byId.end()) continue;  // a second slide of the same id
    // A slide made here: a new slide container under a free persist id.
    // Without a drawing group to count drawings (or with all its ids
    // taken) the id follows the slides the list holds.
    uint32_t drawingId = TakeDrawingId(*root);
    if (drawingId == 0)
      drawingId = uint32_t(std::min<size_t>(0xFFF, groups.size() + added.objects.size() + 2));
    uint32_t persistId = added.maxPersistId + 1;
    while (persistId <= 0xFFFFF && added.taken && added.taken(persistId)) ++persistId;
    if (persistId > 0xFFFFF) throw std::runtime_error("no persist id is left for a new slide");
    added.maxPersistId = persistId;
    Bytes slideBytes = Serialize(NewSlide(slide->layout, FirstMasterId(*root), drawingId));
    ApplySlideEdits(slideBytes, *slide);
    WriteShapeLinks(slideBytes, *slide);
    if (added.finishSlide) added.finishSlide(*slide, slideBytes);
    added.objects.emplace_back(persistId, std::move(slideBytes));
    Bytes atom;
    Put32(atom, persistId), Put32(atom, 0), Put32(atom, 0), Put32(atom, uint32_t(slide->SlideId())),
        Put32(atom, 0);
    kids.push_back(Atom(kSlidePersistAtom, std::move(atom)));
  }
  const std::set<int32_t>& deleted = p.DeletedSlideIds();
  for (size_t i = 0; i < groups.size(); ++i) {
    if (used[i]) continue;
    uint32_t id = groups[i][0].body.size() >= 16 ? Le32(groups[i][0].body.data() + 12) : 0;
    if (deleted.count(int32_t(id)) && !p.FindSlide(int32_t(id))) continue;
    for (Node& n : groups[i]) kids.push_back(std::move(n));
  }
  list->kids = std::move(kids);
  if (Serialize(*list) == before && added.objects.empty()) return false;
  container = Serialize(*root);
  return true;
}

}  // namespace platform::powerpoint
