// PowerPoint's object model, as the suite's libraries call it: an
// application with its presentations, windows and events; presentations
// with slides, shapes, tags, document properties, page setup and slide-show
// settings. Every object is a dispatch object answering by name and by the
// identifiers PowerPoint uses; the C++ members below let tests and the host
// build and inspect the same state. One object per presentation, slide and
// shape: a change made through one reference is seen through every other.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/Dispatch.h"
#include "powerpoint/Animations.h"
#include "powerpoint/CommandBars.h"

namespace platform::powerpoint {

using com::Args;
using com::CallKind;
using com::DispatchObject;
using com::DispatchPtr;
using com::Variant;

// The application's event interface (EApplication): its interface id, which
// the application answers as a connection point container, and the
// identifiers of its events.
inline constexpr char16_t kApplicationEventsIid[] = u"{914934C2-5A91-11CF-8700-00AA0060263B}";
constexpr com::DISPID kEventPresentationSave = 2005;
constexpr com::DISPID kEventPresentationBeforeSave = 2018;

// Shape types (the Office shape-type numbers).
enum ShapeType : int32_t {
  kAutoShape = 1,
  kGroup = 6,
  kLine = 9,
  kOleControl = 12,
  kPicture = 13,
  kPlaceholder = 14,
  kTextEffect = 15,  // WordArt
  kMedia = 16,
  kTextBox = 17
};

class Application;
class CommandBars;

// A picture added through Shapes.AddPicture: the bytes the picture store
// keeps (without the store's own header), the store's record type for them
// and the picture's own size in points. storeIndex is its 1-based place in
// the store once a save put it there.
struct AddedPicture {
  std::vector<uint8_t> data;
  uint16_t recordType = 0;
  double width = 0, height = 0;
  uint32_t storeIndex = 0;
};

// A hyperlink of the presentation: the id the file's list of external
// objects gives it (0 until a save writes a new one), its address and the
// place inside the target (a slide or a bookmark).
struct HyperlinkEntry {
  int32_t id = 0;
  std::u16string address, subAddress, screenTip;
  bool changed = false;  // changed through the model since the file was read
};

// A hyperlink on characters first..last (exclusive) of a shape's text,
// opened by a click on them or by the mouse moving over them.
struct TextLink {
  int32_t first = 0, last = 0;
  std::shared_ptr<HyperlinkEntry> link;
  bool over = false;
};
class Presentation;
class Slide;

// A tags collection: names kept in upper case and matched without regard
// to case, values as given.
class Tags : public DispatchObject {
public:
  Tags();
  std::u16string Get(const std::u16string& name) const;
  void Set(const std::u16string& name, const std::u16string& value);
  bool Remove(const std::u16string& name);
  size_t Count() const { return items_.size(); }
  const std::vector<std::pair<std::u16string, std::u16string>>& Items() const { return items_; }

private:
  std::vector<std::pair<std::u16string, std::u16string>> items_;
  std::unordered_map<std::u16string, size_t> index_;  // upper-case name -> place
};

class Shape : public DispatchObject {
public:
  Shape(std::weak_ptr<Slide> slide, int32_t id, int32_t type, std::u16string name);
  // The slide, or null once it was deleted.
  std::shared_ptr<Slide> GetSlide() const { return slide_.lock(); }
  int32_t Id() const { return id_; }
  int32_t Type() const { return type_; }
  const std::u16string& Name() const { return name_; }
  Tags& GetTags() { return *tags_; }
  // Position and size in points.
  double left = 0, top = 0, width = 0, height = 0;
  std::u16string text;
  bool isTitle = false;
  // An OLE control's class (PowerPoint reports it as the embedded object's
  // class) and its movie address when it is a Flash display control.
  std::u16string oleClass;
  std::u16string movie;
  // A picture's or a media clip's file name, when known.
  std::u16string mediaFile;
  // The shape's id in the file it was read from; 0 for a shape made here,
  // which a save does not write (it is not in the file).
  int32_t fileShapeId = 0;
  // Made through the object model (not read from the file): a save writes
  // it into the slide's drawing when the drawing does not hold it yet.
  bool madeHere = false;
  // Fill, line, shadow and 3-D as the shape's property table holds them;
  // unset where the file leaves them to their defaults. Colours as Office
  // gives them (0x00BBGGRR); fill types the Office fill-type numbers.
  std::optional<bool> fillVisible, lineVisible, shadowVisible, threeDVisible;
  std::optional<uint32_t> fillColor;
  std::optional<int32_t> fillType;
  // The position and size the file gave (left, top, width, height): a
  // save moves the shape in the file only when they changed.
  std::optional<std::array<double, 4>> boundsRead;
  // ScaleHeight and ScaleWidth scale the other side too.
  bool lockAspectRatio = false;
  // The shape's build settings (AnimationSettings).
  BuildSettings build;
  // The indent level (1..5) of each paragraph of the text; a paragraph past
  // the end of the list is at level 1.
  std::vector<int32_t> paragraphLevels;
  // An OLE control's object, made by its ProgID through the class
  // registry (null when its class is not registered), with the external
  // object id (also of a sound added here) and the persist id of its
  // storage in the file (0 until a save writes it).
  DispatchPtr control;
  std::u16string progId;
  int32_t exObjId = 0;
  uint32_t controlPersistId = 0;
  // A picture added here; the bytes of a sound added here that the file
  // keeps itself (embedded) rather than linked to its file.
  std::shared_ptr<AddedPicture> picture;
  std::shared_ptr<const std::vector<uint8_t>> embeddedSound;
  // A media clip's kind (MediaType): 2 a sound, 3 a movie; 0 unknown.
  int32_t mediaType = 0;
  // The hyperlinks a click on the shape and the mouse moving over it open,
  // and those of its text.
  std::shared_ptr<HyperlinkEntry> clickLink, overLink;
  std::vector<TextLink> textLinks;
  // A group's items, back to front, and an item's group (see ShapeEdits.h).
  std::vector<std::shared_ptr<Shape>> items;
  std::weak_ptr<Shape> group;
  // The group's position and size (left, top, width, height) its items'
  // bounds were last placed for: a group moved or scaled since carries
  // them along when they are next looked at.
  std::array<double, 4> itemsFrame{};
  // A pasted shape's record as the file it was copied from held it: a save
  // writes it with new shape ids. Empty where the model makes the record.
  std::vector<uint8_t> record;

private:
  std::weak_ptr<Slide> slide_;
  int32_t id_, type_;
  std::u16string name_;
  std::shared_ptr<Tags> tags_;
};

class Slide : public DispatchObject {
public:
  // A master (master true) is no slide of the presentation's list: it has
  // no index, cannot be deleted or moved, and answers its Hyperlinks under
  // the master's member id as well.
  Slide(std::weak_ptr<Presentation> presentation, int32_t slideId, bool master = false);
  std::shared_ptr<Presentation> GetPresentation() const { return presentation_.lock(); }
  bool IsMaster() const { return master_; }
  int32_t SlideId() const { return slideId_; }
  int32_t SlideIndex() const;
  Tags& GetTags() { return *tags_; }
  const std::vector<std::shared_ptr<Shape>>& Shapes() const { return shapes_; }
  std::shared_ptr<Shape> AddShape(int32_t type, const std::u16string& name);
  bool RemoveShape(const Shape* shape);
  // A shape of the slide with a new id that is in no list yet (an item of
  // a group, or one to insert).
  std::shared_ptr<Shape> MakeShape(int32_t type, const std::u16string& name);
  // Puts a shape made for the slide into its list at a 0-based place
  // (clamped to the end); takes one out of the list without deleting it
  // from the file (it went into a group, or a group gave way to its items).
  void InsertShape(std::shared_ptr<Shape> shape, size_t at);
  bool DetachShape(const Shape* shape);
  // Shapes were grouped or ungrouped since the file was read: a save lays
  // out the drawing's groups as the model holds them.
  bool regrouped = false;
  int32_t layout = 0;
  bool hidden = false;
  bool advanceOnTime = false;
  double advanceTime = 0;  // seconds
  int32_t entryEffect = 0;
  std::u16string notes;
  // The master's shapes and background show on the slide; the slide's own
  // background colour (0x00BBGGRR) once it has one.
  bool displayMasterShapes = true, followMasterBackground = true;
  std::optional<uint32_t> backgroundColor;
  bool notesChanged = false;  // set through the model since the file was read
  // Clicks a show spends on the slide before it moves on (its builds).
  int32_t clickSteps = 0;
  // File shape ids of the shapes deleted since the file was read.
  std::set<int32_t> deletedFileShapes;
  // The slide's effects (TimeLine).
  SlideTiming timing;

private:
  friend class Presentation;
  std::weak_ptr<Presentation> presentation_;
  int32_t slideId_;
  bool master_ = false;
  int32_t index_ = 0;  // 1-based, kept by the presentation
  std::shared_ptr<Tags> tags_;
  std::vector<std::shared_ptr<Shape>> shapes_;
  int32_t nextShapeId_ = 1;
};

// A document property as the presentation keeps it: text, number, boolean
// or date (the Office property types 4, 1, 2 and 3).
struct DocumentProperty {
  std::u16string name;
  Variant value;
  int32_t type = 4;
};

class Presentation : public DispatchObject {
public:
  Presentation(std::weak_ptr<Application> application, std::u16string fullName);
  std::shared_ptr<Application> GetApplication() const { return application_.lock(); }
  const std::u16string& FullName() const { return fullName_; }
  std::u16string Name() const;
  std::u16string Path() const;
  bool readOnly = false;
  bool saved = true;
  bool withWindow = true;
  // Page size in points.
  double slideWidth = 720, slideHeight = 540;
  Tags& GetTags() { return *tags_; }
  std::vector<DocumentProperty>& BuiltInProperties() { return builtIn_; }
  std::vector<DocumentProperty>& CustomProperties() { return custom_; }

  const std::vector<std::shared_ptr<Slide>>& Slides() const { return slides_; }
  std::shared_ptr<Slide> FindSlide(int32_t slideId) const;
  // Adds a slide at a 1-based index (clamped to the end) with a new id.
  std::shared_ptr<Slide> AddSlide(int32_t index, int32_t layout);
  // Appends a slide with the id a file gives it; null when the id is taken.
  std::shared_ptr<Slide> AddSlideWithId(int32_t slideId);
  // Deletes a slide; a save drops it from the file's slide list.
  bool RemoveSlide(const Slide* slide);
  // Moves a slide to a 1-based index (clamped to the ends).
  bool MoveSlide(const Slide* slide, int32_t index);
  // Ids of the slides deleted since the file was read.
  const std::set<int32_t>& DeletedSlideIds() const { return deletedSlides_; }
  // Slide-show settings by name (StartingSlide, EndingSlide, RangeType,
  // ShowType, LoopUntilStopped, AdvanceMode, ShowWithNarration,
  // ShowWithAnimation).
  std::map<std::u16string, Variant>& ShowSettings() { return showSettings_; }
  // The hyperlinks the file holds and those added since, in the order of
  // the file's list of external objects.
  std::vector<std::shared_ptr<HyperlinkEntry>> hyperlinks;
  // The slide master and the title master the file holds (SlideMaster,
  // TitleMaster); null where it has none. Their shapes' link sources and
  // hyperlink addresses are saved with the presentation's lists; other
  // edits of a master stay in memory.
  std::shared_ptr<Slide> slideMaster, titleMaster;
  // The slides, then the masters the presentation has.
  std::vector<std::shared_ptr<Slide>> SlidesAndMasters() const;
  // Saves the tags and document properties into the file (see SaveFile.h),
  // between PresentationBeforeSave (whose handler may cancel) and
  // PresentationSave. A failure comes back with its description and leaves
  // the file as it was. A presentation made here, with no file, cannot be
  // saved yet.
  com::HRESULT Save(com::ErrorInfo* error);
  // The same into another file, which the presentation then is.
  com::HRESULT SaveAs(const std::u16string& path, com::ErrorInfo* error);
  // Writes a copy into another file; the presentation stays with its own
  // file and saved state, and no save events are raised.
  com::HRESULT SaveCopyAs(const std::u16string& path, com::ErrorInfo* error);

private:
  void Renumber();
  enum class SaveKind { Save, SaveAs, Copy };
  com::HRESULT SaveTo(const std::u16string& target, SaveKind kind, com::ErrorInfo* error);
  std::weak_ptr<Application> application_;
  std::u16string fullName_;
  std::shared_ptr<Tags> tags_;
  std::vector<DocumentProperty> builtIn_, custom_;
  std::vector<std::shared_ptr<Slide>> slides_;
  std::unordered_map<int32_t, Slide*> byId_;
  std::map<std::u16string, Variant> showSettings_;
  int32_t nextSlideId_ = 256;
  std::set<int32_t> deletedSlides_;
};

// A running slide show: its window and view in one object. The show runs
// through the slides of its range, skipping hidden ones, click step by
// click step; past the last it is done (state 5), until it is exited.
class SlideShowWindow : public DispatchObject {
public:
  // Starts at the first slide of the presentation's show range.
  explicit SlideShowWindow(std::shared_ptr<Presentation> presentation);
  std::shared_ptr<Presentation> GetPresentation() const { return presentation_.lock(); }
  int32_t Position() const { return position_; }  // slide index, 1-based; 0 when there is none
  int32_t ClickIndex() const { return click_; }
  int32_t State() const { return state_; }
  void GoToSlide(int32_t index);
  void Next();
  void Previous();
  void Exit();
  // The view's pointer (ppSlideShowPointerType); automatic arrow at start.
  int32_t pointerType = 4;

private:
  std::shared_ptr<Slide> Current() const;
  bool Shown(int32_t index) const;
  std::weak_ptr<Presentation> presentation_;
  int32_t first_ = 1, last_ = 0, position_ = 0, click_ = 0, state_ = 1;
};

class Application : public DispatchObject, public ConnectionPointContainer {
public:
  Application();
  ~Application() override;
  // The version text PowerPoint reports ("11.0" by default).
  void SetVersion(const std::u16string& version) { version_ = version; }
  const std::u16string& Version() const { return version_; }
  bool displayAlerts = true;
  // Opens a .ppt file through the converter's reader. A file that is not a
  // readable presentation (missing, damaged, encrypted) throws ComError
  // with the reader's reason; nothing is written.
  std::shared_ptr<Presentation> Open(const std::u16string& path, bool readOnly, bool withWindow);
  // A new empty presentation in memory.
  std::shared_ptr<Presentation> Add(bool withWindow);
  void Close(Presentation* presentation);
  const std::vector<std::shared_ptr<Presentation>>& Presentations() const { return presentations_; }
  // The presentation of the active window; null without a window.
  std::shared_ptr<Presentation> ActivePresentation() const;
  // Makes a presentation's window the active one.
  void Activate(Presentation* presentation);
  // The slide the active window shows (1-based) and its selected shapes.
  int32_t currentSlide = 0;
  std::vector<std::shared_ptr<Shape>> selectedShapes;
  com::ConnectionPoint& Events() { return events_; }
  // The application's events for kApplicationEventsIid; null for others.
  com::ConnectionPoint* FindConnectionPoint(const std::u16string& iid) override;
  // The Office command bars (member 2007), made on first use.
  std::shared_ptr<CommandBars> GetCommandBars();
  // The running slide shows, newest last; Exit removes one.
  std::vector<std::shared_ptr<SlideShowWindow>> slideShows;

private:
  std::u16string version_ = u"11.0";
  std::vector<std::shared_ptr<Presentation>> presentations_;
  Presentation* active_ = nullptr;
  com::ConnectionPoint events_;
  std::shared_ptr<CommandBars> commandBars_;
};

// The process's application: "PowerPoint.Application" created through
// com::CreateObject attaches to it, as to a running PowerPoint.
std::shared_ptr<Application> TheApplication();
// Registers the factory of "PowerPoint.Application" for this process.
void RegisterApplicationClass();

}  // namespace platform::powerpoint
