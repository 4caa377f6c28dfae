// The walk over one slide's container: the records of its drawing, shapes
// and groups, texts, tags, header/footer settings, transition, colour
// schemes, builds, actions and PowerPoint 2002 effects, each traced to the
// log as it is read. The container is read whole and walked as a record
// tree, so a damaged length never leaves it.
#include <array>
#include <cstdio>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/GroupShape.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Records.h"
#include "converter/reader/Slide.h"
#include "converter/reader/Storage.h"
#include "converter/reader/ParseTrace.h"
#include "converter/reader/TextRecords.h"
#include "converter/reader/UnknownRecord.h"
#include "formats/ppt/RecordTree.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"

using formats::ppt::Node;
using platform::base::LeAt;
using platform::base::Utf16Le;

namespace {

// A slide's container is read whole; one larger than this is refused as
// damaged (the whole document stream of a large deck is a few megabytes).
constexpr uint32_t kMaxSlideContainer = 256u << 20;
// The atom that ends a slide's import where it stands.
constexpr uint16_t kEndOfSlideImport = 0x1011;

// The exception object is only built to carry the text and place into the log and is not thrown,
// so the import goes on after a call. With a null log the damage passes silently.
void LogDamage(ConversionLog* log, const std::string& what) {
  if (log) log->LogException(WException(what, "", "Slide::Import", ConversionLog::kSeverityMinor));
}

// Container types whose whole subtree is left unread. The two ranges leave a gap on purpose of the
// walk: 0x0421 is not matched and is opened like any other container.
bool IsSkippedContainer(uint16_t type) {
  return (type >= 0x041E && type <= 0x0420) || (type >= 0x0422 && type <= 0x0428) || type == 0x0BDD ||
         type == 0x2B0B || type == 0x2B0D || type == 0x3714 || type == 0x3715;
}

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

// The state of one slide's import.
class SlideImport {
public:
  // The cast is unchecked: it holds only while IsMaster() is true for MasterSlide objects alone.
  // For other slides master_ is null, and that null is what turns off the master-only steps below.
  SlideImport(Slide& slide, List* unknown, ConversionLog* log)
      : slide_(slide),
        master_(slide.IsMaster() ? static_cast<MasterSlide*>(&slide) : nullptr),
        unknown_(unknown),
        log_(log) {}

  // Walks the slide's container; false when an end-of-import atom stopped
  // it.
  // length: the length the root's header declares.
  bool Run(const Node& root, uint32_t length) {
    Trace("IMPORTING the NormalSlide with ID: " + Num(slide_.slideId_));
    // The slide's own list must be in place before the walk, since CurrentList() takes back()
    // without a test. A stack of exactly one list is also how ShapeAtom recognises a top-level
    // shape.
    lists_ = {&slide_.shapes_};
    return Container(root, length);
  }

private:
  void Trace(const std::string& text) {
    if (log_ && log_->IsParsingInfoOn()) log_->ParsingInfoRecord(text);
  }
  // A trace line behind two minus signs per open container.
  void TraceAt(const std::string& text) {
    // depth_ is 0 inside the root, so the root and its atoms ask for 2 signs, and a container one
    // level down and its atoms for 4.
    if (log_ && log_->IsParsingInfoOn()) log_->ParsingInfoRecord(printMinuses(2 * depth_ + 2) + text);
  }
  bool Container(const Node& c, uint64_t length);
  void Closed(uint16_t type);
  bool Atom(const Node& a);
  void ShapeAtom(const Node& a);
  void PropertyTable(const Node& a);
  void Anchor(const Node& a);
  void CString(const Node& a);
  void BinaryTagData(const Node& a);
  void MasterBullets(const std::vector<uint8_t>& b);
  void ShapeBullets(const std::vector<uint8_t>& b);
  bool TextAtom(const Node& a);
  void Field(const Node& a);
  TextBox* ReplaceTextBox(std::unique_ptr<TextBox> box);
  List& CurrentList() { return *lists_.back(); }

  Slide& slide_;
  MasterSlide* master_;
  List* unknown_;
  ConversionLog* log_;
  // Starts at -1 because Container raises it before tracing, which puts the root at 0.
  int depth_ = -1;
  // Borrowed from the list that owns the shape. Atoms read after the shape's own atom (properties,
  // anchor, texts, actions, tags) attach to whatever this points at, so their order in the file
  // decides where they land.
  Shape* shape_ = nullptr;
  // The box made from the last character atom; style, special info and field atoms that follow
  // apply to it. It is null from a text header until its characters arrive.
  TextBox* textBox_ = nullptr;
  uint32_t textType_ = 0;
  // Length reported by the last character atom. The style and special info atoms are parsed
  // against it, so the characters have to come first.
  uint32_t textLength_ = 0;
  std::vector<List*> lists_;  // where new shapes go: the slide's list, then open groups' child lists
  struct OpenGroup {
    ShapeAnchor anchor;
    GroupShape* group;
  };
  // Innermost group last. lastGroupAnchor_ points into this vector, and a push can move its
  // elements, so the pointer is taken again after each push and pop.
  std::vector<OpenGroup> groups_;
  // A group's coordinate rectangle arrives in an atom of its own ahead of the shape atom, so it is
  // parked here until ShapeAtom builds the group.
  int32_t groupRect_[4] = {};
  int32_t childAnchor_[4] = {};
  ShapeAnchor* lastGroupAnchor_ = nullptr;
  GroupShape* lastGroup_ = nullptr;
  // Owned here while its container is open and handed to the slide when that closes. While it is
  // set, each string atom is taken as its name or value.
  std::unique_ptr<Tag> tag_;
  bool nameGiven_ = false;
  // How many header/footer texts are still awaited. The atom sets it, CString counts it down, and
  // the end of the container clears it.
  int hfTexts_ = 0;
  // Borrowed from the text box or shape that took the action. It stays set so that a following
  // text range atom can fill in firstChar and lastChar.
  InteractiveInfo* action_ = nullptr;
  TextBox* actionBox_ = nullptr;  // the text box that holds the current action, if any
  // The instance of the interactive-info container being read (0 mouse
  // click, 1 mouse over) and the shape whose click action was read last.
  uint16_t interactiveInstance_ = 0;
  const Shape* clickShape_ = nullptr;
};

// Traces the container, sets up the state its type needs, walks the children in file order and
// lets Closed undo that state. The length is passed separately because the root's declared length
// can exceed the bytes read; it serves only the trace and the unknown-record note, never the
// bounds of the walk.
bool SlideImport::Container(const Node& c, uint64_t length) {
  const uint16_t type = c.type;
  const std::string len = Num(int64_t(length));
  if (IsSkippedContainer(type)) {
    if (log_ && log_->IsParsingInfoOn())
      TraceAt(">S_Skipping PPT2007 Zipped XML container type : " + Num(type) + ", size: " + len +
              ", ver : " + Num(c.Version()) + ", ins : " + Num(c.Instance()));
    // Returns before depth_ is raised and without Closed, so both stay paired. True lets the
    // parent go on with the next sibling.
    return true;
  }
  ++depth_;
  switch (type) {
    case rt::kSlideContainer:
      TraceAt(">S_SLIDE : " + len);
      break;
    case rt::kNotesContainer:
      TraceAt(">S_NOTES_CONTAINER : " + len);
      break;
    case rt::kMainMasterContainer:
      TraceAt(">S_MAIN_MASTER : " + len);
      break;
    case rt::kPPDrawingContainer:
      TraceAt(">S_PPDRAWING : " + len);
      break;
    case rt::kHeadersFootersContainer:
      TraceAt(">S_HEADERS_FOOTERS_CONTAINER : " + len);
      break;
    case rt::kInteractiveInfoContainer:
      TraceAt(">S_INTERACTIVE_INFO_CONTAINER : " + len);
      // The action atom inside looks at its container's instance to tell a click from a
      // mouse-over, so it is kept for it.
      interactiveInstance_ = c.Instance();
      break;
    case rt::kAnimationInfoContainer:
      TraceAt(">S_ANIMATION_INFO_CONTAINER : " + len);
      break;
    case rt::kProgTagsContainer:
      TraceAt(">S_PROG_TAGS_CONTAINER : " + len);
      break;
    case rt::kProgStringTagContainer:
      TraceAt(">S_PROG_TAG_STRING_CONTAINER : " + len +
              (shape_ ? " shape_" + Num(shape_->GetShapeId()) : " slide_" + Num(slide_.slideId_)));
      // The tag takes the shape that is current when its container opens; with none it belongs to
      // the slide itself. nameGiven_ is reset so that the first string is read as a name even if
      // the tag before ended halfway.
      tag_ = std::make_unique<Tag>();
      tag_->SetShape(shape_);
      nameGiven_ = false;
      break;
    case rt::kProgBinaryTagContainer:
      TraceAt(">S_PROG_BINARY_TAG_CONTAINER : " + len);
      break;
    case rt::kOfficeArtDgContainer:
      TraceAt(">S_DG_CONTAINER : " + len + ",8");
      break;
    case rt::kOfficeArtSpgrContainer:
      TraceAt(">S_SPGR_CONTAINER : " + len + ", inst: " + Num(c.Instance()) +
              ", ver: " + Num(c.Version()));
      break;
    case rt::kOfficeArtSpContainer:
      TraceAt(">S_SP_CONTAINER : " + len);
      break;
    case rt::kOfficeArtSolverContainer:
      TraceAt(">S_SOLVER_CONTAINER : " + len);
      break;
    case rt::kOfficeArtClientTextbox:
      TraceAt(">S_CLIENT_TEXTBOX_CONTAINER : " + len);
      break;
    case rt::kOfficeArtClientData:
      TraceAt(">S_CLIENT_DATA_CONTAINER : " + len);
      break;
    default:
      // An unknown container is noted but still walked, so records of known types inside it take
      // effect as usual.
      Trace("S_UNKNOWN container type : " + Num(type));
      NoteUnknownRecord(unknown_, type, uint32_t(length));
  }
  for (const Node& n : c.kids) {
    if (n.Unopened()) break;  // nested too deep: the rest is not read
    const bool go = n.container ? Container(n, n.Length()) : Atom(n);
    // An end-of-import atom leaves the open containers as they are: a tag
    // whose container is still open is not the slide's.
    if (!go) return false;
  }
  Closed(type);
  --depth_;
  return true;
}

// Undoes what a container set up, once all its children are read. It is not reached for containers
// left open by an end-of-import atom.
void SlideImport::Closed(uint16_t type) {
  switch (type) {
    case rt::kOfficeArtSpContainer:
      // With no group open the shape is finished, and later tags or actions must not attach to it.
      // Inside a group shape_ stays as it is until the next shape atom replaces it.
      if (shape_ && groups_.empty()) {
        Trace("Closing the Shape Container for " + Num(shape_->GetShapeId()));
        shape_ = nullptr;
      }
      break;
    case rt::kOfficeArtSpgrContainer:
      // The outermost group container holds the patriarch, which opens no group, so at its end
      // groups_ is empty and lists_ has one entry, and both tests leave the stacks alone. A nested
      // group pushed one entry on each and gives both back here.
      if (!groups_.empty()) {
        groups_.pop_back();
        lastGroupAnchor_ = groups_.empty() ? nullptr : &groups_.back().anchor;
      }
      if (lists_.size() > 1) lists_.pop_back();
      break;
    case rt::kProgStringTagContainer:
      // The move leaves tag_ null, so strings after the container are no longer taken as tag names
      // or values.
      if (tag_) slide_.tags_.push_back(std::move(tag_));
      break;
    case rt::kHeadersFootersContainer:
      // If fewer texts came than the flags promised, the rest of the count is dropped; otherwise
      // later strings, such as tag names, would be stored as header or footer text.
      hfTexts_ = 0;
      break;
    default:
      break;
  }
}

// Dispatches one leaf record into the slide or the current shape. It returns false only for the
// end-of-import atom; unknown atoms are traced and passed over.
bool SlideImport::Atom(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  const std::string len = Num(a.Length());
  switch (a.type) {
    case rt::kSlideAtom: {
      // Fields by byte offset: layout at 0, eight placeholder types at 4 to 11, master id at 12,
      // notes id at 16 and flags at 20.
      slide_.layout_ = LeAt(b, 0, 4);
      for (int i = 0; i < 8; ++i) slide_.placeholderTypes_[i] = uint8_t(LeAt(b, 4 + size_t(i), 1));
      slide_.masterId_ = LeAt(b, 12, 4);
      slide_.notesId_ = LeAt(b, 16, 4);
      slide_.slideFlags_ = LeAt(b, 20, 4);
      const uint32_t f = slide_.slideFlags_;
      TraceAt(">S_SlideAtom : " + Num(slide_.slideId_) + ((f & 4) ? " BCG " : "") + ((f & 1) ? " OBJ " : "") +
              ((f & 2) ? " SCH " : "") + ", Layout: " + Num(slide_.layout_));
      break;
    }
    case rt::kNotesAtom:
      Trace("S_NotesAtom SlideID:" + Num(LeAt(b, 0, 4)));
      slide_.SetSlideRef(LeAt(b, 0, 4));
      break;
    case rt::kSlideShowSlideInfoAtom:
      slide_.transition_ = std::make_unique<SlideTransition>(b);
      Trace("S_Transition Speed:" + Num(LeAt(b, 12, 4)) + "; Transition SoundRef:" + Num(LeAt(b, 4, 4)) +
            "; Transition Type:" + Num(LeAt(b, 8, 4)) + "; Transition Time:" + Num(LeAt(b, 0, 4)));
      break;
    case rt::kColorSchemeAtom: {
      TraceAt(">S_ColorSchemeAtom : " + len + " ," + Num(a.Instance()));
      std::array<uint32_t, 8> colours{};
      for (size_t i = 0; i < 8; ++i) colours[i] = LeAt(b, 4 * i, 4);
      slide_.colorSchemes_.AddFirst(std::make_unique<ColorScheme>(colours));
      break;
    }
    case rt::kExObjRefAtom:
      TraceAt(">S_ExObjRefAtom : " + len);
      if (shape_) shape_->SetExternalObjectRef(LeAt(b, 0, 4));
      break;
    case rt::kOEPlaceholderAtom: {
      const uint8_t kind = uint8_t(LeAt(b, 4, 1));
      TraceAt(">S_OEPlaceholderAtom : " + len + ", PlaceHolderID: " + Num(kind));
      // An atom that is not exactly 8 bytes marks nothing. On a master, kinds 7, 8 and 9 also
      // record the shape as the date, slide number or footer placeholder, a later one replacing an
      // earlier. Field compares against these pointers, so the mark has to be read before the
      // shape's field atoms.
      if (b.size() != 8 || !shape_) break;
      if (master_ && kind == 7) master_->datePlaceholder_ = shape_;
      if (master_ && kind == 8) master_->slideNumberPlaceholder_ = shape_;
      if (master_ && kind == 9) master_->footerPlaceholder_ = shape_;
      shape_->SetPlaceholder();
      break;
    }
    case rt::kOEShapeAtom:
      TraceAt(">S_OEShapeAtom : " + len + ", cont. :" + Num(LeAt(b, 0, 1)));
      if (shape_ && LeAt(b, 0, 1) == 1) shape_->SetOEShape();
      break;
    case rt::kOutlineTextRefAtom: {
      const int32_t index = int32_t(LeAt(b, 0, 4));
      TraceAt(">S_OutlineTextRefAtom : " + len + " % " + Num(index));
      if (!shape_) break;
      // The shape gets a copy, so the outline text stays in the slide's list with its own owner.
      // An index that finds no text box passes null, which takes away a box the shape already had.
      // The copy does not become textBox_, so style atoms that follow are not applied to it.
      auto* outline = dynamic_cast<TextBox*>(slide_.objects_.FindObject(index));
      ReplaceTextBox(outline ? std::make_unique<TextBox>(*outline) : nullptr);
      break;
    }
    case rt::kHeadersFootersAtom: {
      // Bits 1 to 5 are today's date, user date, number, header and footer. For example 0x002A has
      // bits 1, 3 and 5 set: today's date, slide number and footer.
      const uint16_t flags = uint16_t(LeAt(b, 2, 2));
      TraceAt(">S_HeadersFootersAtom : " + len + "User Date: " + Num((flags >> 2) & 1) +
              ", TodaysDate: " + Num((flags >> 1) & 1) + ", Footer: " + Num((flags >> 5) & 1) +
              ", Header: " + Num((flags >> 4) & 1) + ", Number: " + Num((flags >> 3) & 1));
      slide_.headerFooter_.SetAtom(uint16_t(LeAt(b, 0, 2)), flags);
      // Tells CString how many of the following strings belong to these settings. The atom goes
      // into both records, and CString later writes each text to both, so they stay in step; the
      // own record is made afresh each time.
      hfTexts_ = slide_.headerFooter_.GetShownFields();
      slide_.ownHeaderFooter_ = std::make_unique<HeaderFooter>();
      slide_.ownHeaderFooter_->SetAtom(uint16_t(LeAt(b, 0, 2)), flags);
      break;
    }
    case rt::kCString:
      CString(a);
      break;
    case rt::kAnimationInfoAtom: {
      GStream s(b.data(), b.size());
      auto anim = std::make_unique<Animation>(s);
      char flags[16];
      std::snprintf(flags, sizeof flags, "0x%08x", anim->flags);
      TraceAt(">S_AnimationInfoAtom : " + len + " AnimBuildFlags : " + flags + " Time : " + Num(anim->delay) +
              " Order : " + Num(anim->order) + " ParaLevel : " + Num(anim->buildType) +
              " AfterEffect : " + Num(anim->afterEffect));
      // An animation of build type 0 that has a sound is traced but not kept. Build type 0 with
      // sound 0 is set on the shape, and so is build type 1 with sound 3.
      if (shape_ && !(anim->buildType == 0 && anim->soundRef != 0)) shape_->SetAnimation(std::move(anim));
      break;
    }
    case rt::kInteractiveInfoAtom: {
      TraceAt(">S_InteractiveInfoAtom : " + len + ", inst: " + Num(a.Instance()));
      // A zero action byte means there is nothing to do. action_ is cleared so that a text range
      // after this atom does not overwrite the range of the action before it.
      if (LeAt(b, 8, 1) == 0) {
        action_ = nullptr;
        break;
      }
      // A mouse-over action never takes the place of the shape's click
      // action; a shape with only a mouse-over action keeps it as its action.
      if (interactiveInstance_ == 1 && shape_ && clickShape_ == shape_) {
        // Cleared for the same reason: the range that follows belongs to the mouse-over action
        // being dropped, not to the click action.
        action_ = nullptr;
        break;
      }
      // Marks the shape so that a later mouse-over action on it is turned away. When the
      // mouse-over comes first the mark is not yet set, and both are taken.
      if (interactiveInstance_ == 0) clickShape_ = shape_;
      auto info = InteractiveInfo::FromAtom(b.data(), b.size());
      // The plain pointer is taken before ownership moves to the text box or the shape, and stays
      // usable as long as that owner keeps the action.
      action_ = info.get();
      // A text box, if the shape already has one, takes the action in preference to the shape.
      // Remembering the box lets ReplaceTextBox drop action_ when the box goes.
      actionBox_ = shape_ ? shape_->GetTextBox() : nullptr;
      if (actionBox_)
        actionBox_->AddInteractiveInfo(std::move(info));
      else if (shape_)
        shape_->SetAction(std::move(info));
      else
        action_ = nullptr;  // nothing to attach it to
      break;
    }
    case rt::kTextInteractiveInfoAtom:
      TraceAt(">S_HyperLinkAnchorAtom : " + len + ", inst: " + Num(a.Instance()));
      if (action_) {
        action_->firstChar = int32_t(LeAt(b, 0, 4));
        action_->lastChar = int32_t(LeAt(b, 4, 4));
      }
      break;
    case kEndOfSlideImport:
      // The false travels up through each open Container call and ends the whole walk, not just
      // the current container.
      return false;
    case rt::kBinaryTagDataBlob:
      TraceAt(">S_PST_BinaryTagData : " + len);
      BinaryTagData(a);
      break;
    case rt::kOfficeArtFDG:
      TraceAt(">S_msofbtDg : " + len);
      break;
    case rt::kOfficeArtFSPGR:
      TraceAt(">S_msofbtSpgr : " + len);
      for (size_t i = 0; i < 4; ++i) groupRect_[i] = int32_t(LeAt(b, 4 * i, 4));
      break;
    case rt::kOfficeArtFSP:
      TraceAt(">S_msofbtSp: " + len + ", shapeType:" + Num(a.Instance()));
      ShapeAtom(a);
      break;
    case rt::kOfficeArtFOPT:
      PropertyTable(a);
      break;
    case rt::kOfficeArtChildAnchor:
    case rt::kOfficeArtClientAnchor:
      Anchor(a);
      break;
    case rt::kOfficeArtFConnectorRule:
      TraceAt(">S_msofbtConnectorRule : " + len);
      break;
    case rt::kOfficeArtTertiaryFOPT:
      TraceAt(">S_msofbtUDefProp : " + len);
      break;
    default:
      if (!TextAtom(a)) Trace("S_UNKNOWN atom type : " + Num(a.type) + ", :" + len);
  }
  return true;
}

// Makes the shape or group that the following records describe and puts it into the innermost open
// list. For a group it also opens the anchor and child list that its SpgrContainer closes again.
void SlideImport::ShapeAtom(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  const uint32_t id = LeAt(b, 0, 4), flags = LeAt(b, 4, 4), type = a.Instance();
  // Made for groups as well, so the log prints them the same way; in that case it is never added
  // to a list and is freed on return.
  auto shape = std::make_unique<Shape>(id, flags, type);
  if (log_ && log_->IsParsingInfoOn() && log_->IsLevelOn(3)) shape->Print(log_);
  // The background gets top 0, left 0, right 5760 and bottom 4320. A client anchor read later for
  // it outside a group replaces these bounds.
  if (flags & Shape::kBackgroundFlag) shape->SetBoundsFromClientAnchor(0, 0, 5760, 4320);
  // The patriarch carries the group flag but is only the root of the drawing. Treating it as a
  // group would move all the slide's shapes out of the top-level list. A group without an anchor
  // is also added as a plain shape.
  const bool group =
      (flags & Shape::kGroupFlag) && (flags & Shape::kHasAnchorFlag) && !(flags & Shape::kPatriarchFlag);
  const bool topLevel = lists_.size() == 1;  // a group opens its own list below
  Shape* added;
  if (group) {
    groups_.push_back({ShapeAnchor(id), nullptr});
    lastGroupAnchor_ = &groups_.back().anchor;
    lastGroupAnchor_->SetChildAnchor(groupRect_[0], groupRect_[1], groupRect_[2], groupRect_[3]);
    auto g = std::make_unique<GroupShape>(id, flags, type);
    g->SetGroupCoordinates(groupRect_[0], groupRect_[1], groupRect_[2], groupRect_[3]);
    // The group goes into its parent's list before its own child list is pushed; in the other
    // order it would be added to itself.
    lastGroup_ = CurrentList().Add(std::move(g));
    groups_.back().group = lastGroup_;
    lists_.push_back(lastGroup_->GetChildren());
    added = lastGroup_;
  } else {
    added = CurrentList().Add(std::move(shape));
  }
  // emplace leaves an existing entry alone, so of two top-level shapes with the same id the first
  // stays findable. Groups are entered, but their children are not.
  if (topLevel) slide_.shapeById_.emplace(id, added);
  shape_ = added;
  clickShape_ = nullptr;
}

// Hands the parsed properties to the current shape; without a shape the table is only traced and
// then freed.
void SlideImport::PropertyTable(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  auto table = std::make_unique<HashTable>();
  table->Read(b.data(), b.size(), a.Instance());
  if (log_ && log_->IsParsingInfoOn()) {
    std::string line = printMinuses(2 * depth_ + 2) + ">S_msofbtOPT : " + Num(a.Length()) +
                       ", inst: " + Num(a.Instance());
    const HashTableEntry* rotation = table->GetEntry(4);
    // Rotation is 16.16 fixed point, so the upper half holds whole degrees: 0x002D0000 gives 45.
    // The signed cast keeps negative angles, as 0xFFA60000 gives -90.
    const int32_t degrees = rotation ? int32_t(rotation->GetValue()) >> 16 : 0;
    if (shape_ && !(shape_->GetFlags() & Shape::kGroupFlag) && !groups_.empty())
      line += "; old rotation: " + Num(degrees) + "; new rotation: " + Num(degrees);
    if (rotation) line += "; rotation: " + Num(degrees);
    if (shape_ && (shape_->GetFlags() & Shape::kFlipHorizontalFlag)) line += " , flipH";
    if (shape_ && (shape_->GetFlags() & Shape::kFlipVerticalFlag)) line += " , flipV";
    log_->ParsingInfoRecord(line);
    table->Print(log_);
  }
  if (shape_) shape_->SetPropertyTable(std::move(table));
}

// Positions the current shape. A group's anchor goes to both the open group record and the
// GroupShape; other shapes get bounds, from the child anchor inside a group and from the client
// anchor outside one.
void SlideImport::Anchor(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  const bool group = shape_ && (shape_->GetFlags() & Shape::kGroupFlag);
  if (a.type == rt::kOfficeArtChildAnchor) {
    // Stored even when there is no shape or the shape is a group, because a grouped shape with a
    // client anchor falls back on these values.
    for (size_t i = 0; i < 4; ++i) childAnchor_[i] = int32_t(LeAt(b, 4 * i, 4));
    const int32_t* c = childAnchor_;
    TraceAt(">S_msofbtChildAnchor : " + Num(a.Length()) + " (" + Num(c[0]) + "," + Num(c[1]) + "," +
            Num(c[2]) + "," + Num(c[3]) + ")");
    if (!shape_) return;
    if (group && lastGroupAnchor_ && lastGroup_) {
      lastGroupAnchor_->SetClientAnchor(c[0], c[1], c[2], c[3]);
      lastGroup_->SetAnchor(c[0], c[1], c[2], c[3]);
    } else if (!group) {
      shape_->SetBoundsFromChildAnchor(c[0], c[1], c[2], c[3]);
    }
    return;
  }
  // Client anchor: top, left, right, bottom as signed 16-bit values.
  const int16_t top = int16_t(LeAt(b, 0, 2)), left = int16_t(LeAt(b, 2, 2)), right = int16_t(LeAt(b, 4, 2)),
                bottom = int16_t(LeAt(b, 6, 2));
  TraceAt(">S_msofbtClientAnchor : " + Num(a.Length()) + " (" + Num(left) + "," + Num(top) + "," +
          Num(right) + "," + Num(bottom) + ")");
  if (!shape_) return;
  if (group && lastGroupAnchor_ && lastGroup_) {
    // The same eight bytes as two words: top in the low half and left in the high half, then right
    // and bottom likewise. Top 100 and left 200 arrive as 0x00C80064.
    lastGroupAnchor_->SetClientAnchorPacked(LeAt(b, 0, 4), LeAt(b, 4, 4));
    lastGroup_->SetAnchorFromClientAnchor(LeAt(b, 0, 4), LeAt(b, 4, 4));
  } else if (groups_.empty()) {
    shape_->SetBoundsFromClientAnchor(top, left, right, bottom);
  } else {
    // A shape inside a group with a client anchor: it takes the latest
    // child anchor read on the slide.
    const int32_t* c = childAnchor_;
    shape_->SetBoundsFromChildAnchor(c[0], c[1], c[2], c[3]);
  }
}

void SlideImport::CString(const Node& a) {
  const std::u16string text = Utf16Le(a.body);
  TraceAt(">S_CString : " + Num(a.Length()));
  if (log_ && log_->IsParsingInfoOn()) {
    std::string low;
    // Only the low byte of each UTF-16 unit reaches the trace, so text outside Latin-1 is
    // unreadable there; the stored texts are converted separately.
    for (char16_t c : text) low.push_back(char(c & 0xFF));
    log_->ParsingInfoRecord("CString text is: " + low);
  }
  // The atom's instance, not its position, says which header/footer text this is. A string beyond
  // the awaited count is not stored here.
  if (hfTexts_ > 0) {
    slide_.headerFooter_.SetText(text, a.Instance());
    if (slide_.ownHeaderFooter_) slide_.ownHeaderFooter_->SetText(text, a.Instance());
    --hfTexts_;
  }
  if (tag_) {
    // Strings alternate between name and value. A container with "A" and "1" gives name A and
    // value 1; a third string would replace the name of the same tag.
    if (!nameGiven_)
      tag_->SetName(WideToAnsi(text)), nameGiven_ = true;
    else
      tag_->SetValue(WideToAnsi(text)), nameGiven_ = false;
  }
}

// Goes over the blob twice: as a record tree for the effects, then as a plain byte stream for the
// bullet extensions, which are read differently for masters and for other slides.
void SlideImport::BinaryTagData(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  std::string damage;
  // The blob has no container header of its own here, so it is wrapped in a root of type word 0.
  // Damage is logged, and what could be parsed is still walked.
  const Node root = formats::ppt::ParseContainer(0, uint32_t(b.size()), b.data(), b.size(), &damage);
  if (!damage.empty()) LogDamage(log_, "tag data: " + damage);
  XPAnimationReader reader;
  reader.SetLog(log_);
  // A failure among the effects must not end the slide's import: what is already in effects_
  // stays, and the bullets below are still read.
  try {
    reader.Walk(root, slide_.effects_);
  } catch (...) {
    if (log_) log_->Error("Error parsing XP animations!", 0);
  }
  // Runs over all effects the slide has so far, not just those of this blob. A text index of 0 or
  // more means the effect targets a text range.
  for (const auto& e : slide_.effects_)
    if (e->GetTextIndex() >= 0) slide_.SetShapeTextBuild(uint32_t(e->GetShapeId()));
  if (log_ && log_->IsLevelOn(3)) {
    int i = 0;
    for (const auto& e : slide_.effects_) {
      char line[256];
      std::snprintf(
          line, sizeof line,
          "  XPAnimation[%d]: StartType: %d Class: %d Type: %d SubType: %d Delay: %d AfterEffect: %d "
          "Shape: %d ShapeTextIndex: %d Order: %u  TextLevel: %d",
          i++, e->GetStartType(), e->GetClass(), e->GetType(), e->GetSubType(), e->GetDelay(),
          e->GetAfterEffect(), e->GetShapeId(), e->GetTextIndex(), unsigned(e->GetOrder()), e->GetLevel());
      log_->Debug(line, 3);
    }
  }
  if (master_)
    MasterBullets(b);
  else
    ShapeBullets(b);
}

// A master's numbered and picture bullets: TextMasterStyle9 records of
// each text type, one bullet extension per level of its paragraph sheet.
void SlideImport::MasterBullets(const std::vector<uint8_t>& b) {
  GStream s(b.data(), b.size());
  // Counts down the bytes beside the stream itself. It is signed and wide so that an optional
  // field at the very end can take it below zero, which ends the loops instead of wrapping round.
  int64_t n = int64_t(b.size());
  while (n > 0 && !s.IsEOF()) {
    const uint16_t word = s.ReadUInt16(), type = s.ReadUInt16();
    const uint32_t length = s.ReadUInt32();
    if (log_) log_->ParsingInfo("Processing master slide for numbered/picture bullets");
    // The upper 12 bits of the first header word are the record's instance, here the text type:
    // 0x0050 gives 5.
    const int textType = word >> 4;
    if (type != rt::kTextMasterStyle9Atom) {
      if (length > s.BytesLeft()) break;  // the data ends the walk
      s.Skip(length);
      // Besides the skipped body, the 8 bytes are the header just read.
      n -= int64_t(length) + 8;
      continue;
    }
    const uint16_t levels = s.ReadUInt16();
    // 8 bytes of header and 2 of level count.
    n -= 10;
    for (uint16_t i = 0; i < levels && n > 0 && !s.IsEOF(); ++i) {
      auto info = std::make_unique<BulletInfo>();
      const uint32_t mask = s.ReadUInt32();
      n -= 4;
      // The mask says which optional fields follow, in this fixed order. A mask of 0x3000000
      // brings the auto-number word, the scheme and the start number, so the level takes 4 + 6
      // bytes and then 4 more for the character mask.
      if (mask & 0x800000) info->pictureRef = s.ReadUInt16(), n -= 2;
      if (mask & 0x2000000) info->hasAutoNumber = s.ReadUInt16(), n -= 2;
      if (mask & 0x1000000) info->scheme = s.ReadUInt16(), info->startNumber = s.ReadUInt16(), n -= 4;
      const uint32_t charMask = s.ReadUInt32();
      n -= 4;
      // The value is not used, but its two bytes must be consumed or the next level would be read
      // from the wrong place.
      if (charMask & 0x40) s.ReadUInt16(), n -= 2;
      // Text types and levels the style sheet does not have are ignored.
      StyleSheet* sheet = slide_.styleSheet_.get();
      if (sheet && textType < kTextTypes && i < kStyleLevels && sheet->GetParaSheet(textType)) {
        // The level borrows the bullet and masterBullets_ owns it; growth of that vector moves the
        // owners, not the bullets. Since the sheet has to exist already, the text master styles
        // must be read before this data.
        sheet->GetParaSheet(textType)->Level(i).bulletInfo = info.get();
        slide_.masterBullets_.push_back(std::move(info));
      }
    }
  }
}

// A shape's numbered and picture bullets: one StyleTextProp9 atom.
void SlideImport::ShapeBullets(const std::vector<uint8_t>& b) {
  GStream s(b.data(), b.size());
  // The first 4 bytes are the version/instance word, 0, and the type, 0x0FAC, read as one
  // little-endian number. Data that starts with another record holds no bullets for this reader.
  if (s.ReadUInt32() != 0x0FAC0000) return;
  int64_t n = int64_t(s.ReadUInt32());
  while (n > 0 && !s.IsEOF()) {
    auto info = std::make_unique<BulletInfo>();
    // Preset so that a field the mask leaves out keeps a marker and cannot be confused with a 0
    // read from the data.
    info->scheme = info->startNumber = info->hasAutoNumber = 0xFFFF;
    info->pictureRef = 0xFFFE;
    const uint32_t mask = s.ReadUInt32();
    n -= 4;
    if (mask & 0x800000) info->pictureRef = s.ReadUInt16(), n -= 2;
    if (mask & 0x2000000) info->hasAutoNumber = s.ReadUInt16(), n -= 2;
    if (mask & 0x1000000) info->scheme = s.ReadUInt16(), info->startNumber = s.ReadUInt16(), n -= 4;
    // Two further masks follow the first, and the 0x40 test uses the last one that could be read;
    // near the end of the data an earlier mask stands in. An entry with all three masks 0 takes 12
    // bytes.
    uint32_t last = mask;
    if (s.BytesLeft() >= 4) last = s.ReadUInt32(), n -= 4;
    if (s.BytesLeft() >= 4) last = s.ReadUInt32(), n -= 4;
    if (last & 0x40) s.ReadUInt16(), n -= 2;
    // Entries are added in stream order. Without a shape they are still read through but dropped.
    if (shape_) shape_->AddBulletExtension(std::move(info));
  }
}

// The text records of a shape; false for a type that is none of them.
bool SlideImport::TextAtom(const Node& a) {
  const std::vector<uint8_t>& b = a.body;
  // Set before the trace line is made, because that line shows the text type.
  if (a.type == rt::kTextHeaderAtom) textType_ = LeAt(b, 0, 4);
  const std::string trace =
      TextAtomTrace(a.type, a.Length(), a.Instance(), int32_t(textType_), textLength_);
  if (trace.empty()) return false;
  TraceAt(trace);  // written before any length test, so a skipped atom is traced too
  switch (a.type) {
    case rt::kTextHeaderAtom:
      // A new text begins. Dropping the old box keeps style or field atoms that arrive without
      // characters from changing the previous text.
      textBox_ = nullptr;
      return true;
    case rt::kTextCharsAtom:
    case rt::kTextBytesAtom: {
      const bool chars = a.type == rt::kTextCharsAtom;
      AtomText t = chars ? TextFromCharsAtom(b) : TextFromBytesAtom(b);
      textLength_ = t.textLength;
      if (!shape_) return true;  // no shape to hold the text
      // Assigned after the replacement, which clears textBox_ if it pointed at the old box.
      textBox_ = ReplaceTextBox(std::make_unique<TextBox>(t.text, int32_t(textType_), 0));
      return true;
    }
    case rt::kStyleTextPropAtom:
      // Only the first style atom of a text counts; later ones are ignored.
      if (textBox_ && !textBox_->GetStyle()) {
        textBox_->SetStyle(ParseStyleTextProp(b, textLength_, textBox_->GetText(), log_));
        textBox_->Print(log_);
      }
      return true;
    case rt::kMasterTextPropAtom:
      return true;
    case rt::kTextMasterStyleAtom: {
      GStream s(b.data(), b.size());
      // The atom's instance picks the text type. The sheet is made on the first such atom, and
      // later atoms add to the same one.
      slide_.MakeStyleSheet().Read(s, uint32_t(b.size()), a.Instance(), log_);
      return true;
    }
    case rt::kTextRulerAtom:
      // Goes through the shape rather than textBox_, so the ruler also reaches a box copied from
      // the outline.
      if (shape_ && shape_->GetTextBox()) {
        std::unique_ptr<TextRuler> ruler = ParseTextRuler(b);
        ruler->Log(log_);
        shape_->GetTextBox()->SetRuler(std::move(ruler));
      }
      return true;
    case rt::kTextSpecialInfoAtom:
      if (textBox_ && !textBox_->GetSpecialInfo())
        textBox_->SetSpecialInfo(ParseSpecialInfo(b, textLength_, log_));
      return true;
    case rt::kSlideNumberMCAtom:
      Field(a);
      return true;
    case rt::kDateTimeMCAtom:
      Field(a);
      return true;
    case rt::kGenericDateMCAtom:
      Field(a);
      return true;
    case rt::kFooterMCAtom:
      Field(a);
      return true;
    default:
      return false;
  }
}

// Gives the current shape a new text box, or none. What the walk still
// points at in the box it replaces goes with it: the current text box and
// the action whose range is to come.
TextBox* SlideImport::ReplaceTextBox(std::unique_ptr<TextBox> box) {
  // Needs a current shape; both callers test for one first.
  if (TextBox* old = shape_->GetTextBox()) {
    if (textBox_ == old) textBox_ = nullptr;
    if (actionBox_ == old) action_ = nullptr, actionBox_ = nullptr;
  }
  // Taken before the move empties box; null when the shape is left without text.
  TextBox* now = box.get();
  shape_->SetTextBox(std::move(box));
  return now;
}

// Adds a date, slide number or footer field to the current text. On a master it also flags the
// shape and lists it as a master object unless it is the placeholder for that kind of field.
void SlideImport::Field(const Node& a) {
  std::unique_ptr<DateTimeInfo> field = ParseFieldAtom(a.type, a.body);
  if (!field || !textBox_) return;  // a wrong length, or no text to hold it
  textBox_->AddDateTimeInfo(std::move(field));
  if (!master_ || !shape_) return;
  shape_->SetFieldFlag();
  // Both date atoms share the date placeholder, so only the slide number and footer types are told
  // apart.
  Shape* placeholder = a.type == rt::kSlideNumberMCAtom ? master_->slideNumberPlaceholder_
                       : a.type == rt::kFooterMCAtom    ? master_->footerPlaceholder_
                                                             : master_->datePlaceholder_;
  // A shape's fields are read in succession, so comparing with the last entry is enough to list it
  // once: of a date and a number in one plain shape, the second finds the shape already last.
  if (shape_ != placeholder && master_->masterObjects_.GetLast() != shape_) master_->AddObject(shape_);
}

// Reads through a document stream of its own from the storage; the stream passed in is returned
// unused. Damage is logged and the slide keeps what it has, while exceptions are passed up to the
// caller.
GStream* Slide::Import(GStream* stream, List* unknown, ConversionLog* log) {
  uint32_t recordLength = 0;
  try {
    std::unique_ptr<DocStream> doc = storage_ ? storage_->ResetDocStr() : nullptr;
    RecordHeader h;
    // The tests run left to right, so a missing storage or stream, a bad offset and a short header
    // all end in the same log entry without touching a null stream.
    if (!doc || !doc->Seek(persistOffset_) || !ReadRecordHeader(*doc, h)) {
      LogDamage(log, "slide record at offset " + std::to_string(persistOffset_) +
                         " lies outside the document stream");
      return stream;
    }
    recordLength = h.length;
    if (!h.IsContainer()) {
      LogDamage(log, "record at offset " + std::to_string(persistOffset_) + " is " + RecordTypeName(h.type) +
                         ", not a container");
      return stream;
    }
    // Bounded by the declared length, the bytes left in the stream and the size cap. A container
    // declaring 1000 bytes with 600 left is read as 600, and the parser is given both figures.
    const uint64_t available = std::min<uint64_t>({h.length, doc->Left(), kMaxSlideContainer});
    std::vector<uint8_t> body(static_cast<size_t>(available));
    doc->Read(body.data(), body.size());
    std::string damage;
    const Node root = formats::ppt::ParseContainer(h.Word(), h.length, body.data(), body.size(), &damage);
    if (!damage.empty())
      LogDamage(log, "slide container at offset " + std::to_string(persistOffset_) + ": " + damage);
    // The walk's state lives in a temporary, so nothing of it carries over to another slide.
    SlideImport(*this, unknown, log).Run(root, h.length);
    return stream;
  } catch (WException& e) {
    // The bare throw passes on the same exception with this function added to its stack.
    e.AddToStack("Slide::Import");
    throw;
  } catch (...) {
    char reason[32];
    // recordLength is declared outside the try block so that it can be reported here; it is 0 if
    // the failure came before the header was read.
    std::snprintf(reason, sizeof reason, "rh.recLen = %x", recordLength);
    throw WException(kSystemErrorMessage, reason, "Slide::Import", 0);
  }
}
