/*
 * Copies, pastes, groups and ungroups shapes in the model and offers these edits as Automation
 * members. Copy builds a tree of shapes without a slide on the process's clipboard, taking along
 * the shape's binary record from the presentation's file; Paste clones that tree onto a slide.
 * Grouping and ungrouping move shapes between the slide's list and a group's items and set the
 * slide's regrouped flag, which MarkShapesSaved clears. A group's itemsFrame is the frame its
 * items' coordinates hold for, so PlaceGroupItems has to run before items are copied, handed out
 * or set free.
 */
#include "powerpoint/ShapeEdits.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/ppt/File.h"
#include "platform/codepage/CodePage.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/ByteOrder.h"
#include "formats/ppt/RecordTree.h"
#include "formats/ppt/RecordTypes.h"
#include "powerpoint/Facade.h"

using platform::base::Le32;

namespace platform::powerpoint {

using com::ComError;

namespace {

using namespace formats::ppt::rt;

std::shared_ptr<Shape> Self(Shape* s) { return std::static_pointer_cast<Shape>(s->shared_from_this()); }

// ---- the shape's record in its file

uint32_t IdOf(const records::Node& sp) {
  // The shape id is the first four bytes of the FSP atom. The 0 for a container without a usable
  // atom matches no search, as RecordInFile looks for ids above 0.
  for (const records::Node& k : sp.kids)
    if (k.type == kOfficeArtFSP && !k.container && k.body.size() >= 8) return Le32(k.body.data());
  return 0;
}

// The shape container of an id below a record, or a group's container
// when the id is its group shape's.
const records::Node* FindRecord(const records::Node& r, uint32_t id) {
  if (!r.container) return nullptr;
  if (r.type == kOfficeArtSpContainer) return IdOf(r) == id ? &r : nullptr;
  // Kid 0 of a group container is the group's own shape. This test has to come before the search
  // of the kids, which would find that shape's container alone and leave the group's items out of
  // the result.
  if (r.type == kOfficeArtSpgrContainer && !r.kids.empty() && r.kids[0].type == kOfficeArtSpContainer &&
      IdOf(r.kids[0]) == id)
    return &r;
  for (const records::Node& k : r.kids)
    if (const records::Node* found = FindRecord(k, id)) return found;
  return nullptr;
}

std::vector<uint8_t> RecordInFile(const Shape& shape) {
  std::shared_ptr<Slide> slide = shape.GetSlide();
  std::shared_ptr<Presentation> p = slide ? slide->GetPresentation() : nullptr;
  // The record is looked up in the file on disk, so a shape without a slide, a named presentation
  // or a file id has none to find. Failures below give the same empty result, and the copy then
  // carries the model's fields alone.
  if (!p || p->FullName().empty() || shape.fileShapeId <= 0) return {};
  try {
    formats::ppt::File file(codepage::Utf16ToUtf8(p->FullName()));
    std::vector<uint8_t> doc;
    if (!file.IsOpened() || !file.Root() || !file.Root()->ReadRootStream(formats::ppt::kDocumentStream, doc))
      return {};
    size_t used = 0;
    uint64_t at = file.DocumentOffset();
    // Both values are unsigned: an offset past the end would make the length handed to Parse wrap
    // around to a huge one.
    if (at >= doc.size()) return {};
    std::optional<records::Node> root = records::Parse(doc.data() + at, doc.size() - at, used, 0);
    if (!root || !root->container) return {};
    for (const records::Node& list : root->kids) {
      // Instance 0 is the list of slides; the lists of masters and of notes share the record type
      // and differ in the instance.
      if (list.type != kSlideListWithTextContainer || list.Instance() != 0 || !list.container) continue;
      for (const records::Node& atom : list.kids) {
        uint32_t offset = 0;
        // The atom holds the slide's persist id at byte 0 and its slide id at byte 12, hence the
        // 16 bytes asked for. The persist directory turns the persist id into the slide's offset
        // in the stream.
        if (atom.type != kSlidePersistAtom || atom.body.size() < 16 ||
            int32_t(Le32(atom.body.data() + 12)) != slide->SlideId() ||
            !file.Persist().Find(Le32(atom.body.data()), offset) || offset >= doc.size())
          continue;
        std::optional<records::Node> s = records::Parse(doc.data() + offset, doc.size() - offset, used, 0);
        const records::Node* found = s ? FindRecord(*s, uint32_t(shape.fileShapeId)) : nullptr;
        if (!found) return {};
        std::vector<uint8_t> out;
        records::Write(*found, out);
        return out;
      }
    }
  } catch (const std::exception&) {}
  return {};
}

// ---- copies

void CopyFields(const Shape& from, Shape& to) {
  // Takes what describes the shape and leaves what ties it to a place: fileShapeId,
  // controlPersistId, madeHere, group and items stay as the new shape has them. A field added to
  // Shape has to be added here too, or copies lose it.
  to.left = from.left, to.top = from.top, to.width = from.width, to.height = from.height;
  to.text = from.text;
  to.isTitle = from.isTitle;
  to.oleClass = from.oleClass, to.movie = from.movie, to.mediaFile = from.mediaFile;
  to.fillVisible = from.fillVisible, to.lineVisible = from.lineVisible;
  to.shadowVisible = from.shadowVisible, to.threeDVisible = from.threeDVisible;
  to.fillColor = from.fillColor, to.fillType = from.fillType;
  to.lockAspectRatio = from.lockAspectRatio;
  to.paragraphLevels = from.paragraphLevels;
  to.control = from.control, to.progId = from.progId, to.exObjId = from.exObjId;
  to.picture = from.picture, to.embeddedSound = from.embeddedSound, to.mediaType = from.mediaType;
  to.clickLink = from.clickLink, to.overLink = from.overLink, to.textLinks = from.textLinks;
  to.itemsFrame = from.itemsFrame;
  to.record = from.record;
  for (const auto& [name, value] : const_cast<Shape&>(from).GetTags().Items()) to.GetTags().Set(name, value);
}

std::shared_ptr<Shape> Detached(Shape& from, bool withRecord) {
  auto copy = std::make_shared<Shape>(std::weak_ptr<Slide>(), 0, from.Type(), from.Name());
  CopyFields(from, *copy);
  // The search goes through the source shape, as the copy has no slide that leads to a file. A
  // record the source already carries is kept instead.
  if (withRecord && copy->record.empty()) copy->record = RecordInFile(from);
  // The items' records are part of the group's when it has one.
  bool itemsRecorded = !copy->record.empty();
  for (const auto& item : from.items) {
    copy->items.push_back(Detached(*item, !itemsRecorded));
    copy->items.back()->group = copy;
  }
  return copy;
}

std::shared_ptr<Shape> Placed(Slide& slide, const Shape& from, const std::shared_ptr<Shape>& group) {
  // MakeShape does not put the shape into the slide's list: PasteShape inserts the outermost one,
  // and items are reached through their group.
  auto shape = slide.MakeShape(from.Type(), from.Name());
  CopyFields(from, *shape);
  shape->madeHere = true;
  shape->group = group;
  for (const auto& item : from.items) shape->items.push_back(Placed(slide, *item, shape));
  return shape;
}

size_t PlaceOf(const Slide& slide, const Shape* shape) {
  const auto& list = slide.Shapes();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == shape; });
  // The list's size stands for "not found". Items of groups are not searched, so a shape inside a
  // group counts as not on the slide.
  return it == list.end() ? list.size() : size_t(it - list.begin());
}

void MapAxis(double& start, double& size, double fromStart, double fromSize, double toStart, double toSize) {
  // Scales around the frame's start. An item at 30 with size 10, in a frame at 10 with size 40
  // that becomes one at 100 with size 80, gets f = 2, start 100 + 20 * 2 = 140 and size 20.
  if (fromSize != 0 && std::isfinite(toSize / fromSize)) {
    double f = toSize / fromSize;
    start = toStart + (start - fromStart) * f;
    size *= f;
  } else {
    // A frame without extent, such as that of a flat line, gives no usable factor, so the item is
    // moved along and keeps its size.
    start += toStart - fromStart;
  }
}

// A pasted group's record shared out among its items (in the order the
// group holds them) as it is taken apart.
void SplitRecord(const std::vector<uint8_t>& record, const std::vector<std::shared_ptr<Shape>>& items) {
  size_t used = 0;
  std::optional<records::Node> r =
      record.empty() ? std::nullopt : records::Parse(record.data(), record.size(), used, 1);
  if (!r || r->type != kOfficeArtSpgrContainer || !r->container) return;
  size_t i = 0;
  // Starts at 1 because kid 0 is the group's own shape. Kids that are no shape or group are passed
  // over without using up an item, which keeps the pairing of records and items in step.
  for (size_t k = 1; k < r->kids.size() && i < items.size(); ++k) {
    if (r->kids[k].type != kOfficeArtSpContainer && r->kids[k].type != kOfficeArtSpgrContainer) continue;
    Shape& item = *items[i++];
    // The index moves on even for an item that has a record already; its own is kept and the next
    // item still gets the right one.
    if (item.record.empty()) records::Write(r->kids[k], item.record);
  }
}

}  // namespace

std::shared_ptr<Shape>& Clipboard() {
  static std::shared_ptr<Shape> clip;
  return clip;
}

std::shared_ptr<Shape> CopyShape(Shape& shape) {
  // The items' coordinates may still be those of the frame before a move or resize, and the copy
  // takes them as they stand.
  if (shape.Type() == kGroup) PlaceGroupItems(shape);
  return Detached(shape, true);
}

std::shared_ptr<Shape> PasteShape(Slide& slide, const Shape& copy) {
  std::shared_ptr<Shape> shape = Placed(slide, copy, nullptr);
  // An animation is not part of a copy; the copy shows as it stood.
  slide.InsertShape(shape, slide.Shapes().size());
  return shape;
}

std::shared_ptr<Shape> GroupShapes(Slide& slide, const std::vector<std::shared_ptr<Shape>>& shapes) {
  std::vector<std::pair<size_t, std::shared_ptr<Shape>>> placed;
  for (const auto& s : shapes) {
    // The whole list is checked before anything changes, so a refused call leaves the slide as it
    // was. A null shape gets the same "not found" place as one that is not on the slide.
    size_t at = s ? PlaceOf(slide, s.get()) : slide.Shapes().size();
    if (at == slide.Shapes().size())
      throw ComError(com::E_INVALIDARG, u"A shape to group is not on the slide");
    if (std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p.first == at; }))
      throw ComError(com::E_INVALIDARG, u"A shape is named twice");
    placed.emplace_back(at, s);
  }
  if (placed.size() < 2) throw ComError(com::E_INVALIDARG, u"A group needs two shapes or more");
  // Items are held in stacking order, back to front, whatever order the caller named them in.
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto group = slide.MakeShape(kGroup, u"");
  group->madeHere = true;
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (const auto& [at, s] : placed) {
    // A group that becomes an item first brings its own items up to its present frame, so the new
    // group starts from settled coordinates.
    if (s->Type() == kGroup) PlaceGroupItems(*s);
    l = std::min(l, s->left), t = std::min(t, s->top);
    r = std::max(r, s->left + s->width), b = std::max(b, s->top + s->height);
    group->items.push_back(s);
    s->group = group;
  }
  group->left = l, group->top = t, group->width = r - l, group->height = b - t;
  // The frame equals the new group's bounds, so PlaceGroupItems finds nothing to do until the
  // group is moved or scaled.
  group->itemsFrame = {l, t, r - l, b - t};
  // The place counts in the list after the shapes were taken out. Shapes at 1, 3 and 4 give 4 - 2
  // = 2: the two below the frontmost are gone, so the group lands just where that one stood.
  size_t front = placed.back().first - (placed.size() - 1);
  for (const auto& [at, s] : placed) slide.DetachShape(s.get());
  slide.InsertShape(group, front);
  slide.regrouped = true;
  return group;
}

std::vector<std::shared_ptr<Shape>> UngroupShape(Shape& group) {
  std::shared_ptr<Slide> slide = group.GetSlide();
  if (group.Type() != kGroup) throw ComError(com::E_FAIL, u"This shape is not a group");
  // A group inside another group has no place in the slide's list and is refused here.
  if (!slide || PlaceOf(*slide, &group) == slide->Shapes().size())
    throw ComError(com::E_FAIL, u"Only a group on a slide can be ungrouped");
  // Once free, the items no longer follow the group's frame, so a move or resize still pending has
  // to reach them now.
  PlaceGroupItems(group);
  // The slide may hold the last reference to the group. Without this one, group could be destroyed
  // by RemoveShape while its items and record are still needed below.
  std::shared_ptr<Shape> keep = Self(&group);
  size_t at = PlaceOf(*slide, &group);
  // The group's effects go with it; its items stay in the file.
  slide->RemoveShape(&group);
  if (group.fileShapeId > 0) slide->deletedFileShapes.erase(group.fileShapeId);
  std::vector<std::shared_ptr<Shape>> items = std::move(group.items);
  group.items.clear();
  // Items pasted as part of a group may have their record only inside the group's, which goes away
  // with the group.
  SplitRecord(group.record, items);
  for (const auto& item : items) {
    item->group.reset();
    // The items take the group's place in their own order: a group at 2 with three items leaves
    // them at 2, 3 and 4.
    slide->InsertShape(item, at++);
  }
  slide->regrouped = true;
  return items;
}

void PlaceGroupItems(Shape& group) {
  std::array<double, 4> now{group.left, group.top, group.width, group.height};
  // Comparing with the stored frame makes repeated calls harmless: items are mapped once for each
  // change, not scaled again on every call.
  if (group.itemsFrame != now) {
    const std::array<double, 4> was = group.itemsFrame;
    for (const auto& item : group.items) {
      MapAxis(item->left, item->width, was[0], was[2], now[0], now[2]);
      MapAxis(item->top, item->height, was[1], was[3], now[1], now[3]);
    }
    group.itemsFrame = now;
  }
  // Runs after the mapping above, which may have changed the frames of inner groups; their items
  // then follow in turn. It also runs when this group stood still, as an inner one may have
  // changed by itself.
  for (const auto& item : group.items)
    if (item->Type() == kGroup) PlaceGroupItems(*item);
}

void ForEachShape(const Slide& slide, const std::function<void(const std::shared_ptr<Shape>&)>& visit) {
  std::function<void(const std::shared_ptr<Shape>&, int)> walk = [&](const std::shared_ptr<Shape>& s,
                                                                     int depth) {
    visit(s);
    // The limit bounds the recursion: items nested deeper than kMaxDepth are not visited.
    if (depth < records::kMaxDepth)
      for (const auto& item : s->items) walk(item, depth + 1);
  };
  for (const auto& s : slide.Shapes()) walk(s, 0);
}

SavedIdsKept::SavedIdsKept(Presentation& presentation) {
  for (const auto& slide : presentation.Slides())
    ForEachShape(*slide, [&](const std::shared_ptr<Shape>& s) {
      // Holding the shape itself keeps it alive until the ids are given back, even if the slide
      // lets go of it meanwhile.
      kept_.push_back({s, s->fileShapeId, s->exObjId, s->controlPersistId});
    });
}

SavedIdsKept::~SavedIdsKept() {
  for (const Kept& k : kept_)
    k.shape->fileShapeId = k.fileShapeId, k.shape->exObjId = k.exObjId,
    k.shape->controlPersistId = k.controlPersistId;
}

void MarkShapesSaved(Presentation& presentation) {
  for (const auto& slide : presentation.Slides()) slide->regrouped = false;
}

// ---- members

namespace {

// Id 0 is Automation's default member, so a range called with an index alone reaches Item. Ungroup
// has the same id on a range as on a single shape.
constexpr com::DISPID kCount = 2, kItem = 0, kGroupId = 2042, kUngroupId = 2041;

std::shared_ptr<Shape> ItemOf(const std::vector<std::shared_ptr<Shape>>& list, const Args& args) {
  Facade::NeedArgs(args, 1);
  // Text picks by exact name, and the first match wins among equal names. Anything else has to
  // convert to a number from 1 to the count: with three shapes, 0 and 4 are both a bad index.
  if (args[0].Type() == com::VarType::Bstr) {
    for (const auto& s : list)
      if (s->Name() == args[0].TextValue()) return s;
    throw ComError(com::E_INVALIDARG, u"No shape is named " + args[0].TextValue());
  }
  std::optional<int32_t> i = args[0].ToLong();
  if (!i || *i < 1 || size_t(*i) > list.size())
    throw ComError(com::DISP_E_BADINDEX, u"The index is out of range");
  return list[size_t(*i - 1)];
}

// Shapes taken together (what Paste, Range and Ungroup answer): Count,
// Item, Group and Ungroup; any other member goes to the shapes, a property
// put to each of them and anything else to the one shape a range of one
// holds.
class ShapeRange : public com::Dispatch {
public:
  explicit ShapeRange(std::vector<std::shared_ptr<Shape>> shapes) : shapes_(std::move(shapes)) {}
  std::u16string ClassName() const override { return u"ShapeRange"; }

  com::HRESULT GetIDOfName(const std::u16string& name, com::DISPID& id) override {
    const std::u16string lower = base::AsciiLower(name);
    // The range's own names come first; another name gets the id the first shape gives it. An
    // empty range has no shape to ask and knows just its own.
    for (auto [n, i] : {std::pair{u"count", kCount}, std::pair{u"item", kItem}, std::pair{u"group", kGroupId},
                        std::pair{u"ungroup", kUngroupId}})
      if (lower == n) return id = i, com::S_OK;
    if (shapes_.empty()) return com::DISP_E_UNKNOWNNAME;
    return shapes_[0]->GetIDOfName(name, id);
  }

  com::HRESULT Invoke(com::DISPID id, CallKind kind, Args& args, Variant* result,
                      com::ErrorInfo* error) override {
    // Cleared first, so a failed call leaves an empty result and not the caller's old value. A
    // ComError ends here as an HRESULT with its description.
    if (result) *result = Variant();
    try {
      Variant r = Call(id, kind, args);
      if (result) *result = std::move(r);
      return com::S_OK;
    } catch (const ComError& e) {
      if (error) error->source = u"ShapeRange", error->description = e.Description();
      return e.Code();
    }
  }

private:
  Variant Call(com::DISPID id, CallKind kind, Args& args) {
    switch (id) {
      case kCount:
        return Variant::I4(int32_t(shapes_.size()));
      case kItem:
        return Variant::Object(ItemOf(shapes_, args));
      case kGroupId: {
        // The first shape decides the slide; GroupShapes refuses the call if another one is not on
        // it.
        std::shared_ptr<Slide> slide = shapes_.empty() ? nullptr : shapes_[0]->GetSlide();
        if (!slide) throw ComError(com::E_FAIL, u"The shapes are on no slide");
        return Variant::Object(GroupShapes(*slide, shapes_));
      }
      case kUngroupId: {
        std::vector<std::shared_ptr<Shape>> all;
        for (const auto& s : shapes_) {
          std::vector<std::shared_ptr<Shape>> items = UngroupShape(*s);
          all.insert(all.end(), items.begin(), items.end());
        }
        return Variant::Object(std::make_shared<ShapeRange>(std::move(all)));
      }
      default:
        break;
    }
    // A put on an empty range does nothing and succeeds, while other forwarded calls need exactly
    // one shape, as there is one result to give back.
    if (kind == CallKind::PropertyPut) {
      for (const auto& s : shapes_) Forward(*s, id, kind, args);
      return Variant();
    }
    if (shapes_.size() != 1) throw ComError(com::E_FAIL, u"The member needs a range of one shape");
    return Forward(*shapes_[0], id, kind, args);
  }

  static Variant Forward(Shape& s, com::DISPID id, CallKind kind, Args& args) {
    Variant r;
    com::ErrorInfo e;
    com::HRESULT hr = s.Invoke(id, kind, args, &r, &e);
    // Turned back into an exception so that the shape's own description travels up to Invoke.
    if (com::Failed(hr)) throw ComError(hr, e.description);
    return r;
  }

  std::vector<std::shared_ptr<Shape>> shapes_;
};

}  // namespace

void AddShapeEditMembers(Shape& shape, const MemberAdder& add) {
  Shape* self = &shape;
  add(2010, u"Copy", [self](CallKind, Args&) {
    Clipboard() = CopyShape(*self);
    return Variant();
  });
  add(108, u"GroupItems", [self](CallKind kind, Args&) {
    if (kind != CallKind::PropertyGet)
      throw ComError(com::DISP_E_MEMBERNOTFOUND, u"The property is read-only");
    if (self->Type() != kGroup) throw ComError(com::E_FAIL, u"This shape is not a group");
    PlaceGroupItems(*self);
    // The caller may keep the collection longer than the shape lives, so it holds a weak
    // reference. Count and Item read the group's items anew at each call.
    std::weak_ptr<Shape> weak = Self(self);
    auto items = std::make_shared<Facade>(u"GroupShapes");
    items->Member(kCount, u"Count",
                  [weak](CallKind, Args&) { return Variant::I4(int32_t(Lock(weak)->items.size())); });
    items->Member(kItem, u"Item",
                  [weak](CallKind, Args& args) { return Variant::Object(ItemOf(Lock(weak)->items, args)); });
    return Variant::Object(items);
  });
  add(kUngroupId, u"Ungroup",
      [self](CallKind, Args&) { return Variant::Object(std::make_shared<ShapeRange>(UngroupShape(*self))); });
  // The identifiers PowerPoint gives these members, beside those the
  // model gave them first.
  for (auto [id, name, to] :
       {std::tuple{107, u"Fill", 130}, std::tuple{119, u"Shadow", 132}, std::tuple{122, u"ThreeD", 133},
        std::tuple{111, u"Left", 100}, std::tuple{123, u"Top", 101}, std::tuple{128, u"Width", 102},
        std::tuple{109, u"Height", 103}, std::tuple{11, u"Delete", 2012}, std::tuple{19, u"ScaleHeight", 135},
        std::tuple{20, u"ScaleWidth", 136}}) {
    // Passes the call on under the older id with the same kind and arguments, so a put to 111 sets
    // Left just as one to 100 does. The init-capture is needed because a structured binding cannot
    // be captured by name before C++20.
    add(id, name, [self, to = to](CallKind kind, Args& args) {
      Variant r;
      com::ErrorInfo e;
      com::HRESULT hr = self->Invoke(to, kind, args, &r, &e);
      if (com::Failed(hr)) throw ComError(hr, e.description);
      return r;
    });
  }
}

void AddShapesEditMembers(const std::weak_ptr<Slide>& weak, const MemberAdder& add) {
  add(2012, u"Paste", [weak](CallKind, Args&) {
    std::shared_ptr<Slide> slide = Lock(weak);
    if (!Clipboard()) throw ComError(com::E_FAIL, u"The clipboard is empty");
    // The clipboard keeps its shape, so each Paste adds another copy.
    return Variant::Object(
        std::make_shared<ShapeRange>(std::vector<std::shared_ptr<Shape>>{PasteShape(*slide, *Clipboard())}));
  });
  // Range(Index, ...): the shapes by 1-based index or name; all of them
  // without an argument.
  add(2040, u"Range", [weak](CallKind, Args& args) {
    std::shared_ptr<Slide> slide = Lock(weak);
    std::vector<std::shared_ptr<Shape>> picked;
    if (args.empty()) picked = slide->Shapes();
    // ItemOf takes one argument, so each index or name is wrapped by itself. The range keeps the
    // order of the arguments; a shape named twice is refused later, if the range is grouped.
    for (const Variant& a : args) {
      Args one{a};
      picked.push_back(ItemOf(slide->Shapes(), one));
    }
    return Variant::Object(std::make_shared<ShapeRange>(std::move(picked)));
  });
}

}  // namespace platform::powerpoint
