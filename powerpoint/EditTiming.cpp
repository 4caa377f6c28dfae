// The two animation models of slides and shapes: reading them from what the
// reader read, keeping them in step, writing them into slide records and
// answering for them as AnimationSettings and TimeLine.
#include <algorithm>
#include <cmath>
#include <optional>

#include "converter/reader/Animation.h"
#include "formats/ppt/PersistDirectory.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/XPAnimation.h"
#include "platform/base/ByteOrder.h"
#include "powerpoint/Animations.h"
#include "powerpoint/LoadAnimations.h"
#include "powerpoint/PowerPoint.h"
#include "formats/ppt/RecordTree.h"
#include "formats/ppt/RecordTypes.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::Put16;
using platform::base::Put32;
using platform::base::Utf16Le;

namespace platform::powerpoint {

using com::ComError;
using Bytes = std::vector<uint8_t>;

namespace {

using namespace formats::ppt::rt;

// ---- Records

using records::Atom;
using records::Box;
using records::Node;
using records::Parse;
using records::Write;

// Builds a record body from four-byte fields in the order given, so the position in the list sets
// the offset: the third value is at byte 8.
Bytes U32s(std::initializer_list<uint32_t> vs) {
  Bytes b;
  for (uint32_t v : vs) Put32(b, v);
  return b;
}

// Whole records one after another (the body of a binary tag); what does
// not parse is kept as the last record's trailing bytes.
std::vector<Node> ParseList(const Bytes& b, Bytes& rest) {
  std::vector<Node> out;
  size_t at = 0;
  while (at < b.size()) {
    size_t n = 0;
    std::optional<Node> k = Parse(b.data() + at, b.size() - at, n, 1);
    // The offset stays at the start of the record that failed, so everything from there on goes
    // into rest. Writing the records and then rest keeps those bytes.
    if (!k) break;
    out.push_back(std::move(*k));
    at += n;
  }
  rest.assign(b.begin() + ptrdiff_t(at), b.end());
  return out;
}

// Maps shape ids, the first four bytes of the shape atom, to the shape containers at any depth.
// The search does not go inside a shape, and the first of two equal ids wins. The pointers hold as
// long as nothing is inserted or removed above the shapes.
void FindShapes(Node& r, std::unordered_map<uint32_t, Node*>& out) {
  if (!r.container) return;
  if (r.type == kOfficeArtSpContainer) {
    if (Node* sp = r.Child(kOfficeArtFSP); sp && sp->body.size() >= 4) out.emplace(Le32(sp->body.data()), &r);
    return;
  }
  for (Node& k : r.kids) FindShapes(k, out);
}

// ---- Timing records

uint32_t Millis(double seconds) {
  // NaN, infinity, zero and negative times all become 0. Others are rounded to the nearest
  // millisecond, so 0.0126 s gives 13, and are capped at 2147483647.
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return uint32_t(std::min(seconds * 1000.0 + 0.5, 2147483647.0));
}

// Node types of the time node atom.
constexpr uint32_t kParallel = 0, kSequence = 1, kBehaviorNode = 3;
// Larger than anything Millis returns, so a real time is never taken for an indefinite one.
constexpr uint32_t kIndefinite = 0xFFFFFFFF;

Node TimeNode(uint32_t nodeType, uint32_t duration) {
  // reserved, restart, type, fill, reserved, reserved, duration, flags
  // (duration given: 0x10).
  return Atom(kTimeNodeAtom, U32s({0, 0, nodeType, 0, 0, 0, duration, duration == kIndefinite ? 0u : 0x10u}));
}
// The body is a type byte, 1 for an integer, and then the four-byte value. The property's number
// goes into the record's instance, which is what the readers below match on.
Node IntVariant(uint16_t property, int32_t value) {
  Bytes b = {1};
  Put32(b, uint32_t(value));
  return Atom(kTimeVariant, b, property);
}
// The shape id is at byte 8, where LayoutOf reads the trigger of an interactive sequence.
Node VisualShape(uint32_t shapeId) {
  // type shape, reference to a shape, its id, the whole of its text.
  return Atom(kVisualShapeAtom, U32s({0, 1, shapeId, 0xFFFFFFFF, 0xFFFFFFFF}));
}
// A begin condition: trigger object and event (0 none, or 3 a shape and 6
// its click), delay in milliseconds (indefinite: wait for a click).
Node Begin(uint32_t delay, uint32_t triggerShape = 0) {
  // Instance 1 marks the condition as one that begins the node; KeptEffectNode and LayoutOf look
  // for it. The delay is the last field, at byte 12.
  Node c =
      Box(kTimeConditionContainer,
          {Atom(kTimeConditionAtom, U32s({triggerShape ? 3u : 0u, triggerShape ? 6u : 0u, 0, delay}))}, 1);
  if (triggerShape) c.kids.push_back(Box(kClientVisualElementContainer, {VisualShape(triggerShape)}));
  return c;
}

// A behaviour node of an effect on a shape: set (visibility), effect
// (the transition), animate (emphasis and paths) or command (media).
Node Behavior(uint16_t container, uint16_t atom, size_t atomSize, uint32_t duration, uint32_t shapeId) {
  // The behaviour's target is the shape. The atoms' bodies are all zero; the container and atom
  // types and the atom's size are what set one kind of behaviour apart from another.
  Node behavior = Box(kTimeBehaviorContainer, {Atom(kTimeBehaviorAtom, Bytes(4, 0)),
                                               Box(kClientVisualElementContainer, {VisualShape(shapeId)})});
  Node node = Box(kExtTimeNodeContainer, {TimeNode(kBehaviorNode, duration)});
  node.kids.push_back(Box(container, {Atom(atom, Bytes(atomSize, 0)), std::move(behavior)}));
  node.kids.push_back(Begin(0));
  return node;
}

// An effect read from the file as the file held it, with its trigger and
// delay set where they changed; nothing when the effect itself changed.
std::optional<Node> KeptEffectNode(const TimingEffect& e, uint32_t shapeId) {
  // Times are compared in whole milliseconds, as they are written, so tiny differences between
  // doubles do not count as changes. A changed shape also rules the record out, because the old id
  // is inside its behaviours.
  if (!e.fileRecord || e.presetClass != e.fileClass || e.presetId != e.filePreset ||
      e.subType != e.fileSubType || int64_t(shapeId) != e.fileShape ||
      Millis(e.duration) != Millis(e.fileDuration))
    return std::nullopt;
  // A copy is edited, so the shared record stays as it was read and can be used for the next save.
  Node node = *e.fileRecord;
  if (e.trigger != e.fileTrigger) {
    Node* props = node.Child(kTimePropertyList4TimeNodeContainer);
    // Returning nothing is not a failure: EffectNode then builds the whole effect from its fields.
    if (!props || !props->container) return std::nullopt;
    Node* type = nullptr;
    for (Node& v : props->kids)
      if (v.type == kTimeVariant && v.Instance() == 20 && !v.container && v.body.size() >= 5 &&
          v.body[0] == 1)
        type = &v;
    if (type) {
      // Only the type byte is kept, and the four bytes of the new value follow it.
      type->body.resize(1);
      Put32(type->body, uint32_t(e.trigger));
    } else {
      props->kids.push_back(IntVariant(20, e.trigger));
    }
  }
  if (Millis(e.delay) != Millis(e.fileDelay)) {
    Node* begin = nullptr;
    for (Node& c : node.kids)
      if (c.type == kTimeConditionContainer && c.container && c.Instance() == 1) {
        begin = &c;
        break;
      }
    Node* atom = begin ? begin->Child(kTimeConditionAtom) : nullptr;
    if (!atom || atom->container || atom->body.size() < 16) return std::nullopt;
    // The delay is bytes 12 to 15. The twelve bytes before it and anything from byte 16 on are
    // carried over, so fields not known here survive.
    Bytes body(atom->body.begin(), atom->body.begin() + 12);
    Put32(body, Millis(e.delay));
    body.insert(body.end(), atom->body.begin() + 16, atom->body.end());
    atom->body = std::move(body);
  }
  return node;
}

// Prefers the file's own record, which keeps details TimingEffect has no fields for, and builds a
// plain node when that record no longer fits.
Node EffectNode(const TimingEffect& e, uint32_t shapeId) {
  if (std::optional<Node> kept = KeptEffectNode(e, shapeId)) return std::move(*kept);
  Node node = Box(kExtTimeNodeContainer, {TimeNode(kParallel, kIndefinite)});
  // The node type comes first: a reader starts the effect at its preset.
  node.kids.push_back(
      Box(kTimePropertyList4TimeNodeContainer, {IntVariant(20, e.trigger), IntVariant(9, e.presetId),
                                                IntVariant(10, e.subType), IntVariant(11, e.presetClass)}));
  node.kids.push_back(Begin(Millis(e.delay)));
  uint32_t d = Millis(e.duration);
  // Lasts 1 ms, as it only switches the shape's visibility; the effect's own length goes to the
  // other behaviour.
  Node set = Behavior(0xF131, 0xF13A, 8, 1, shapeId);
  // Class 5 gets a command, class 1 a transition, and the other classes an animate behaviour.
  Node main = e.presetClass == 5   ? Behavior(0xF132, 0xF13B, 8, d, shapeId)
              : e.presetClass == 1 ? Behavior(0xF12D, 0xF136, 8, d, shapeId)
                                   : Behavior(0xF12B, 0xF134, 12, d, shapeId);
  // Exits, emphasis and paths run the effect first (a reader takes the
  // first node's length as the effect's), as does entrance preset 11; the
  // others show the shape first and run the effect second.
  bool setFirst = !(e.presetClass >= 2 && e.presetClass <= 4) && !(e.presetClass == 1 && e.presetId == 11);
  if (setFirst) {
    node.kids.push_back(std::move(set));
    node.kids.push_back(std::move(main));
  } else {
    node.kids.push_back(std::move(main));
    // Of the effects that run first, only class 2 gets the visibility node as well, after the
    // effect, so the shape is still visible while it runs.
    if (e.presetClass == 2) node.kids.push_back(std::move(set));
  }
  return node;
}

// Returns 0 when the shape is gone, has no id in the file or is no longer on a slide. SequenceNode
// leaves such effects out.
uint32_t FileShapeId(const TimingEffect& e) {
  std::shared_ptr<Shape> s = e.shape.lock();
  return s && s->fileShapeId > 0 && s->GetSlide() ? uint32_t(s->fileShapeId) : 0;
}

// The click groups of a sequence: an effect on click opens a group and a
// run of effects together; after the previous opens a run that starts when
// the previous run ended; with the previous joins the run.
Node SequenceNode(const std::vector<std::shared_ptr<TimingEffect>>& effects, int32_t kind,
                  uint32_t triggerShape) {
  // The kind is 4 for the main sequence and 5 for an interactive one; LoadAnimations tells them
  // apart by this number.
  Node seq = Box(kExtTimeNodeContainer, {TimeNode(kSequence, kIndefinite),
                                         Box(kTimePropertyList4TimeNodeContainer, {IntVariant(20, kind)})});
  if (triggerShape) seq.kids.push_back(Begin(0, triggerShape));
  // These point into kids vectors that grow. Each is set again right after its vector grows, and
  // run is cleared when a new group may have moved the old one.
  Node* click = nullptr;
  Node* run = nullptr;
  // Milliseconds from the start of the click group, not of the slide, so both go back to zero with
  // each new group.
  uint64_t runStart = 0, runEnd = 0;
  for (const auto& e : effects) {
    uint32_t shapeId = FileShapeId(*e);
    if (!shapeId) continue;  // the shape is not in the file
    uint64_t length = uint64_t(Millis(e->delay)) + Millis(e->duration);
    // The first effect always needs a group. If it does not wait for a click, the group begins at
    // 0 and starts by itself.
    if (!click || e->trigger == 1) {
      Node group = Box(kExtTimeNodeContainer,
                       {TimeNode(kParallel, kIndefinite), Begin(e->trigger == 1 ? kIndefinite : 0)});
      seq.kids.push_back(std::move(group));
      click = &seq.kids.back();
      run = nullptr;
      runStart = runEnd = 0;
    }
    if (!run || e->trigger != 2) {
      // Take an effect on click of 500 ms, then one with it (trigger 2) with a delay of 200 and a
      // length of 1000, then one after it (trigger 3). The first run starts at 0 and ends at 1200,
      // so the third effect opens a run that starts at 1200.
      if (run) runStart = runEnd;
      Node r = Box(kExtTimeNodeContainer, {TimeNode(kParallel, kIndefinite),
                                  Begin(uint32_t(std::min<uint64_t>(runStart, 0x7FFFFFFF)))});
      click->kids.push_back(std::move(r));
      run = &click->kids.back();
    }
    // A run lasts as long as its longest effect, so a short effect that joins it does not bring
    // the end forward.
    runEnd = std::max(runEnd, runStart + length);
    run->kids.push_back(EffectNode(*e, shapeId));
  }
  return seq;
}

}  // namespace

// Writes one root node of type 9 with the main sequence first, even when it is empty, and the
// interactive ones after it. LayoutOf walks the same two levels when the file is read.
Bytes TimingRecords(const SlideTiming& timing) {
  Node root = Box(kExtTimeNodeContainer, {TimeNode(kParallel, kIndefinite),
                                          Box(kTimePropertyList4TimeNodeContainer, {IntVariant(20, 9)})});
  root.kids.push_back(SequenceNode(timing.main, 4, 0));
  for (const InteractiveSequence& seq : timing.interactive) {
    std::shared_ptr<Shape> trigger = seq.trigger.lock();
    if (!trigger || trigger->fileShapeId <= 0) continue;  // nothing in the file starts it
    root.kids.push_back(SequenceNode(seq.effects, 5, uint32_t(trigger->fileShapeId)));
  }
  Bytes out;
  Write(root, out);
  return out;
}

// ---- Effect types

int32_t EffectTypeOf(const TimingEffect& e) {
  // Media commands are class 5, and their presets 1 to 3 stand for effect types 83 to 85; any
  // other preset of that class reads as 83. Outside class 5 the type is the preset itself.
  if (e.presetClass == 5) return e.presetId >= 1 && e.presetId <= 3 ? 82 + e.presetId : 83;
  return e.presetId;
}

void SetEffectType(TimingEffect& e, int32_t effectType) {
  if (effectType >= 83 && effectType <= 85) {
    e.presetClass = 5, e.presetId = effectType - 82;
    return;
  }
  // An ordinary type cannot stay in the media class, so it becomes an entrance. Exits, emphasis
  // and paths keep their class and change only the preset.
  if (e.presetClass == 5) e.presetClass = 1;
  e.presetId = effectType;
}

// ---- Reading

namespace {

void FromOld(BuildSettings& b, const ::Animation& a) {
  b.animate = true;
  b.effect = a.effect, b.direction = a.direction;
  // The flag bits read here are the ones AnimationInfo writes, so a change to one function needs
  // the same change in the other.
  b.advanceMode = (a.flags & 0x4) ? 2 : 1;
  b.advanceTime = a.delay / 1000.0;
  b.order = a.order;
  // Build type 1 or less gives level 0, types 2 to 5 give levels 1 to 4, and 6 or more gives 16.
  // AnimationInfo turns this back, with level 16 becoming type 6.
  b.textLevel = a.buildType <= 1 ? 0 : a.buildType >= 6 ? 16 : a.buildType - 1;
  b.afterEffect = a.afterEffect;
  b.playOnEntry = (a.flags & 0x100) != 0;
  b.pauseAnimation = (a.flags & 0x400) != 0;
  b.hideWhileNotPlaying = (a.flags & 0x1000) != 0;
  b.dimColor = 0, b.soundRef = a.soundRef;
}

}  // namespace

std::shared_ptr<TimingEffect> EffectOf(const std::shared_ptr<Shape>& shape) {
  const BuildSettings& b = shape->build;
  auto [type, subType] = XPAnimation::OldEffectMapping(b.effect, b.direction);
  auto e = std::make_shared<TimingEffect>();
  e->shape = shape;
  // The mapping packs class and preset into one number: 0x010A is class 1, preset 10.
  e->presetClass = type >> 8, e->presetId = type & 0xFF, e->subType = subType;
  // Automatic advance becomes trigger 3, after the previous effect, with the advance time as its
  // delay. Otherwise the effect waits for a click and the time is ignored.
  e->trigger = b.advanceMode == 2 ? 3 : 1;
  e->delay = b.advanceMode == 2 ? b.advanceTime : 0;
  // A media shape set to play on entry gets the play command in place of the mapped effect, but
  // keeps the subtype, trigger and delay set above.
  if (shape->Type() == kMedia && b.playOnEntry) e->presetClass = 5, e->presetId = 1;
  return e;
}

namespace {

// The main sequence as the shapes' build settings give it, by their order.
void BuildFromOld(Slide& slide) {
  std::vector<std::shared_ptr<Shape>> built;
  for (const auto& s : slide.Shapes())
    if (s->build.animate) built.push_back(s);
  // The sort is stable, so shapes with the same order number keep their order on the slide.
  std::stable_sort(built.begin(), built.end(),
                   [](const auto& a, const auto& b) { return a->build.order < b->build.order; });
  // Only the main sequence is replaced; interactive sequences have no counterpart in the build
  // settings.
  slide.timing.main.clear();
  for (const auto& s : built) slide.timing.main.push_back(EffectOf(s));
}

}  // namespace

namespace {

// The preset variants anywhere below a node.
size_t CountPresets(const Node& n) {
  // Counts at every depth without a limit, so a node that holds another effect far below it is
  // still noticed.
  size_t count = 0;
  for (const Node& k : n.kids)
    count += k.container ? CountPresets(k) : size_t(k.type == kTimeVariant && k.Instance() == 9);
  return count;
}

// The effects a reader finds below a node: a preset variant no deeper than
// the reader takes one (depth counted as the reader counts it), each with
// the time node whose property list holds it; none where that node holds
// another preset (kept whole, it would be read as several effects).
void CollectEffects(const Node& n, const Node* parent, int depth,
                    std::vector<std::shared_ptr<const Node>>& out) {
  // LayoutOf starts with the sequence at depth 3. The click group is then 4, the run 5, the effect
  // 6 and its property list 7, the deepest level still taken.
  auto isPreset = [depth](const Node& k) {
    return !k.container && k.type == kTimeVariant && k.Instance() == 9 && depth <= 7;
  };
  std::shared_ptr<const Node> own;
  // The node is copied, because the parsed slide it belongs to is gone once the layouts are
  // returned.
  if (n.type == kTimePropertyList4TimeNodeContainer && parent && parent->type == kExtTimeNodeContainer &&
      std::any_of(n.kids.begin(), n.kids.end(), isPreset) && CountPresets(*parent) == 1)
    own = std::make_shared<const Node>(*parent);
  // Each preset adds one entry, null if its node cannot be kept. The number of entries must match
  // the reader's effects, as they are paired by position.
  for (const Node& k : n.kids) {
    if (k.container)
      CollectEffects(k, &n, depth + 1, out);
    else if (isPreset(k))
      out.push_back(own);
  }
}

// Gives one layout for each time node directly below the timing root, in file order. A slide
// without a timing tag gives an empty list.
std::vector<SequenceLayout> LayoutOf(Node& slideRecord) {
  std::vector<SequenceLayout> out;
  Node* tags = slideRecord.Child(kProgTagsContainer);
  if (!tags || !tags->container) return out;
  for (Node& tag : tags->kids) {
    Node* name = tag.container ? tag.Child(kCString) : nullptr;
    Node* blob = tag.container ? tag.Child(kBinaryTagDataBlob) : nullptr;
    if (tag.type != kProgBinaryTagContainer || !name || !blob || blob->container) continue;
    std::u16string text;
    for (size_t i = 0; i + 1 < name->body.size(); i += 2) text += char16_t(Le16(name->body.data() + i));
    if (text != u"___PPT10") continue;
    Bytes rest;
    for (Node& root : ParseList(blob->body, rest)) {
      if (root.type != kExtTimeNodeContainer || !root.container) continue;
      for (Node& seq : root.kids) {
        if (seq.type != kExtTimeNodeContainer || !seq.container) continue;
        SequenceLayout l;
        l.kind = 0;
        if (Node* props = seq.Child(kTimePropertyList4TimeNodeContainer); props && props->container)
          for (Node& v : props->kids)
            if (v.type == kTimeVariant && v.Instance() == 20 && v.body.size() >= 5)
              l.kind = int32_t(Le32(v.body.data() + 1));
        for (Node& c : seq.kids)
          if (c.type == kTimeConditionContainer && c.container && c.Instance() == 1)
            if (Node* e = c.Child(kClientVisualElementContainer); e && e->container)
              if (Node* v = e->Child(kVisualShapeAtom); v && v->body.size() >= 12)
                l.trigger = Le32(v->body.data() + 8);
        CollectEffects(seq, nullptr, 3, l.effectRecords);
        l.effects = l.effectRecords.size();
        out.push_back(l);
      }
      // Only the first root time node counts; PutTiming replaces that same one.
      return out;
    }
  }
  return out;
}

}  // namespace

// Follows the document's slide list to each slide record and returns the layouts by slide id.
// Slides that cannot be found or parsed are left out, and LoadAnimations can do without a layout.
std::unordered_map<uint32_t, std::vector<SequenceLayout>> SequenceLayouts(
    const uint8_t* document, size_t size, uint64_t docOffset, const formats::ppt::PersistDirectory& persist) {
  std::unordered_map<uint32_t, std::vector<SequenceLayout>> out;
  size_t used = 0;
  if (docOffset >= size) return out;
  std::optional<Node> doc = Parse(document + docOffset, size - size_t(docOffset), used, 0);
  if (!doc || !doc->container) return out;
  for (Node& list : doc->kids) {
    // Other instances of this container are skipped; only instance 0 is taken as the list of
    // slides.
    if (list.type != kSlideListWithTextContainer || list.Instance() != 0 || !list.container) continue;
    for (const Node& atom : list.kids) {
      if (atom.type != kSlidePersistAtom || atom.body.size() < 16) continue;
      // The atom starts with the persist reference, which gives the slide's offset in the stream,
      // and has the slide id at byte 12.
      uint32_t offset = 0, slideId = Le32(atom.body.data() + 12);
      if (!persist.Find(Le32(atom.body.data()), offset) || offset >= size) continue;
      std::optional<Node> slide = Parse(document + offset, size - offset, used, 0);
      if (slide && slide->container && slide->type == kSlideContainer) out[slideId] = LayoutOf(*slide);
    }
  }
  return out;
}

// Fills both models: the build settings from the old animation atoms, and the timeline from the
// reader's effects or, when none can be used, from the build settings.
void LoadAnimations(Slide& slide, const ::Slide& from, const std::unordered_map<const ::Shape*, Shape*>& made,
                    const std::vector<SequenceLayout>* layout) {
  std::unordered_map<int32_t, Shape*> byFileId;
  for (const auto& [reader, shape] : made) {
    byFileId.emplace(shape->fileShapeId, shape);
    if (const ::Animation* a = reader->GetAnimation()) FromOld(shape->build, *a);
  }
  slide.timing = SlideTiming();
  // Where each effect the reader found goes, in the order of the records.
  std::vector<std::vector<std::shared_ptr<TimingEffect>>*> targets;
  std::vector<std::shared_ptr<const Node>> records;
  size_t total = 0;
  if (layout)
    for (const SequenceLayout& l : *layout) total += l.effects;
  // Effects and layout are matched by position alone, so they are joined only when the counts
  // agree. Otherwise all effects go to the main sequence and no file record is kept.
  if (layout && total == from.GetEffects().size()) {
    // All interactive sequences are made before any pointer to them is taken, since a later
    // push_back could move them.
    for (const SequenceLayout& l : *layout) {
      if (l.kind != 5) continue;
      InteractiveSequence seq;
      // A trigger shape that is not found leaves the sequence without one, and TimingRecords then
      // does not write it.
      if (auto t = byFileId.find(int32_t(l.trigger)); t != byFileId.end())
        seq.trigger = std::static_pointer_cast<Shape>(t->second->shared_from_this());
      slide.timing.interactive.push_back(std::move(seq));
    }
    size_t seq = 0;
    for (const SequenceLayout& l : *layout) {
      targets.insert(targets.end(), l.effects,
                     l.kind == 5 ? &slide.timing.interactive[seq++].effects : &slide.timing.main);
      records.insert(records.end(), l.effectRecords.begin(), l.effectRecords.end());
    }
  }
  size_t index = 0;
  for (const auto& x : from.GetEffects()) {
    std::vector<std::shared_ptr<TimingEffect>>* into =
        index < targets.size() ? targets[index] : &slide.timing.main;
    std::shared_ptr<const Node> record = index < records.size() ? records[index] : nullptr;
    // Counted before the skips below, so an effect that is dropped still uses up its place and the
    // later ones stay matched.
    ++index;
    if (!x) continue;
    auto it = byFileId.find(x->GetShapeId());
    if (it == byFileId.end()) continue;
    auto e = std::make_shared<TimingEffect>();
    e->shape = std::static_pointer_cast<Shape>(it->second->shared_from_this());
    e->presetClass = x->GetClass(), e->presetId = x->GetPresetId(), e->subType = x->GetSubType();
    int32_t start = x->GetStartType();
    // Start types other than 1, 2 and 3 are treated as on click.
    e->trigger = start >= 1 && start <= 3 ? start : 1;
    e->delay = x->GetDelay() / 1000.0, e->duration = std::max(0, x->GetDuration()) / 1000.0;
    if (record) {
      e->fileRecord = std::move(record);
      // What the file held is noted beside the live values; KeptEffectNode compares the two to
      // decide whether the record can still be used.
      e->fileClass = e->presetClass, e->filePreset = e->presetId, e->fileSubType = e->subType;
      e->fileTrigger = e->trigger, e->fileShape = x->GetShapeId();
      e->fileDelay = e->delay, e->fileDuration = e->duration;
    }
    into->push_back(std::move(e));
    slide.timing.fromFile = true;
  }
  // If no effect could be taken, fromFile is still false and the build settings supply the main
  // sequence.
  if (!slide.timing.fromFile) BuildFromOld(slide);
}

// ---- Writing

namespace {

Node AnimationInfo(const BuildSettings& b) {
  uint32_t flags = (b.advanceMode == 2 ? 0x4u : 0) | (b.playOnEntry ? 0x100u : 0) |
                   (b.pauseAnimation ? 0x400u : 0) | (b.hideWhileNotPlaying ? 0x1000u : 0);
  // Levels up to 0 give type 1, levels 1 to 4 give types 2 to 5, and 5 or more gives 6.
  uint8_t buildType = uint8_t(b.textLevel <= 0 ? 1 : b.textLevel >= 5 ? 6 : b.textLevel + 1);
  Bytes body = U32s({b.dimColor, flags, b.soundRef, Millis(b.advanceTime)});
  // Both counts have 16 bits, so they are clamped rather than wrapped: an order of 70000 is
  // written as 65535.
  Put16(body, uint16_t(std::clamp(b.order, 0, 0xFFFF)));
  Put16(body, uint16_t(std::clamp(b.stopAfterSlides, 0, 0xFFFF)));
  // The last four zeros fill the atom up to 28 bytes: 16 for the four words, 4 for the two counts
  // and 8 here.
  body.insert(body.end(), {buildType, b.effect, b.direction, uint8_t(b.afterEffect), 0, 0, 0, 0});
  return Box(kAnimationInfoContainer, {Atom(kAnimationInfoAtom, std::move(body), 0, 1)});
}

// The build settings into the shape's client data.
void PutBuildSettings(Node& sp, const BuildSettings& b) {
  Node* data = sp.Child(kOfficeArtClientData);
  if (data && !data->container) return;  // not a container: left alone
  if (!data) {
    // Without client data there is no old setting to remove, so a shape that is not animated needs
    // no change.
    if (!b.animate) return;
    auto at = sp.kids.begin();
    while (at != sp.kids.end() && at->type != kOfficeArtClientTextbox) ++at;
    data = &*sp.kids.insert(at, Box(kOfficeArtClientData, {}));
  }
  auto& kids = data->kids;
  // Removed whether or not the shape is still animated, so switching animation off deletes the
  // record and switching it on never leaves two.
  kids.erase(std::remove_if(kids.begin(), kids.end(),
                            [](const Node& k) { return k.type == kAnimationInfoContainer; }),
             kids.end());
  if (!b.animate) return;
  // The record goes before any interactive or tag records, or last when there are none.
  auto at = kids.begin();
  while (at != kids.end() && at->type != kInteractiveInfoContainer && at->type != kProgTagsContainer) ++at;
  kids.insert(at, AnimationInfo(b));
}

// The timing records into the slide's "___PPT10" binary tag, whose other
// records are kept.
void PutTiming(Node& slideRecord, const Bytes& timing) {
  Node* tags = slideRecord.Child(kProgTagsContainer);
  if (tags && !tags->container) return;
  if (!tags) {
    static const uint16_t kAfter[] = {0x040E, 0x040F, 0x041D, 0x041E, 0x041F, 0x0420,
                                      0x0423, 0x0424, 0x0427, 0x0428, 0x042B, 0x2B0B};
    auto at = slideRecord.kids.begin();
    // A new tag container goes before the first of these record types, or at the end when the
    // slide has none of them.
    while (at != slideRecord.kids.end() &&
           std::find(std::begin(kAfter), std::end(kAfter), at->type) == std::end(kAfter))
      ++at;
    tags = &*slideRecord.kids.insert(at, Box(kProgTagsContainer, {}));
  }
  Node* blob = nullptr;
  for (Node& tag : tags->kids) {
    if (tag.type != kProgBinaryTagContainer || !tag.container) continue;
    Node* name = tag.Child(kCString);
    if (!name || Utf16Le(name->body) != u"___PPT10") continue;
    // A tag with the right name but no data gets an empty blob, so a second tag of the same name
    // is not made.
    blob = tag.Child(kBinaryTagDataBlob);
    if (!blob) {
      tag.kids.push_back(Atom(kBinaryTagDataBlob, {}));
      blob = &tag.kids.back();
    }
    break;
  }
  if (!blob) {
    Bytes name;
    for (char16_t c : std::u16string(u"___PPT10")) Put16(name, c);
    tags->kids.push_back(Box(kProgBinaryTagContainer, {Atom(kCString, name), Atom(kBinaryTagDataBlob, {})}));
    blob = &tags->kids.back().kids.back();
  }
  if (blob->container) return;
  Bytes rest;
  std::vector<Node> records = ParseList(blob->body, rest);
  std::optional<Node> fresh;
  {
    size_t used = 0;
    // The timing bytes are read back into a node so that it can take its place among the tag's
    // records. They must hold one whole record, as the result of TimingRecords does.
    fresh = Parse(timing.data(), timing.size(), used, 1);
  }
  // The first time node is replaced where it stands, so the order of the tag's other records does
  // not change.
  auto old = std::find_if(records.begin(), records.end(),
                          [](const Node& n) { return n.type == kExtTimeNodeContainer; });
  if (old != records.end())
    *old = std::move(*fresh);
  else
    records.push_back(std::move(*fresh));
  blob->body.clear();
  for (const Node& n : records) Write(n, blob->body);
  // Bytes that did not parse go back at the end, where ParseList found them.
  blob->body.insert(blob->body.end(), rest.begin(), rest.end());
}

}  // namespace

// Rewrites one slide record from the changed settings. It returns false and leaves the bytes alone
// when nothing changed or the record does not parse. The changed flags stay set until
// MarkAnimationsSaved clears them.
bool WriteSlideAnimations(Bytes& slideRecord, Slide& slide) {
  bool builds = false;
  for (const auto& s : slide.Shapes()) builds = builds || (s->build.changed && s->fileShapeId > 0);
  // Changed build settings also call for new timing records, unless the timeline came from the
  // file; that one is kept until it is changed itself.
  bool timing = slide.timing.changed || (builds && !slide.timing.fromFile);
  if (!builds && !timing) return false;
  size_t used = 0;
  std::optional<Node> record = Parse(slideRecord.data(), slideRecord.size(), used, 0);
  if (!record || !record->container) return false;
  if (builds) {
    std::unordered_map<uint32_t, Node*> shapes;
    FindShapes(*record, shapes);
    for (const auto& s : slide.Shapes()) {
      // The map's pointers stay good through this loop, because PutBuildSettings changes only what
      // is inside a shape's container.
      auto it = shapes.find(uint32_t(s->fileShapeId));
      if (s->build.changed && s->fileShapeId > 0 && it != shapes.end())
        PutBuildSettings(*it->second, s->build);
    }
  }
  if (timing) {
    // A timeline that was changed itself is written as it stands. One that was not is first made
    // again from the build settings, so that the two models agree.
    if (!slide.timing.changed) BuildFromOld(slide);
    PutTiming(*record, TimingRecords(slide.timing));
  }
  slideRecord.clear();
  Write(*record, slideRecord);
  return true;
}

// To be called after the slides are written, since it clears the flags by which
// WriteSlideAnimations decides what to write.
void MarkAnimationsSaved(Presentation& presentation) {
  for (const auto& slide : presentation.Slides()) {
    bool builds = false;
    for (const auto& s : slide->Shapes()) {
      builds = builds || s->build.changed;
      s->build.changed = false;
    }
    // The saved slide now has timing records of its own, so they count as read from the file, and
    // later changes to build settings alone no longer rebuild the timeline.
    if (slide->timing.changed || builds) slide->timing.fromFile = true;
    slide->timing.changed = false;
  }
}

}  // namespace platform::powerpoint
