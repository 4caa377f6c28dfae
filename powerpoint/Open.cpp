// Opening a .ppt file: the converter's reader reads it and the model is
// filled from what it read.
#include <algorithm>
#include <unordered_map>

#include "converter/reader/GroupShape.h"
#include "converter/reader/Multimedia.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Shape.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/TextModel.h"
#include "platform/codepage/CodePage.h"
#include "converter/reader/ExOleControl.h"
#include "powerpoint/EditControls.h"
#include "powerpoint/EditMedia.h"
#include "powerpoint/LoadAnimations.h"
#include "powerpoint/PowerPoint.h"
#include "powerpoint/PropertySets.h"
#include "powerpoint/SaveFile.h"
#include "powerpoint/ShapeEdits.h"

namespace platform::powerpoint {

using com::ComError;

namespace {

// Master units (576 an inch) to points.
double Points(int64_t masterUnits) { return double(masterUnits) / 8.0; }

int32_t TypeOf(const ::Shape& s, const ::Presentation& doc) {
  if (s.IsGroup()) return kGroup;
  if (s.GetExternalObjectRef() != ::Shape::kNoExternalObject) {
    if (const Multimedia* m = doc.FindMultimedia(s.GetExternalObjectRef()))
      return m->GetKind() == Multimedia::kControl ? kOleControl : kMedia;
  }
  if (s.IsPlaceholder()) return kPlaceholder;
  // The WordArt presets (plain text to the cascades).
  if (s.GetShapeType() >= 136 && s.GetShapeType() <= 175) return kTextEffect;
  switch (s.GetShapeType()) {
    case 75:
      return kPicture;  // picture frame
    case 202:
      return kTextBox;  // text box
    case 20:
      return kLine;  // line
    default:
      return kAutoShape;
  }
}

std::u16string Digits(int64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A boolean of a property-table flag word: the flag where its "use" bit
// (sixteen bits above it) says the word sets it.
std::optional<bool> Flag(const ::Shape& s, uint16_t property, uint32_t bit) {
  uint32_t v = 0;
  if (!s.GetProperty(property, v) || !(v & (bit << 16))) return std::nullopt;
  return (v & bit) != 0;
}

void ReadFormat(Shape& shape, const ::Shape& s) {
  shape.fillVisible = Flag(s, 0x01BF, 0x10);
  shape.lineVisible = Flag(s, 0x01FF, 0x08);
  shape.shadowVisible = Flag(s, 0x023F, 0x02);
  shape.threeDVisible = Flag(s, 0x02BC, 0x08);
  uint32_t v = 0;
  if (s.GetProperty(0x0181, v)) shape.fillColor = v;
  if (s.GetProperty(0x0180, v)) shape.fillType = int32_t(v);
}

// The indent level (1..5) of each paragraph of a text, as its paragraph
// runs give it.
std::vector<int32_t> ParagraphLevels(const TextBox& box) {
  std::vector<int32_t> levels;
  const std::u16string& text = box.GetText();
  const SpecialTextStyle* style = box.GetStyle();
  for (size_t start = 0; start <= text.size();) {
    const ParaRun* run = style ? style->GetParaRun(int64_t(start)) : nullptr;
    levels.push_back(run ? int32_t(std::min<uint16_t>(run->aLevel, 4)) + 1 : 1);
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return levels;
}

// The items of a group, placed on the slide: their anchors are in the
// group's own coordinates, which its box on the slide scales.
void LoadGroupItems(Slide& slide, Shape& group, const GroupShape& from, const ::Presentation& doc,
                    std::unordered_map<const ::Shape*, Shape*>& made, int depth) {
  group.itemsFrame = {group.left, group.top, group.width, group.height};
  if (depth >= 64) return;
  const ShapeRect& gc = from.GetGroupCoordinates();
  double gw = double(int64_t(gc.right) - gc.left), gh = double(int64_t(gc.bottom) - gc.top);
  auto place = [](double v, double origin, double span, double start, double size) {
    return span != 0 ? start + (v - origin) * size / span : start + (v - origin) / 8.0;
  };
  for (const ::Shape* s : from.Children().Items<const ::Shape>()) {
    if (!s) continue;
    auto item = slide.MakeShape(TypeOf(*s, doc), u"Shape " + Digits(s->GetShapeId()));
    item->fileShapeId = int32_t(s->GetShapeId());
    item->group = std::static_pointer_cast<Shape>(group.shared_from_this());
    const auto* inner = dynamic_cast<const GroupShape*>(s);
    const ShapeRect& r = inner ? inner->GetAnchor() : s->GetBounds();
    double l = place(r.left, gc.left, gw, group.left, group.width);
    double t = place(r.top, gc.top, gh, group.top, group.height);
    item->left = l, item->top = t;
    item->width = place(r.right, gc.left, gw, group.left, group.width) - l;
    item->height = place(r.bottom, gc.top, gh, group.top, group.height) - t;
    item->boundsRead = std::array<double, 4>{item->left, item->top, item->width, item->height};
    if (const TextBox* box = s->GetTextBox()) {
      item->text = box->GetText();
      item->paragraphLevels = ParagraphLevels(*box);
    }
    ReadFormat(*item, *s);
    group.items.push_back(item);
    made[s] = item.get();
    if (inner) LoadGroupItems(slide, *item, *inner, doc, made, depth + 1);
  }
}

// The colour of the slide's own background shape when it is a solid fill
// (the fill type and colour left to their defaults: solid white).
std::optional<uint32_t> SolidBackground(::Slide& from) {
  for (::Shape* s : from.GetShapes().Items<::Shape>()) {
    if (!s || !(s->GetFlags() & ::Shape::kBackgroundFlag)) continue;
    uint32_t type = 0, color = 0xFFFFFF;
    s->GetProperty(0x0180, type);
    s->GetProperty(0x0181, color);
    if (type != 0) return std::nullopt;
    return color;
  }
  return std::nullopt;
}

void FillSlide(Slide& slide, ::Slide& from, const ::Presentation& doc, const HyperlinkIndex& links,
               const std::vector<SequenceLayout>* layout) {
  slide.layout = int32_t(from.GetLayout());
  slide.hidden = from.IsHidden();
  if (!slide.IsMaster()) {
    slide.displayMasterShapes = (from.GetSlideFlags() & ::Slide::kFollowMasterObjects) != 0;
    slide.followMasterBackground = (from.GetSlideFlags() & ::Slide::kFollowMasterBackground) != 0;
  } else {
    slide.followMasterBackground = false;  // a master's background is its own
  }
  if (!slide.followMasterBackground) slide.backgroundColor = SolidBackground(from);
  if (const SlideTransition* t = from.GetTransition()) {
    slide.advanceOnTime = (t->transitionType & SlideTransition::kAdvanceAfterTime) != 0;
    slide.advanceTime = t->time / 1000.0;
    slide.entryEffect = t->GetEffectType();
  }
  // The title placeholder: a shape whose text is the title or the centre
  // title. A title the slide list holds for a shape that carries no text
  // record of its own goes to the slide's first placeholder.
  std::u16string titleText = from.GetTitle();
  ::Shape* title = from.FindShapeByTextType(0);
  if (!title) title = from.FindShapeByTextType(6);
  if (!title && !titleText.empty())
    for (::Shape* s : from.GetShapes().Items<::Shape>())
      if (s && s->IsPlaceholder() && !s->GetTextBox()) {
        title = s;
        break;
      }
  std::unordered_map<const ::Shape*, Shape*> made;
  for (::Shape* s : from.GetShapes().Items<::Shape>()) {
    // The drawing's outermost group and the background are no shapes of the
    // slide's Shapes collection.
    if (!s || (s->GetFlags() & (::Shape::kPatriarchFlag | ::Shape::kBackgroundFlag))) continue;
    int32_t type = TypeOf(*s, doc);
    auto shape = slide.AddShape(type, u"Shape " + Digits(s->GetShapeId()));
    shape->fileShapeId = int32_t(s->GetShapeId());
    const auto* group = dynamic_cast<const GroupShape*>(s);
    const ShapeRect& r = group ? group->GetAnchor() : s->GetBounds();
    shape->left = Points(r.left), shape->top = Points(r.top);
    shape->width = Points(int64_t(r.right) - r.left), shape->height = Points(int64_t(r.bottom) - r.top);
    shape->boundsRead = std::array<double, 4>{shape->left, shape->top, shape->width, shape->height};
    if (group) LoadGroupItems(slide, *shape, *group, doc, made, 0);
    if (s == title) {
      shape->isTitle = true;
      shape->text = titleText;
    } else if (const TextBox* box = s->GetTextBox()) {
      shape->text = box->GetText();
      shape->paragraphLevels = ParagraphLevels(*box);
    }
    ReadFormat(*shape, *s);
    if (type == kOleControl) shape->exObjId = int32_t(s->GetExternalObjectRef());
    LoadShapeLinks(*shape, *s, links);
    if (type == kMedia) {
      shape->exObjId = int32_t(s->GetExternalObjectRef());
      if (const Multimedia* m = doc.FindMultimedia(s->GetExternalObjectRef())) {
        shape->mediaType = m->GetKind() == Multimedia::kVideo ? 3 : 2;
      }
    }
    made[s] = shape.get();
  }
  if (!title && !titleText.empty()) {
    // The title is known only from the slide list: the placeholder that
    // shows it is made for it.
    auto shape = slide.AddShape(kPlaceholder, u"Title");
    shape->isTitle = true;
    shape->text = titleText;
  }
  for (const auto& tag : from.GetTags()) {
    std::u16string name = codepage::ToUtf16(tag->GetName()), value = codepage::ToUtf16(tag->GetValue());
    if (!tag->GetShape()) {
      slide.GetTags().Set(name, value);
    } else if (auto it = made.find(tag->GetShape()); it != made.end()) {
      it->second->GetTags().Set(name, value);
    }
  }
  LoadAnimations(slide, from, made, layout);
}

// The click and mouse-over hyperlinks of the slide's shapes and of their
// text as the file's records hold them: the reader keeps one action a
// shape and does not tell a click from a mouse-over.
void PlaceActionLinks(Slide& slide,
                      const std::unordered_map<uint32_t, std::unordered_map<uint32_t, ShapeActionLinks>>& all,
                      const HyperlinkIndex& links) {
  auto actions = all.find(uint32_t(slide.SlideId()));
  if (actions == all.end()) return;
  auto find = [&links](uint32_t id) -> std::shared_ptr<HyperlinkEntry> {
    auto link = id ? links.find(id) : links.end();
    return link == links.end() ? nullptr : link->second;
  };
  ForEachShape(slide, [&](const std::shared_ptr<Shape>& shape) {
    auto it =
        shape->fileShapeId > 0 ? actions->second.find(uint32_t(shape->fileShapeId)) : actions->second.end();
    if (it == actions->second.end()) return;
    shape->clickLink = find(it->second.click);
    shape->overLink = find(it->second.over);
    shape->textLinks.clear();
    for (const RecordTextLink& t : it->second.text)
      if (auto link = find(t.id)) shape->textLinks.push_back(TextLink{t.first, t.last, link, t.over});
    std::stable_sort(shape->textLinks.begin(), shape->textLinks.end(),
                     [](const TextLink& a, const TextLink& b) { return a.first < b.first; });
  });
}

// The document properties of the file's property-set streams. A damaged
// stream leaves its properties out; the presentation still opens.
void ReadProperties(const Storage& storage, Presentation& p) {
  const storage::CompoundFile* root = storage.GetRoot();
  if (!root) return;
  std::vector<DocumentProperty> builtIn;
  std::vector<uint8_t> bytes;
  try {
    if (root->ReadRootStream(u"\005SummaryInformation", bytes)) builtIn = ReadSummaryInformation(bytes);
  } catch (const std::exception&) {}
  try {
    bytes.clear();
    if (root->ReadRootStream(u"\005DocumentSummaryInformation", bytes))
      ReadDocumentSummaryInformation(bytes, builtIn, p.CustomProperties());
  } catch (const std::exception&) {}
  for (DocumentProperty& d : builtIn) {
    auto same = std::find_if(p.BuiltInProperties().begin(), p.BuiltInProperties().end(),
                             [&](const DocumentProperty& e) { return e.name == d.name; });
    if (same != p.BuiltInProperties().end())
      *same = d;
    else
      p.BuiltInProperties().push_back(d);
  }
}

// The controls of the slides: each is made by the ProgID its storage
// names and loads the stream kept there.
void LoadControls(Presentation& p, ::Presentation& doc) {
  Storage* storage = doc.GetStorage();
  if (!storage) return;
  for (const auto& slide : p.Slides())
    for (const auto& shape : slide->Shapes()) {
      if (shape->Type() != kOleControl || shape->exObjId <= 0) continue;
      const Multimedia* m = doc.FindMultimedia(uint32_t(shape->exObjId));
      const ExOleControl* control = m ? m->GetControl() : nullptr;
      if (!control) continue;
      std::unique_ptr<DocStream> stream = storage->GetDocumentOffset(control->GetPersistIdRef());
      if (!stream) continue;
      LoadControl(*shape, {stream->Data(), size_t(stream->Size())}, stream->Tell(),
                  control->GetPersistIdRef());
    }
}

}  // namespace

std::shared_ptr<Presentation> Application::Open(const std::u16string& path, bool readOnly, bool withWindow) {
  auto storage = std::make_unique<Storage>(path);
  if (!storage->IsOpened() || !storage->IsPowerPoint()) {
    std::string why = storage->GetFailureText();
    throw ComError(com::E_FAIL, u"PowerPoint could not open " + path + u": " + codepage::Utf8ToUtf16(why));
  }
  auto p = std::make_shared<Presentation>(std::static_pointer_cast<Application>(shared_from_this()), path);
  ReadProperties(*storage, *p);
  std::unordered_map<uint32_t, std::vector<SequenceLayout>> sequences;
  std::unordered_map<uint32_t, std::u16string> mediaLinks;
  std::unordered_map<uint32_t, std::unordered_map<uint32_t, ShapeActionLinks>> actionLinks;
  if (std::unique_ptr<DocStream> stream = storage->ResetDocStr()) {
    for (const auto& [name, value] :
         ReadPresentationTags(stream->Data(), stream->Size(), storage->GetDocumentStreamOffset()))
      p->GetTags().Set(name, value);
    ReadHyperlinks(stream->Data(), stream->Size(), storage->GetDocumentStreamOffset(), *p);
    mediaLinks = ReadMediaLinks(stream->Data(), stream->Size(), storage->GetDocumentStreamOffset());
    actionLinks = ReadShapeActionLinks(stream->Data(), stream->Size(), storage->GetDocumentStreamOffset(),
                                       storage->GetPersistDirectory().Entries());
    sequences = SequenceLayouts(stream->Data(), stream->Size(), storage->GetDocumentStreamOffset(),
                                storage->GetPersistDirectory().Entries());
  }
  ::Presentation doc;
  try {
    // The export folder is the file's own: the reader makes it when it is
    // missing, and it is there already.
    doc.Import(std::move(storage), p->Path().empty() ? u"." : p->Path());
  } catch (const std::exception& e) {
    throw ComError(com::E_FAIL,
                   u"PowerPoint could not read " + path + u": " + codepage::Utf8ToUtf16(e.what()));
  }
  if (doc.slideWidth > 0 && doc.slideHeight > 0)
    p->slideWidth = Points(doc.slideWidth), p->slideHeight = Points(doc.slideHeight);
  std::unordered_map<uint32_t, std::u16string> notes;
  for (Notes* n : doc.notes.Items<Notes>())
    if (n) notes.emplace(n->GetSlideRef(), n->GetXMLText());
  const HyperlinkIndex links = IndexHyperlinks(*p);
  for (::Slide* s : doc.slides.Items<::Slide>()) {
    if (!s) continue;
    auto slide = p->AddSlideWithId(s->GetId());
    if (!slide) continue;  // a second slide with the same id
    auto layout = sequences.find(uint32_t(s->GetId()));
    FillSlide(*slide, *s, doc, links, layout == sequences.end() ? nullptr : &layout->second);
    PlaceActionLinks(*slide, actionLinks, links);
    if (auto it = notes.find(uint32_t(s->GetId())); it != notes.end()) slide->notes = it->second;
  }
  // The masters: the slide master of the first slide (the first master
  // otherwise) and its title master.
  uint32_t masterId = 0;
  for (::Slide* s : doc.slides.Items<::Slide>())
    if (s && !masterId) masterId = s->GetMasterId();
  ::Slide* mainMaster = doc.FindMasterSlide(int32_t(masterId));
  if (!mainMaster)
    for (::Slide* m : doc.mainMasters.Items<::Slide>())
      if (m && !mainMaster) mainMaster = m;
  ::Slide* titleMaster = nullptr;
  for (::Slide* m : doc.titleMasters.Items<::Slide>())
    if (m && (!titleMaster || (mainMaster && m->GetMasterId() == uint32_t(mainMaster->GetId()) &&
                               titleMaster->GetMasterId() != uint32_t(mainMaster->GetId()))))
      titleMaster = m;
  for (auto [from, to] : {std::pair{mainMaster, &p->slideMaster}, std::pair{titleMaster, &p->titleMaster}}) {
    if (!from) continue;
    *to = std::make_shared<Slide>(p, from->GetId(), true);
    FillSlide(**to, *from, doc, links, nullptr);
    PlaceActionLinks(**to, actionLinks, links);
  }
  // The files of linked clips, as the list of external objects names them.
  for (const auto& slide : p->SlidesAndMasters())
    for (const auto& shape : slide->Shapes())
      if (shape->Type() == kMedia && shape->exObjId > 0)
        if (auto it = mediaLinks.find(uint32_t(shape->exObjId)); it != mediaLinks.end())
          shape->mediaFile = it->second;
  LoadControls(*p, doc);
  p->readOnly = readOnly;
  p->withWindow = withWindow;
  p->saved = true;
  presentations_.push_back(p);
  if (withWindow) Activate(p.get());
  return p;
}

}  // namespace platform::powerpoint
