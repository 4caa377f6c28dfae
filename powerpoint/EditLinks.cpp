// Hyperlinks: the presentation's hyperlinks are entries of its list of
// external objects (id, shown name, address, place inside the target); a
// shape refers to one through the click action of its client data, a range
// of its text through an action followed by the range's first and last
// characters. The document summary information lists the same hyperlinks
// in the same order, which is how readers number them.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "converter/reader/DocumentRecords.h"
#include "formats/ppt/PersistDirectory.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/LoadAnimations.h"
#include "formats/ppt/RecordTypes.h"
#include "powerpoint/ShapeEdits.h"

using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Set32;
using platform::base::Utf16Le;

namespace platform::powerpoint {

using com::Args;
using com::CallKind;
using com::ComError;
using com::Variant;

namespace {

using namespace formats::ppt::rt;

using records::Atom;
using records::Box;
using records::Node;
using Bytes = std::vector<uint8_t>;

// Stands in byte 8 of an action atom's body. ClickAction writes it and LinkIdOf tests for it, so
// an action with another value there never counts as a hyperlink.
constexpr uint8_t kActionHyperlink = 4;

// The units go in as two bytes each with no terminator, so "ab" gives a body of 4 bytes. The
// instance tells the strings of one entry apart: 0 the shown name, 1 the address, 3 the place
// inside the target.
Node CString(const std::u16string& text, uint16_t instance) {
  Bytes b;
  for (char16_t c : text) Put16(b, c);
  return Atom(kCString, std::move(b), instance);
}

// The kind of target the action names: a web address, another
// presentation or another file.
uint8_t LinkKind(const std::u16string& address) {
  // Tested before the extension, so a web address that ends in .ppt still yields 0x08. The rfind
  // from position 0 matches "mailto:" at the very start only.
  if (address.find(u"://") != std::u16string::npos || address.rfind(u"mailto:", 0) == 0) return 0x08;
  // Only what follows the last dot counts, in lower case: "Deck.PPT" gives 0x09. An address
  // without a dot has an empty extension and falls to 0x0A.
  size_t dot = address.find_last_of(u'.');
  std::u16string ext = base::AsciiLower(dot == std::u16string::npos ? u"" : address.substr(dot));
  return ext == u".ppt" || ext == u".pps" ? 0x09 : 0x0A;
}

// The action opening a hyperlink: on a click (instance 0) or when the
// mouse moves over the shape (instance 1).
Node ClickAction(const HyperlinkEntry& link, uint16_t instance = 0) {
  // The body is 16 bytes: four zeros, the id at offset 4, the action at 8 and the link kind at 12.
  // LinkIdOf reads the id and the action back from the same offsets, so the two must change
  // together.
  Bytes b;
  Put32(b, 0), Put32(b, uint32_t(link.id));
  b.insert(b.end(), {kActionHyperlink, 0, 0, 0, LinkKind(link.address), 0, 0, 0});
  return Box(kInteractiveInfoContainer, {Atom(kInteractiveInfoAtom, std::move(b))}, instance);
}

// The hyperlink id of an action container, when it opens a hyperlink.
std::optional<uint32_t> LinkIdOf(Node& info) {
  Node* atom = info.container ? info.Child(kInteractiveInfoAtom) : nullptr;
  // Nine bytes are enough for both reads: the id in bytes 4 to 7 and the action in byte 8.
  if (!atom || atom->body.size() < 9 || atom->body[8] != kActionHyperlink) return std::nullopt;
  return Le32(atom->body.data() + 4);
}

// Collects the shape containers depth first, in file order. The pointers lead into the tree's kids
// vectors, so they hold only while the tree lives and the vectors that contain the shapes neither
// grow nor shrink.
void IndexShapes(Node& r, std::vector<Node*>& out) {
  if (!r.container) return;
  if (r.type == kOfficeArtSpContainer) {
    out.push_back(&r);
    for (Node& k : r.kids) IndexShapes(k, out);  // a group's members
    return;
  }
  for (Node& k : r.kids) IndexShapes(k, out);
}

// Gives 0 when the shape has no usable atom. WriteShapeLinks and WriteOutlineLinks look up only
// file shape ids above 0, so such a shape is never matched there.
uint32_t ShapeIdOf(Node& sp) {
  Node* atom = sp.Child(kOfficeArtFSP);
  return atom && !atom->container && atom->body.size() >= 4 ? Le32(atom->body.data()) : 0;
}

// The click (instance 0) or mouse-over (instance 1) hyperlink of a shape
// container: an action of its client data.
bool PutClickLink(Node& sp, const std::shared_ptr<HyperlinkEntry>& link, uint16_t instance = 0) {
  Node* data = sp.Child(kOfficeArtClientData);
  if (data && !data->container) return false;  // not a container: left alone
  Node* current = nullptr;
  if (data)
    for (Node& k : data->kids)
      if (k.type == kInteractiveInfoContainer && k.Instance() == instance) current = &k;
  // Stays empty both when the shape has no action of this instance and when that action is not a
  // hyperlink; the next test treats the two alike.
  std::optional<uint32_t> had = current ? LinkIdOf(*current) : std::nullopt;
  // Nothing to do when the wanted id is already there, or when no link is wanted and none is held.
  // An action of another kind therefore survives a null link, and an unchanged shape does not make
  // the slide count as changed.
  if (link ? had == uint32_t(link->id) : !had) return false;
  if (!link) {
    // A value in had implies a current action, so data and current are both set here. Comparing
    // addresses removes just that one record, even if another has the same type and instance.
    std::erase_if(data->kids, [current](const Node& k) { return &k == current; });
    return true;
  }
  // The whole record is replaced, so an action of another kind in the same instance gives way to
  // the hyperlink.
  if (current) {
    *current = ClickAction(*link, instance);
    return true;
  }
  if (!data) {
    // The new client data goes ahead of the client text box, or at the end when there is none. The
    // pointer is taken from what insert returns, since the insertion may move the vector's
    // records.
    auto at = sp.kids.begin();
    while (at != sp.kids.end() && at->type != kOfficeArtClientTextbox) ++at;
    data = &*sp.kids.insert(at, Box(kOfficeArtClientData, {}));
  }
  // The click's action comes first, the mouse-over's after it, both before
  // the tags.
  auto at = data->kids.begin();
  while (at != data->kids.end() && at->type != kProgTagsContainer &&
         !(at->type == kInteractiveInfoContainer && at->Instance() >= instance))
    ++at;
  data->kids.insert(at, ClickAction(*link, instance));
  return true;
}

// The hyperlinks on text among records: each an action container (instance
// 0 a click, 1 the mouse moving over) followed by the range it covers.
std::vector<RecordTextLink> TextLinksIn(std::vector<Node>& kids) {
  // A link counts only when its range atom directly follows the action and holds 8 bytes, first
  // then last character. The result keeps the order of the records, which PutTextLinkRecords
  // relies on when it compares.
  std::vector<RecordTextLink> out;
  for (size_t i = 0; i + 1 < kids.size(); ++i)
    if (kids[i].type == kInteractiveInfoContainer && kids[i].Instance() <= 1 &&
        kids[i + 1].type == kTextInteractiveInfoAtom && kids[i + 1].body.size() >= 8)
      if (std::optional<uint32_t> id = LinkIdOf(kids[i]))
        out.push_back(RecordTextLink{int32_t(Le32(kids[i + 1].body.data())),
                                     int32_t(Le32(kids[i + 1].body.data() + 4)), *id,
                                     kids[i].Instance() == 1});
  return out;
}

// The ids of the presentation's hyperlinks.
using KnownLinks = std::set<uint32_t>;
// Entries without an id are left out, as no record can refer to them yet. The set is complete only
// after WriteHyperlinks has given out the ids.
KnownLinks KnownLinksOf(const Presentation& p) {
  KnownLinks out;
  for (const auto& h : p.hyperlinks)
    if (h->id > 0) out.insert(uint32_t(h->id));
  return out;
}

// Puts the text hyperlinks among the records of a text: the hyperlink
// actions they held give way to the model's, appended after the text's
// other records (clicks before mouse-overs of the same range); actions
// other than hyperlinks, and hyperlinks to ids the presentation does not
// list (which the model cannot hold), stay as they were. True when the
// records changed.
bool PutTextLinkRecords(std::vector<Node>& kids, const std::vector<TextLink>& links,
                        const KnownLinks& known) {
  std::vector<RecordTextLink> want;
  std::vector<const TextLink*> order;
  // A link whose entry has no id yet is passed over, because the action record could not name it.
  for (const TextLink& l : links)
    if (l.link && l.link->id > 0) order.push_back(&l);
  // Orders by first character and puts a click ahead of a mouse-over that starts at the same one:
  // a mouse-over at 5, a click at 5 and a click at 0 become click 0, click 5, mouse-over 5. Equal
  // ones keep the model's order.
  std::stable_sort(order.begin(), order.end(), [](const TextLink* a, const TextLink* b) {
    return a->first != b->first ? a->first < b->first : !a->over && b->over;
  });
  for (const TextLink* l : order)
    want.push_back(RecordTextLink{l->first, l->last, uint32_t(l->link->id), l->over});
  std::vector<RecordTextLink> had = TextLinksIn(kids);
  // Links to unlisted ids stay in the records but can never be in want. Left in had, they would
  // make the two lists differ at each save.
  std::erase_if(had, [&known](const RecordTextLink& l) { return !known.count(l.id); });
  // The order is compared too, so the same links in another sequence are rewritten. This return
  // has to come before the loop below, which moves the records out of kids.
  if (had == want) return false;
  std::vector<Node> kept;
  for (size_t i = 0; i < kids.size(); ++i) {
    // The conditions are those of TextLinksIn plus the known id, so exactly the links counted in
    // had are dropped.
    std::optional<uint32_t> id = kids[i].type == kInteractiveInfoContainer ? LinkIdOf(kids[i]) : std::nullopt;
    if (id && known.count(*id) && kids[i].Instance() <= 1 && i + 1 < kids.size() &&
        kids[i + 1].type == kTextInteractiveInfoAtom && kids[i + 1].body.size() >= 8) {
      // Steps over the range atom as well; kept without its action, it would follow some other
      // record.
      ++i;
      continue;
    }
    kept.push_back(std::move(kids[i]));
  }
  for (const TextLink* l : order) {
    const uint16_t instance = l->over ? 1 : 0;
    Bytes range;
    // Eight bytes, first then last, as TextLinksIn reads them. The range atom carries the same
    // instance as its action.
    Put32(range, uint32_t(l->first)), Put32(range, uint32_t(l->last));
    kept.push_back(ClickAction(*l->link, instance));
    kept.push_back(Atom(kTextInteractiveInfoAtom, std::move(range), instance));
  }
  kids = std::move(kept);
  return true;
}

// The text hyperlinks of a shape container's own text.
bool PutTextLinks(Node& sp, const std::vector<TextLink>& links, const KnownLinks& known) {
  Node* box = sp.Child(kOfficeArtClientTextbox);
  // Only a text box with characters of its own is handled. A placeholder that refers to the slide
  // list has its links beside the listed text, where WriteOutlineLinks puts them.
  if (!box || !box->container || !(box->Child(kTextCharsAtom) || box->Child(kTextBytesAtom))) return false;
  return PutTextLinkRecords(box->kids, links, known);
}

// The index of the slide list's text a placeholder shows, when it shows one.
std::optional<uint32_t> OutlineIndexOf(Node& sp) {
  // The index counts from 0 into ListedSlide::texts. It comes from the file unchecked, so callers
  // compare it with the number of texts before using it.
  Node* box = sp.Child(kOfficeArtClientTextbox);
  Node* ref = box && box->container ? box->Child(kOutlineTextRefAtom) : nullptr;
  if (!ref || ref->container || ref->body.size() < 4) return std::nullopt;
  return Le32(ref->body.data());
}

// The slide list's records for one slide: its persist atom, then its texts,
// each from its text header up to the next.
struct ListedSlide {
  std::vector<Node> head;                // the persist atom and what precedes the first text
  std::vector<std::vector<Node>> texts;  // each text's records
};

// Moves the records out of kids, so a caller that keeps the list must put them back with
// JoinSlideList. Each slide begins at a persist atom, which makes head.front() valid for every
// result. The sequence persist, header, characters, header, persist gives two slides, the first
// with two texts and the second with none.
std::vector<ListedSlide> SplitSlideList(std::vector<Node>& kids, std::vector<Node>& prefix) {
  std::vector<ListedSlide> out;
  for (Node& k : kids) {
    if (k.type == kSlidePersistAtom) {
      out.emplace_back();
      out.back().head.push_back(std::move(k));
    } else if (out.empty()) {
      prefix.push_back(std::move(k));
    } else if (k.type == kTextHeaderAtom) {
      out.back().texts.emplace_back();
      out.back().texts.back().push_back(std::move(k));
    } else if (out.back().texts.empty()) {
      out.back().head.push_back(std::move(k));
    } else {
      out.back().texts.back().push_back(std::move(k));
    }
  }
  return out;
}

// Writes prefix, heads and texts in the order SplitSlideList met them, so a list that was not
// edited comes back with the same sequence of records.
std::vector<Node> JoinSlideList(std::vector<Node> prefix, std::vector<ListedSlide>& slides) {
  for (ListedSlide& s : slides) {
    for (Node& n : s.head) prefix.push_back(std::move(n));
    for (auto& text : s.texts)
      for (Node& n : text) prefix.push_back(std::move(n));
  }
  return prefix;
}

// Marks the presentation as unsaved. A shape that is on no slide, or whose slide has no
// presentation, has nothing to mark.
void Touch(const std::shared_ptr<Shape>& s) {
  if (auto slide = s->GetSlide())
    if (auto p = slide->GetPresentation()) p->saved = false;
}

// A dispatch object put together from lambdas. The using lines sit in the public part because the
// lambdas that call LongArg and TextArg are not members of the class.
class Facade : public com::DispatchObject {
public:
  explicit Facade(std::u16string className) : DispatchObject(std::move(className)) {}
  Facade& Member(com::DISPID id, const std::u16string& name, Handler handler) {
    AddMember(id, name, std::move(handler));
    return *this;
  }
  using DispatchObject::LongArg;
  using DispatchObject::TextArg;
};

// A Hyperlink object: over an entry, or over the place where a shape or a
// text range would get one (made when its address is first set).
DispatchPtr HyperlinkObject(std::function<std::shared_ptr<HyperlinkEntry>(bool make)> entry,
                            std::function<void()> touched) {
  auto h = std::make_shared<Facade>(u"Hyperlink");
  // Both properties share one handler, and sub picks the string it reads or sets.
  for (auto [id, name, sub] : {std::tuple{2004, u"Address", false}, std::tuple{2005, u"SubAddress", true}}) {
    h->Member(id, name, [entry, touched, sub = sub](CallKind kind, Args& args) {
      if (kind == CallKind::PropertyPut) {
        std::u16string v = Facade::TextArg(args, 0);
        // Passing true lets the entry be made at this moment. The changed mark is what makes
        // WriteHyperlinks rewrite an entry that already has an id, and touched then marks the
        // presentation as unsaved.
        std::shared_ptr<HyperlinkEntry> e = entry(true);
        (sub ? e->subAddress : e->address) = v;
        e->changed = true;
        touched();
        return Variant();
      }
      // Reading passes false, so asking for the address of a shape without a hyperlink returns
      // empty text and adds no entry to the presentation.
      std::shared_ptr<HyperlinkEntry> e = entry(false);
      return Variant::Text(e ? (sub ? e->subAddress : e->address) : u"");
    });
  }
  h->Member(2006, u"ScreenTip", [entry](CallKind, Args&) {
    std::shared_ptr<HyperlinkEntry> e = entry(false);
    return Variant::Text(e ? e->screenTip : u"");
  });
  return h;
}

// The link of a shape's click or mouse-over, or of the click or mouse-over
// on the text range first..last.
std::shared_ptr<HyperlinkEntry> LinkAt(Shape& s, int32_t first, int32_t last, bool make, bool over) {
  std::shared_ptr<Presentation> p = s.GetSlide() ? s.GetSlide()->GetPresentation() : nullptr;
  // A negative first means the shape itself; AddShapeActionSettingsMember passes -1 for it.
  if (first < 0) {
    // Bound as a reference so that the assignment below lands in the shape. The shape and the
    // presentation's list then share one entry, which is how WriteHyperlinks comes to see an
    // address set through the shape.
    std::shared_ptr<HyperlinkEntry>& link = over ? s.overLink : s.clickLink;
    if (!link && make && p) {
      link = std::make_shared<HyperlinkEntry>();
      p->hyperlinks.push_back(link);
    }
    return link;
  }
  // Only the exact range matches: with a link on 0..5, asking for 0..3 finds nothing, and with
  // make set it gets an entry of its own.
  for (TextLink& l : s.textLinks)
    if (l.first == first && l.last == last && l.over == over) return l.link;
  if (!make || !p) return nullptr;
  auto link = std::make_shared<HyperlinkEntry>();
  p->hyperlinks.push_back(link);
  s.textLinks.push_back(TextLink{first, last, link, over});
  // Links with the same first character end up in no fixed order here; PutTextLinkRecords settles
  // that itself when it writes.
  std::sort(s.textLinks.begin(), s.textLinks.end(),
            [](const TextLink& a, const TextLink& b) { return a.first < b.first; });
  return link;
}

// The objects hold the shape weakly, so a script that keeps one does not keep a deleted shape
// alive; later calls fail with E_FAIL. The range is copied and does not follow edits of the text.
DispatchPtr ActionSettings(const std::weak_ptr<Shape>& weak, int32_t first, int32_t last) {
  auto list = std::make_shared<Facade>(u"ActionSettings");
  list->Member(0, u"Item", [weak, first, last](CallKind, Args& args) {
    int32_t which = Facade::LongArg(args, 0);  // 1 mouse click, 2 mouse over
    if (which != 1 && which != 2) throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
    const bool over = which == 2;
    auto setting = std::make_shared<Facade>(u"ActionSetting");
    setting->Member(2003, u"Action", [weak, first, last, over](CallKind kind, Args&) {
      // The action is worked out from whether a link is present, so it can only be read. Setting
      // the address of the Hyperlink object is what turns it into 7.
      if (kind != CallKind::PropertyGet) throw ComError(com::E_NOTIMPL, u"The action follows its hyperlink");
      std::shared_ptr<Shape> s = weak.lock();
      if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
      return Variant::I4(LinkAt(*s, first, last, false, over) ? 7 : 0);  // a hyperlink, or none
    });
    setting->Member(2007, u"Hyperlink", [weak, first, last, over](CallKind, Args&) {
      return Variant::Object(HyperlinkObject(
          [weak, first, last, over](bool make) {
            std::shared_ptr<Shape> s = weak.lock();
            if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
            return LinkAt(*s, first, last, make, over);
          },
          [weak] {
            if (auto s = weak.lock()) Touch(s);
          }));
    });
    return Variant::Object(setting);
  });
  list->Member(2, u"Count", [](CallKind, Args&) { return Variant::I4(2); });
  return list;
}

}  // namespace

void ReadHyperlinks(const uint8_t* document, size_t size, uint64_t offset, Presentation& p) {
  // Must come first: past this point the remaining size is computed by an unsigned subtraction,
  // which would wrap for an offset beyond the end.
  if (offset >= size) return;
  size_t used = 0;
  std::optional<Node> doc = records::Parse(document + offset, size - size_t(offset), used, 0);
  if (!doc || !doc->container) return;
  Node* list = doc->Child(kExObjListContainer);
  if (!list || !list->container) return;
  for (Node& h : list->kids) {
    if (h.type != kExHyperlinkContainer || !h.container) continue;
    Node* atom = h.Child(kExHyperlinkAtom);
    // An entry without a readable id is passed over, as no action could be matched to it.
    if (!atom || atom->body.size() < 4) continue;
    auto e = std::make_shared<HyperlinkEntry>();
    e->id = int32_t(Le32(atom->body.data()));
    for (Node& k : h.kids)
      if (k.type == kCString) {
        if (k.Instance() == 0) e->screenTip = Utf16Le(k.body);
        if (k.Instance() == 1) e->address = Utf16Le(k.body);
        if (k.Instance() == 3) e->subAddress = Utf16Le(k.body);
      }
    // Entries keep the order of the file's list, and LinkAt adds new ones at the end.
    // HyperlinkBlob walks the same vector, and readers depend on the two orders agreeing.
    p.hyperlinks.push_back(std::move(e));
  }
}

// Maps slide id to shape id to the links found. Each entry of the slide list gives a persist id,
// the directory turns it into an offset, and the slide parsed there supplies the shapes, while the
// text of placeholders may come from the list itself.
std::unordered_map<uint32_t, std::unordered_map<uint32_t, ShapeActionLinks>> ReadShapeActionLinks(
    const uint8_t* document, size_t size, uint64_t docOffset, const formats::ppt::PersistDirectory& persist) {
  std::unordered_map<uint32_t, std::unordered_map<uint32_t, ShapeActionLinks>> out;
  size_t used = 0;
  if (docOffset >= size) return out;
  std::optional<Node> doc = records::Parse(document + docOffset, size - size_t(docOffset), used, 0);
  if (!doc || !doc->container) return out;
  for (Node& list : doc->kids) {
    // The slides' list (with their placeholders' text) and the masters'.
    if (list.type != kSlideListWithTextContainer || list.Instance() > 1 || !list.container) continue;
    std::vector<Node> prefix;
    std::vector<ListedSlide> listed = SplitSlideList(list.kids, prefix);
    for (ListedSlide& entry : listed) {
      const Node& atom = entry.head.front();
      // Both ids are read from this atom: the persist id at offset 0 and the slide id at 12, hence
      // the 16 bytes.
      if (atom.body.size() < 16) continue;
      uint32_t offset = 0, slideId = Le32(atom.body.data() + 12);
      if (!persist.Find(Le32(atom.body.data()), offset) || offset >= size) continue;
      std::optional<Node> slide = records::Parse(document + offset, size - offset, used, 0);
      if (!slide || !slide->container ||
          (slide->type != kSlideContainer && slide->type != kMainMasterContainer))
        continue;
      Node* drawing = slide->Child(kPPDrawingContainer);
      if (!drawing) continue;
      std::vector<Node*> shapes;
      IndexShapes(*drawing, shapes);
      for (Node* sp : shapes) {
        // When a shape holds several hyperlink actions of one instance, the last one is taken.
        ShapeActionLinks found;
        Node* data = sp->Child(kOfficeArtClientData);
        if (data && data->container)
          for (Node& k : data->kids)
            if (k.type == kInteractiveInfoContainer && k.Instance() <= 1)
              if (std::optional<uint32_t> id = LinkIdOf(k))
                (k.Instance() == 0 ? found.click : found.over) = *id;
        Node* box = sp->Child(kOfficeArtClientTextbox);
        if (box && box->container) {
          // A reference to the slide list takes precedence over the box's own records. An index
          // past the end, such as 2 with two texts, yields no text links.
          if (std::optional<uint32_t> index = OutlineIndexOf(*sp)) {
            if (*index < entry.texts.size()) found.text = TextLinksIn(entry.texts[*index]);
          } else {
            found.text = TextLinksIn(box->kids);
          }
        }
        // Shapes without links get no entry, so a caller has to expect missing keys. The first
        // shape of an id is kept.
        if (found.click || found.over || !found.text.empty()) out[slideId].emplace(ShapeIdOf(*sp), found);
      }
    }
  }
  return out;
}

// The index shares the entries with the presentation, so a shape linked through it edits the very
// entry that WriteHyperlinks writes.
HyperlinkIndex IndexHyperlinks(const Presentation& p) {
  HyperlinkIndex index;
  for (const auto& h : p.hyperlinks)
    if (h->id > 0) index.emplace(uint32_t(h->id), h);  // the first of an id wins
  return index;
}

void LoadShapeLinks(Shape& shape, const ::Shape& from, const HyperlinkIndex& links) {
  auto find = [&links](uint32_t id) -> std::shared_ptr<HyperlinkEntry> {
    auto it = links.find(id);
    return it == links.end() ? nullptr : it->second;
  };
  // An id that the index does not hold gives a null link. For text below, such a link is not added
  // at all, and PutTextLinkRecords then leaves its records in place.
  if (const InteractiveInfo* a = from.GetAction(); a && a->action == kActionHyperlink)
    shape.clickLink = find(a->hyperlinkRef);
  if (const TextBox* box = from.GetTextBox(); box && box->GetInteractiveInfos())
    for (const InteractiveInfo* a : box->GetInteractiveInfos()->Items<InteractiveInfo>())
      if (a && a->action == kActionHyperlink)
        if (auto link = find(a->hyperlinkRef))
          shape.textLinks.push_back(TextLink{a->firstChar, a->lastChar, link});
}

// Has to run before WriteShapeLinks and WriteOutlineLinks: it gives new entries their ids, and
// those two write only links whose id is above 0.
bool WriteHyperlinks(Node& document, Presentation& p) {
  bool any = std::any_of(p.hyperlinks.begin(), p.hyperlinks.end(),
                         [](const auto& h) { return h->changed || h->id <= 0; });
  if (!any || !document.container) return false;
  Node* list = document.Child(kExObjListContainer);
  if (!list || !list->container) {
    // A new list goes right after the document atom, or at the end if there is none. It starts
    // with its own atom, whose four zero bytes are the id seed read below.
    auto at = document.kids.begin();
    while (at != document.kids.end() && at->type != kDocumentAtom) ++at;
    if (at != document.kids.end()) ++at;
    list = &*document.kids.insert(at, Box(kExObjListContainer, {Atom(kExObjListAtom, Bytes(4, 0))}));
  }
  Node* seedAtom = list->Child(kExObjListAtom);
  if (!seedAtom) {
    list->kids.insert(list->kids.begin(), Atom(kExObjListAtom, Bytes(4, 0)));
    seedAtom = &list->kids.front();
  }
  if (seedAtom->body.size() < 4) seedAtom->body.resize(4, 0);
  // The seed is the last id given out, so with a seed of 7 the next new hyperlink gets 8.
  uint32_t seed = Le32(seedAtom->body.data());
  // New entries wait here because seedAtom points into list->kids, which must not grow while that
  // pointer is in use.
  std::vector<Node> added;
  for (const auto& h : p.hyperlinks) {
    if (h->id > 0 && !h->changed) continue;
    // The shown name falls back to the address, so a new entry never has an empty name while it
    // has an address.
    std::vector<Node> strings{CString(h->screenTip.empty() ? h->address : h->screenTip, 0),
                              CString(h->address, 1)};
    if (!h->subAddress.empty()) strings.push_back(CString(h->subAddress, 3));
    if (h->id <= 0) {
      // Ids are kept as int32_t, where 0 and below mean no id yet. One step past this limit would
      // turn negative and read as an entry without an id.
      if (seed >= 0x7FFFFFFF) break;  // no id is left
      h->id = int32_t(++seed);
      Bytes atom;
      Put32(atom, uint32_t(h->id));
      strings.insert(strings.begin(), Atom(kExHyperlinkAtom, std::move(atom)));
      added.push_back(Box(kExHyperlinkContainer, std::move(strings)));
      continue;
    }
    // A hyperlink of the file: its address and place rewritten, its shown
    // name and anything else it holds kept.
    for (Node& x : list->kids) {
      Node* atom = x.type == kExHyperlinkContainer && x.container ? x.Child(kExHyperlinkAtom) : nullptr;
      if (!atom || atom->body.size() < 4 || Le32(atom->body.data()) != uint32_t(h->id)) continue;
      // Address and place are removed first and then put back, so an entry that had no place can
      // gain one and an entry whose place was cleared loses it.
      std::erase_if(x.kids, [](const Node& k) {
        return k.type == kCString && (k.Instance() == 1 || k.Instance() == 3);
      });
      // Stops at the first string with an instance above 1, so the strings end up as 0, 1, 3. The
      // iterator is renewed from insert's result, because the insertion may move the records.
      auto at = x.kids.begin();
      while (at != x.kids.end() && !(at->type == kCString && at->Instance() > 1)) ++at;
      at = x.kids.insert(at, CString(h->address, 1)) + 1;
      if (!h->subAddress.empty()) x.kids.insert(at, CString(h->subAddress, 3));
      if (!x.Child(kCString)) x.kids.push_back(CString(h->address, 0));
      break;
    }
  }
  // Stored before the appends below: they may move the list's records and leave seedAtom dangling.
  Set32(seedAtom->body.data(), seed);
  for (Node& n : added) list->kids.push_back(std::move(n));
  return true;
}

bool WriteShapeLinks(Bytes& slideRecord, Slide& slide) {
  // The items of groups carry links as the shapes on the slide do.
  bool any = false;
  // A first pass over the model, so that a slide without any link is not parsed at all.
  ForEachShape(slide, [&](const std::shared_ptr<Shape>& s) {
    any |= s->clickLink || s->overLink || !s->textLinks.empty();
  });
  if (!any) return false;
  size_t used = 0;
  std::optional<Node> root = records::Parse(slideRecord.data(), slideRecord.size(), used, 0);
  // The record is later replaced as a whole by the written tree. If parsing stopped short of the
  // end, the bytes after it would be lost, so such a record is left alone.
  if (!root || !root->container || used != slideRecord.size()) return false;
  Node* drawing = root->Child(kPPDrawingContainer);
  if (!drawing || !drawing->container) return false;
  std::vector<Node*> shapes;
  IndexShapes(*drawing, shapes);
  std::unordered_map<uint32_t, Node*> byId;
  for (Node* sp : shapes) byId.emplace(ShapeIdOf(*sp), sp);  // the first of an id wins
  bool changed = false;
  std::shared_ptr<Presentation> p = slide.GetPresentation();
  const KnownLinks known = p ? KnownLinksOf(*p) : KnownLinks();
  ForEachShape(slide, [&](const std::shared_ptr<Shape>& s) {
    // A shape with no file id, or one whose id is not in the drawing, has no container here to
    // write to.
    auto it = s->fileShapeId > 0 ? byId.find(uint32_t(s->fileShapeId)) : byId.end();
    if (it == byId.end()) return;
    if (s->clickLink && s->clickLink->id > 0) changed |= PutClickLink(*it->second, s->clickLink);
    if (s->overLink && s->overLink->id > 0) changed |= PutClickLink(*it->second, s->overLink, 1);
    // Runs for an empty list too, which takes out the text links that the model no longer has.
    changed |= PutTextLinks(*it->second, s->textLinks, known);
  });
  if (changed) {
    slideRecord.clear();
    records::Write(*root, slideRecord);
  }
  return changed;
}

// Writes the text links of placeholders whose text is stored in the document's slide list. The
// slide's own record is only read, through load, to learn which listed text each shape shows; the
// changes go into the document.
bool WriteOutlineLinks(Node& document, Presentation& p,
                       const std::function<std::optional<Bytes>(uint32_t)>& load) {
  if (!document.container) return false;
  bool changed = false;
  const KnownLinks known = KnownLinksOf(p);
  for (Node& list : document.kids) {
    if (list.type != kSlideListWithTextContainer || list.Instance() != 0 || !list.container) continue;
    // Only slides with text hyperlinks, or whose listed text holds some,
    // need their drawing read.
    std::vector<Node> prefix;
    std::vector<ListedSlide> listed = SplitSlideList(list.kids, prefix);
    bool listChanged = false;
    for (ListedSlide& entry : listed) {
      const Node& atom = entry.head.front();
      if (atom.body.size() < 16 || entry.texts.empty()) continue;
      std::shared_ptr<Slide> slide = p.FindSlide(int32_t(Le32(atom.body.data() + 12)));
      if (!slide) continue;
      std::unordered_map<uint32_t, const Shape*> byFileId;
      ForEachShape(*slide, [&](const std::shared_ptr<Shape>& s) {
        if (s->fileShapeId > 0) byFileId.emplace(uint32_t(s->fileShapeId), s.get());
      });
      // Links in the model call for writing, and links in the listed text may have to be removed;
      // either is reason enough to load the slide. With neither, the cost of parsing is saved.
      bool anyLinks = std::any_of(byFileId.begin(), byFileId.end(),
                                  [](const auto& e) { return !e.second->textLinks.empty(); });
      bool anyListed = std::any_of(entry.texts.begin(), entry.texts.end(),
                                   [](std::vector<Node>& t) { return !TextLinksIn(t).empty(); });
      if (!anyLinks && !anyListed) continue;
      std::optional<Bytes> record = load(Le32(atom.body.data()));
      if (!record) continue;
      size_t used = 0;
      std::optional<Node> root = records::Parse(record->data(), record->size(), used, 0);
      Node* drawing = root && root->container && root->type == kSlideContainer
                          ? root->Child(kPPDrawingContainer)
                          : nullptr;
      if (!drawing) continue;
      std::vector<Node*> shapes;
      IndexShapes(*drawing, shapes);
      for (Node* sp : shapes) {
        // This joins the two sides: the drawing gives the shape's text index, and the shape id
        // leads to the links in the model.
        std::optional<uint32_t> index = OutlineIndexOf(*sp);
        auto it = byFileId.find(ShapeIdOf(*sp));
        if (!index || *index >= entry.texts.size() || it == byFileId.end()) continue;
        listChanged |= PutTextLinkRecords(entry.texts[*index], it->second->textLinks, known);
      }
    }
    // Has to run even when nothing changed, since the split moved the records out of the list. For
    // the same reason the loop above leaves a slide with continue and never with a return.
    list.kids = JoinSlideList(std::move(prefix), listed);
    changed |= listChanged;
  }
  return changed;
}

Bytes HyperlinkBlob(const Presentation& p) {
  Bytes b;
  // The leading count is of values, not of hyperlinks: each has four numbers and two strings, so
  // two hyperlinks give 12.
  Put32(b, uint32_t(std::min<size_t>(p.hyperlinks.size() * 6, 0x7FFFFFFF)));
  auto text = [&b](const std::u16string& s) {
    Put32(b, 0x1F);
    // The length counts 16-bit units and includes the terminating zero.
    Put32(b, uint32_t(s.size() + 1));
    for (char16_t c : s) Put16(b, c);
    Put16(b, 0);
    // Pads to a multiple of four bytes. "ab" takes 3 units with its zero and gets one more, 8
    // bytes in all; "abc" takes 4 and needs none.
    if ((s.size() + 1) & 1) Put16(b, 0);
  };
  for (const auto& h : p.hyperlinks) {
    // Hash, application, office document and information, then the two
    // strings.
    for (uint32_t v : {0u, 0u, 0u, 0u}) Put32(b, 3), Put32(b, v);
    text(h->address);
    text(h->subAddress);
  }
  return b;
}

void AddSlideHyperlinksMember(Slide& slide, const MemberAdder& add) {
  Slide* self = &slide;
  // shared_from_this is called when the property is read and not when it is registered, because it
  // works only once a shared_ptr owns the slide.
  add(2024, u"Hyperlinks", [self](CallKind, Args&) {
    std::weak_ptr<Slide> weak = std::static_pointer_cast<Slide>(self->shared_from_this());
    // The hyperlinks of the slide's shapes and their text, in shape order.
    auto all = [weak] {
      std::shared_ptr<Slide> s = weak.lock();
      if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
      std::vector<std::shared_ptr<HyperlinkEntry>> out;
      for (const auto& shape : s->Shapes()) {
        // An entry with neither id nor address is left out: it has not been written and leads
        // nowhere. The click comes ahead of the mouse-over.
        for (const auto& link : {shape->clickLink, shape->overLink})
          if (link && (link->id > 0 || !link->address.empty())) out.push_back(link);
        for (const TextLink& l : shape->textLinks)
          if (l.link) out.push_back(l.link);
      }
      return out;
    };
    auto list = std::make_shared<Facade>(u"Hyperlinks");
    list->Member(11, u"Count", [all](CallKind, Args&) { return Variant::I4(int32_t(all().size())); });
    list->Member(0, u"Item", [all, weak](CallKind, Args& args) {
      auto links = all();
      int32_t i = Facade::LongArg(args, 0);
      // Indexes start at 1. Testing for less than 1 first keeps a negative value from becoming a
      // huge size_t.
      if (i < 1 || size_t(i) > links.size())
        throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
      std::shared_ptr<HyperlinkEntry> link = links[size_t(i - 1)];
      // The link exists already, so the make flag is ignored. The object shares ownership of the
      // entry and can still be read after the slide is gone; a change then simply has no
      // presentation to mark.
      return Variant::Object(HyperlinkObject([link](bool) { return link; },
                                             [weak] {
                                               if (auto s = weak.lock())
                                                 if (auto p = s->GetPresentation()) p->saved = false;
                                             }));
    });
    return Variant::Object(list);
  });
}

namespace {

// Lets a caller write ActionSettings(1) for ActionSettings.Item(1): without arguments the list
// itself is returned, otherwise they go on to member 0. A failure comes back from Invoke as a code
// and is thrown again with its description.
Variant ActionSettingsOf(const std::weak_ptr<Shape>& weak, int32_t first, int32_t last, Args& args) {
  DispatchPtr list = ActionSettings(weak, first, last);
  if (args.empty()) return Variant::Object(list);
  Variant v;
  com::ErrorInfo e;
  com::HRESULT hr = list->Invoke(0, CallKind::Method, args, &v, &e);
  if (com::Failed(hr)) throw ComError(hr, e.description);
  return v;
}

}  // namespace

void AddShapeActionSettingsMember(Shape& shape, const MemberAdder& add) {
  Shape* self = &shape;
  // The pair -1, -1 tells LinkAt to use the shape's own links and not those of a text range.
  add(2007, u"ActionSettings", [self](CallKind, Args& args) {
    return ActionSettingsOf(std::static_pointer_cast<Shape>(self->shared_from_this()), -1, -1, args);
  });
}

void AddCharactersMember(const std::weak_ptr<Shape>& weak, const MemberAdder& add) {
  add(2009, u"Characters", [weak](CallKind, Args& args) {
    std::shared_ptr<Shape> s = weak.lock();
    if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
    // A missing start or length counts as 1, so Characters without arguments is the first
    // character.
    int32_t start = args.empty() || args[0].IsEmpty() ? 1 : Facade::LongArg(args, 0);
    int32_t length = args.size() < 2 || args[1].IsEmpty() ? 1 : Facade::LongArg(args, 1);
    int32_t size = int32_t(std::min<size_t>(s->text.size(), 0x7FFFFFFF));
    // A start one past the end is allowed and gives an empty range: with 5 characters, 6 passes
    // and 7 fails.
    if (start < 1 || length < 0 || start - 1 > size)
      throw ComError(com::E_INVALIDARG, u"The range is out of range");
    // Turns the 1-based start into a 0-based range whose end is exclusive, cut to the text: with 5
    // characters, start 4 and length 10 give 3..5. Taking the minimum before adding also keeps a
    // huge length from overflowing.
    int32_t first = start - 1, last = first + std::min(length, size - first);
    auto range = std::make_shared<Facade>(u"TextRange");
    range->Member(0, u"Text", [weak, first, last](CallKind, Args&) {
      std::shared_ptr<Shape> s = weak.lock();
      if (!s) throw ComError(com::E_FAIL, u"The object was deleted");
      // The text may have become shorter since the range was made. The start is limited because
      // substr throws when it lies past the end; a length that reaches too far is cut by substr
      // itself.
      return Variant::Text(
          s->text.substr(std::min<size_t>(size_t(first), s->text.size()), size_t(last - first)));
    });
    range->Member(2007, u"ActionSettings", [weak, first, last](CallKind, Args& args) {
      return ActionSettingsOf(weak, first, last, args);
    });
    return Variant::Object(range);
  });
}

}  // namespace platform::powerpoint
