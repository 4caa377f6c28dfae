// The document record pass: one sequential read of the document container
// that makes the slide, master and notes objects and fills the
// presentation's document-wide lists.
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "converter/base/ConversionLog.h"
#include "platform/base/ByteOrder.h"
#include "shared/TextConversion.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "converter/reader/Records.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/TextRecords.h"
#include "converter/reader/UnknownRecord.h"
#include "converter/reader/Sound.h"

using platform::base::Le16;
using platform::base::Le32;
using platform::base::LeAt;
using platform::base::Utf16Le;

namespace {

// A pass over a document of more records than this is taken as damaged.
constexpr uint64_t kMaxRecords = 50'000'000;
// The interactive-information look-ahead reads at most this many records.
constexpr int kLookAheadRecords = 4096;
// A BLIP larger than this is left out of the picture list (it would not fit
// any slide movie).
constexpr uint32_t kMaxBlip = 512u << 20;

// Atoms that Atom() has no case for but that are known: they get a trace line like the others and
// are kept out of the presentation's unknown record counts. An atom type in neither this set nor
// the switch is noted there as unknown.
const std::set<uint16_t> kTracedOnly = {rt::kGuideAtom,
                                        rt::kViewInfoAtom,
                                        rt::kSlideViewInfoAtom,
                                        rt::kVbaInfoAtom,
                                        rt::kMasterTextPropAtom,
                                        rt::kTextCharFormatExceptionAtom,
                                        rt::kTextParagraphFormatExceptionAtom,
                                        rt::kKinsokuAtom,
                                        rt::kGenericDateMCAtom,
                                        rt::kFooterMCAtom,
                                        rt::kExControlAtom,
                                        rt::kOfficeArtFDGGBlock,
                                        rt::kOfficeArtFDG,
                                        rt::kOfficeArtFSPGR,
                                        rt::kOfficeArtFSP,
                                        rt::kOfficeArtChildAnchor,
                                        rt::kOfficeArtClientAnchor,
                                        rt::kOfficeArtFConnectorRule,
                                        rt::kOfficeArtColorMRUContainer,
                                        rt::kOfficeArtSplitMenuColorContainer,
                                        rt::kOfficeArtTertiaryFOPT};
// 0x0428 holds PowerPoint 2007's custom table styles: a zip of XML that
// some of its files mark as a container.
const std::set<uint16_t> kSkippedContainers = {rt::kGridSpacing10Atom, rt::kSlideFlags10Atom,
                                               rt::kSlideTime10Atom, rt::kSmartTagStore11Container,
                                               rt::kOutlineTextProps11Container_3715, 0x0428};

// A container whose body is being read. remaining counts the body bytes not yet claimed by a
// child, and a child's full size is claimed as soon as its header is read. With a body of 100
// bytes, a child of length 20 leaves 100 - 8 - 20 = 72.
struct OpenContainer {
  RecordHeader header;
  uint64_t remaining;
};

// The document stream is read flat, one header at a time, and the meaning of an atom depends on
// what came before it. Containers and some atoms therefore leave state in the members (list kind,
// current slide, current box, expected strings), and later atoms consume it. The raw pointers here
// are borrowed: the objects belong to the presentation's lists, to a slide or box, or to orphans_.
// The order in which handlers set and clear this state is what ties text, styles and actions to
// the right slide.
class DocumentPass {
public:
  DocumentPass(Presentation& p, ConversionLog* log) : p_(p), log_(log) {}
  void Run();

private:
  void Atom(const RecordHeader& h, uint64_t offset);
  void Container(const RecordHeader& h);
  void SlidePersist(const std::vector<uint8_t>& b);
  void TextHeader(const std::vector<uint8_t>& b);
  void Text(const std::u16string& text);
  void CString(const RecordHeader& h, const std::u16string& text);
  void HeadersFooters(const std::vector<uint8_t>& b);
  void TxSIStyle(const std::vector<uint8_t>& b);
  void Picture(const std::vector<uint8_t>& bse);
  void TagData(const std::vector<uint8_t>& b);
  void OutlineTextProps9(const uint8_t* p, size_t n);
  void StyleTextProp9(const uint8_t* p, size_t n, uint32_t slideId, uint32_t textType, uint32_t index);
  void Hyperlink9(const uint8_t* p, size_t n);
  void AddBulletInfo(std::unique_ptr<BulletInfo> info);
  void PopContainer();
  void ContainerEnded(uint16_t type);
  bool InteractiveFollows();
  TextBox* CurrentBox();
  void Trace(const RecordHeader& h, const char* prefix = "");
  void Error(const std::string& text);

  Presentation& p_;
  ConversionLog* log_;
  std::unique_ptr<DocStream> doc_;
  // Innermost container last. Its size also gives the nesting depth for the depth limit and for
  // the trace indent.
  std::vector<OpenContainer> stack_;
  // listKind_ is the instance of the latest slide list (0 slides, 1 masters, 2 notes) and hfKind_
  // that of the open headers/footers container (3 slides, 4 notes). hfStrings_ is how many
  // header/footer strings are still due. soundStrings_ is 0 for none, 1 to 3 for the next string
  // of an embedded sound, and 100 for the path of a linked one.
  int listKind_ = -1, hfKind_ = -1, hfStrings_ = 0, soundStrings_ = 0;
  bool videoExpected_ = false;
  // The text box that following text, style, ruler and field atoms apply to. Null right after a
  // slide persist atom, until a text header or header-less text makes one.
  TextBox* box_ = nullptr;
  uint32_t textLength_ = 0;  // of the current box's text, as the runs count it
  // Place of the current box among the texts of its slide. It restarts at -1 and is incremented
  // before use, so the first box gets 0.
  int32_t outlineIndex_ = -1;
  uint32_t slideId_ = 0;
  // The action that a following text range atom completes, or null when the last action atom
  // produced none.
  InteractiveInfo* lastInteractive_ = nullptr;
  // The box that receives the next actions. Set by Text() when its look-ahead finds an action
  // container, cleared by each text header.
  TextBox* interactiveBox_ = nullptr;
  // The instance of the action container being read (0 click, 1 mouse-over)
  // and the last text that took a click action.
  uint16_t interactiveInstance_ = 0;
  const TextBox* clickBox_ = nullptr;
  Sound* sound_ = nullptr;
  // Linked sounds have no id of their own here, so they are numbered -1, -2 and so on.
  int32_t nextSoundId_ = 0;
  // Values of the latest ExMediaAtom, used by the sound and video entries that follow it.
  uint32_t mediaObjectId_ = 0, mediaFlags_ = 0;
  int nextPosition_ = 0;
  // The hyperlinks in document order (ExHyperlinkAtoms number them in that
  // order), and by id once their ids are set.
  std::vector<Hyperlink*> hyperlinkOrder_;
  // Built on demand by Hyperlink9() and rebuilt after any ExHyperlinkAtom has changed an id.
  std::unordered_map<int32_t, Hyperlink*> hyperlinkById_;
  bool hyperlinkIdsChanged_ = true;
  int hyperlinkCursor_ = 0;
  // Bullet information by the key of its text: the first unbroken run of
  // entries with that key in list order, and whether the run still grows.
  struct BulletRun {
    // Borrowed from the presentation's bulletInfos list, which owns the entries.
    std::vector<BulletInfo*> infos;
    bool open = true;
  };
  // A std::map keeps its elements in place when others are inserted, which lastBulletRun_ depends
  // on.
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, BulletRun> bulletRuns_;
  BulletRun* lastBulletRun_ = nullptr;
  // Each slide record is read once: offsets of the slides, masters and
  // notes already taken.
  std::unordered_set<uint32_t> slideOffsets_;
  // A BLIP that several store entries name is read once.
  std::unordered_map<uint32_t, std::pair<uint16_t, std::shared_ptr<const std::vector<uint8_t>>>> blips_;
  // Bytes of all BLIPs read so far, checked against the budget in Picture().
  uint64_t blipBytes_ = 0;
  Slide* lastSlide_ = nullptr;
  List orphans_;  // boxes and actions that no slide took, kept while the pass runs
};

// Logs a minor problem and returns. The caller then decides whether to skip the record, leave its
// parent or end the pass.
void DocumentPass::Error(const std::string& text) {
  if (log_)
    log_->LogException(WException(text, "", "Presentation::ImportDocument", ConversionLog::kSeverityMinor));
}

// Writes one line per record, indented by two spaces for each open container. Containers are
// traced before they are pushed, so they line up with their siblings.
void DocumentPass::Trace(const RecordHeader& h, const char* prefix) {
  if (!log_ || !log_->IsParsingInfoOn()) return;
  log_->ParsingInfo(std::string(stack_.size() * 2, ' ') + prefix + ">" + RecordTypeName(h.type) +
                    ", size: " + std::to_string(h.length) + ", ins : " + std::to_string(h.Instance()));
}

void DocumentPass::Run() {
  doc_ = p_.GetStorage()->GetDocumentOffset();
  if (!doc_) return;
  // The hyperlink objects must already be in the presentation when the pass starts: the pass gives
  // them ids and friendly names but creates none.
  for (Hyperlink* link : p_.hyperlinks.Items<Hyperlink>()) hyperlinkOrder_.push_back(link);
  if (log_) log_->ParsingInfo("Cloning of Document stream done properly.");
  uint64_t records = 0;
  while (records++ < kMaxRecords) {
    uint64_t offset = doc_->Tell();
    RecordHeader h;
    if (!ReadRecordHeader(*doc_, h)) break;
    // The 8 header bytes count against the parent too. With 20 bytes remaining, a record of length
    // 30 at offset 100 needs 38, so reading resumes at 120, the parent's end.
    if (!stack_.empty() && uint64_t(h.length) + 8 > stack_.back().remaining) {
      Error("record " + RecordTypeName(h.type) + " at offset " + std::to_string(offset) + ": length " +
            std::to_string(h.length) + " runs past its parent; the rest of the parent is skipped");
      doc_->Seek(int64_t(offset + stack_.back().remaining));
      // The parent's full size was taken off its own parent when it was opened, so popping it
      // leaves the outer counts correct.
      PopContainer();
    } else if (uint64_t(h.length) > doc_->Left()) {
      Error("record " + RecordTypeName(h.type) + " at offset " + std::to_string(offset) + ": length " +
            std::to_string(h.length) + " runs past the end of the document stream");
      break;
    } else {
      // The whole record is taken off its parent now; a container then
      // counts down its own body.
      if (!stack_.empty()) stack_.back().remaining -= 8 + uint64_t(h.length);
      if (h.type == rt::kEndDocumentAtom) {
        Trace(h);
        break;
      }
      // Containers of these types are stepped over whole, since their bodies must not be parsed as
      // records.
      bool skipped = kSkippedContainers.count(h.type) > 0;
      // A container beyond the depth limit is not entered either. It is reported and its body
      // skipped, which bounds the stack on deeply nested input.
      if (h.IsContainer() && !skipped && stack_.size() < size_t(Presentation::kMaxContainerDepth)) {
        Container(h);
        if (h.length > 0)
          stack_.push_back({h, h.length});
        else
          ContainerEnded(h.type);  // an empty container ends at once
      } else if (h.IsContainer()) {
        if (!skipped)
          Error("containers nested too deep at offset " + std::to_string(offset));
        else if (log_ && log_->IsParsingInfoOn())
          log_->ParsingInfo(std::string(stack_.size() * 2, ' ') +
                            ">Skipping PPT2007 Zipped XML container type : " + std::to_string(h.type) +
                            ", size: " + std::to_string(h.length) + ", ver : " + std::to_string(h.Version()) +
                            ", ins : " + std::to_string(h.Instance()));
        doc_->Seek(int64_t(offset + 8 + h.length));
      } else {
        Atom(h, offset);
        doc_->Seek(int64_t(offset + 8 + h.length));  // a body the handler did not read is skipped
      }
    }
    while (!stack_.empty() && stack_.back().remaining == 0) PopContainer();
  }
}

// The type is copied first because the stack entry is gone by the time ContainerEnded() needs it.
void DocumentPass::PopContainer() {
  uint16_t type = stack_.back().header.type;
  stack_.pop_back();
  ContainerEnded(type);
}

// What a container set up for its strings ends with it, so a later
// container's strings are never taken for a sound, a video or a field.
void DocumentPass::ContainerEnded(uint16_t type) {
  switch (type) {
    case rt::kSoundContainer:
    case rt::kExMIDIAudioContainer:
    case rt::kExWAVAudioLinkContainer:
      soundStrings_ = 0;
      sound_ = nullptr;
      break;
    case rt::kExVideoContainer:
      videoExpected_ = false;
      break;
    case rt::kHeadersFootersContainer:
      hfStrings_ = 0;
      hfKind_ = -1;
      break;
    default:
      break;
  }
}

void DocumentPass::Container(const RecordHeader& h) {
  Trace(h);
  switch (h.type) {
    case rt::kSlideListWithTextContainer:
      // This value outlives the container: nothing resets it at the end of the list, and the next
      // slide list replaces it.
      listKind_ = h.Instance();
      break;
    case rt::kHeadersFootersContainer:
      hfKind_ = h.Instance();
      break;
    case rt::kInteractiveInfoContainer:
      interactiveInstance_ = h.Instance();
      break;
    case rt::kSoundContainer:
      soundStrings_ = 1;
      break;
    case rt::kExVideoContainer:
      videoExpected_ = true;
      break;
    case rt::kExMIDIAudioContainer:
    case rt::kExWAVAudioLinkContainer:
      // One string follows, the path of the linked file. 100 keeps this case apart from the
      // counting states 1 to 3 of an embedded sound.
      soundStrings_ = 100;
      break;
    default:
      // An unknown container is noted but still entered, so known records inside it are handled as
      // usual.
      if (UnknownRecord::IsUnknown(h.type)) p_.unknownRecords.Note(h.type, h.length);
  }
}

void DocumentPass::Atom(const RecordHeader& h, uint64_t offset) {
  Trace(h);
  // Run() has already checked the length against the bytes left in the stream, so a damaged length
  // cannot cause a huge allocation here.
  std::vector<uint8_t> b(h.length);
  doc_->Read(b.data(), b.size());
  switch (h.type) {
    case rt::kDocumentAtom:
      p_.slideWidth = int32_t(LeAt(b, 0, 4));
      p_.slideHeight = int32_t(LeAt(b, 4, 4));
      p_.notesWidth = int32_t(LeAt(b, 8, 4));
      p_.notesHeight = int32_t(LeAt(b, 12, 4));
      p_.firstSlideNumber = uint16_t(LeAt(b, 32, 2));
      p_.slideSizeType = uint16_t(LeAt(b, 34, 2));
      p_.saveWithFonts = uint8_t(LeAt(b, 36, 1));
      p_.omitTitlePlace = uint8_t(LeAt(b, 37, 1));
      p_.rightToLeft = uint8_t(LeAt(b, 38, 1));
      p_.showComments = uint8_t(LeAt(b, 39, 1));
      // A zero size would divide by zero: the scale then stays 1.
      if (p_.slideWidth > 0) p_.xScale = 5760.0 / p_.slideWidth;
      // Scales map the slide to 5760 x 4320 units. A height of 4320 gives 1 and a height of 8640
      // gives 0.5.
      if (p_.slideHeight > 0) p_.yScale = 4320.0 / p_.slideHeight;
      p_.xOffset = p_.yOffset = 0;
      break;
    case rt::kSlidePersistAtom:
      SlidePersist(b);
      break;
    case rt::kTextHeaderAtom:
      TextHeader(b);
      break;
    case rt::kTextCharsAtom:
      Text(Utf16Le(b));
      // Must come after Text(): when there was no header, Text() makes a box through TextHeader(),
      // which sets textLength_ back to 0. The style and special info atoms that follow need this
      // length to divide up their runs.
      textLength_ = TextFromCharsAtom(b).textLength;
      break;
    case rt::kTextBytesAtom:
      // Each byte becomes the UTF-16 unit of the same value, so 0xE9 becomes U+00E9.
      Text(std::u16string(b.begin(), b.end()));
      textLength_ = TextFromBytesAtom(b).textLength;
      break;
    case rt::kStyleTextPropAtom:
      // The first style atom after a text wins. A later one for the same box is ignored, as is one
      // with no box.
      if (box_ && !box_->GetStyle())
        box_->SetStyle(ParseStyleTextProp(b, textLength_, box_->GetText(), log_));
      break;
    case rt::kTextRulerAtom:
      if (box_) box_->SetRuler(ParseTextRuler(b));
      break;
    case rt::kTextSpecialInfoAtom:
      // As with styles, the first special info of a box is kept.
      if (box_ && !box_->GetSpecialInfo()) box_->SetSpecialInfo(ParseSpecialInfo(b, textLength_, log_));
      break;
    case rt::kTextMasterStyleAtom: {
      GStream s(b);
      p_.styles.Read(s, h.length, h.Instance(), log_);
      break;
    }
    case rt::kTextSpecialInfoDefaultAtom:
      TxSIStyle(b);
      break;
    case rt::kFontEntityAtom:
      p_.fonts.Add(std::make_unique<Font>(b));
      break;
    case rt::kCString:
      CString(h, Utf16Le(b));
      break;
    case rt::kExOleObjAtom: {
      auto control = std::make_unique<ExOleControl>(LeAt(b, 0, 4), LeAt(b, 4, 4), LeAt(b, 8, 4),
                                                    LeAt(b, 12, 4), LeAt(b, 16, 4), LeAt(b, 20, 4));
      p_.multimedia.Add(std::make_unique<Multimedia>(std::move(control)));
      break;
    }
    case rt::kExHyperlinkAtom:
      // The nth atom gives its id to the nth hyperlink. The cursor also moves for atoms beyond the
      // end of the list, which are otherwise ignored.
      if (size_t(hyperlinkCursor_) < hyperlinkOrder_.size()) {
        hyperlinkOrder_[size_t(hyperlinkCursor_)]->SetLinkId(int32_t(LeAt(b, 0, 4)));
        hyperlinkIdsChanged_ = true;
      }
      ++hyperlinkCursor_;
      break;
    case rt::kSlideNumberMCAtom:
    case rt::kDateTimeMCAtom:
      // The box is requested only once the atom has parsed, so an atom that yields no field does
      // not create an empty box.
      if (auto field = ParseFieldAtom(h.type, b)) CurrentBox()->AddDateTimeInfo(std::move(field));
      break;
    case rt::kHeadersFootersAtom:
      HeadersFooters(b);
      break;
    case rt::kInteractiveInfoAtom:
      lastInteractive_ = nullptr;  // a range after an atom without action belongs to nothing
      // A mouse-over action never takes the place of the text's click
      // actions; text with only a mouse-over action keeps it.
      if (interactiveInstance_ == 1 && interactiveBox_ && clickBox_ == interactiveBox_) break;
      if (LeAt(b, 8, 1) != 0) {
        // Remembered so that a later mouse-over action for the same text is dropped by the test
        // above.
        if (interactiveInstance_ == 0) clickBox_ = interactiveBox_;
        auto info = InteractiveInfo::FromAtom(b.data(), b.size());
        // The pointer is taken before ownership moves to the box or to orphans_. Either keeps the
        // action alive for the range atom that may follow.
        lastInteractive_ = info.get();
        if (interactiveBox_)
          interactiveBox_->AddInteractiveInfo(std::move(info));
        else
          orphans_.Add(std::move(info));
      }
      break;
    case rt::kTextInteractiveInfoAtom:
      // The range belongs to the action atom just before it. Without one there is nothing to set.
      if (lastInteractive_) {
        lastInteractive_->firstChar = int32_t(LeAt(b, 0, 4));
        lastInteractive_->lastChar = int32_t(LeAt(b, 4, 4));
      }
      break;
    case rt::kSSDocInfoAtom:
      // At most 80 bytes are kept, and a shorter atom is stored at its own length.
      p_.slideShowSettings.assign(b.begin(), b.begin() + long(std::min<size_t>(b.size(), 80)));
      break;
    case rt::kSoundDataBlob:
      // sound_ exists once the sound's name string has been read, so data that comes before the
      // name is dropped.
      if (sound_) sound_->data = std::move(b);
      break;
    case rt::kExMediaAtom:
      mediaObjectId_ = LeAt(b, 0, 4);
      mediaFlags_ = LeAt(b, 4, 4);
      break;
    case rt::kExWAVAudioEmbeddedAtom: {
      p_.multimedia.Add(std::make_unique<Multimedia>(int32_t(LeAt(b, 0, 4)), int32_t(LeAt(b, 4, 4)),
                                                     mediaObjectId_, mediaFlags_));
      break;
    }
    case rt::kBinaryTagDataBlob:
      TagData(b);
      break;
    case rt::kOfficeArtFBSE:
      Picture(b);
      break;
    case rt::kOfficeArtFOPT:
      p_.drawingGroupProperties.Read(b.data(), b.size(), h.Instance());
      break;
    default:
      // Reached for atoms without a handler. The known ones among them are not counted as unknown.
      if (!kTracedOnly.count(h.type)) p_.unknownRecords.Note(h.type, h.length);
      (void)offset;
  }
}

// Starts a new slide, master or notes page from its entry in the slide list. The entry's persist
// id is looked up to get the offset of the slide's own record, and the text atoms that follow in
// the list belong to the object made here.
void DocumentPass::SlidePersist(const std::vector<uint8_t>& b) {
  uint32_t persistId = LeAt(b, 0, 4);
  Storage* storage = p_.GetStorage();
  // The per-slide state is cleared before any of the early returns below. The text of an entry
  // that is left out then goes to orphans_ instead of being added to the previous slide.
  outlineIndex_ = -1;
  slideId_ = LeAt(b, 12, 4);
  box_ = nullptr;
  lastSlide_ = nullptr;
  uint32_t offset = 0;
  if (listKind_ < 0 || listKind_ > 2) return;  // a slide list of another kind is not converted
  if (!storage->GetPersistDirectory().Find(persistId, offset)) {
    // A slide whose record the directory does not list is lost, and only
    // that slide: it is left out and the pass goes on, as other readers of
    // the format do. Nothing was wrong with the slides that remain.
    static const char* const kKinds[] = {"slide", "master", "notes page"};
    const std::string what = std::string(kKinds[listKind_]) + " persist id " + std::to_string(persistId) +
                             " is not in the persist directory; that " + kKinds[listKind_] + " is left out";
    if (log_) {
      log_->Debug("Warning: " + what, 0);
      log_->AddWarning("Slide", what);
    }
    return;
  }
  // A record that an earlier slide already took is not read again: two
  // persist ids naming one slide record are a damaged document.
  if (!slideOffsets_.insert(offset).second) {
    Error("slide persist id " + std::to_string(persistId) + " names the record at offset " +
          std::to_string(offset) + " that an earlier slide took; it is left out");
    return;
  }
  const SlidePersistRef ref{offset, LeAt(b, 4, 4), LeAt(b, 8, 4), int32_t(slideId_)};
  std::unique_ptr<Slide> slide;
  if (listKind_ == 0) {
    // The position advances only for slides that are made, so an entry left out causes no gap in
    // the numbering.
    slide = std::make_unique<NormalSlide>(ref, nextPosition_++, storage);
  } else if (listKind_ == 1) {
    // A master's record has to be looked at to learn its kind. The header is read on a clone
    // because doc_ must stay at its place in the slide list.
    std::unique_ptr<DocStream> clone = doc_->Clone();
    RecordHeader mh;
    if (!clone->Seek(offset) || !ReadRecordHeader(*clone, mh) ||
        (mh.type != rt::kMainMasterContainer && mh.type != rt::kSlideContainer)) {
      // One master of the wrong kind costs that master only, as a lost
      // slide does.
      if (log_)
        log_->LogException(WException("The Master slide with bad rh.Type",
                                      "record type " + RecordTypeName(mh.type), "Presentation::ImportDocument",
                                      ConversionLog::kSeverityMajor));
      return;
    }
    // A slide container in the master list is a title master; a main master container is an
    // ordinary one.
    slide = std::make_unique<MasterSlide>(ref, mh.type == rt::kSlideContainer, storage);
  } else {
    slide = std::make_unique<Notes>(ref, storage);
  }
  // Taken before the move below. The list owns the slide from then on, and this pointer lets text
  // headers add boxes to it.
  lastSlide_ = slide.get();
  // The cast is reached for list kind 1 alone, where the object is known to be a MasterSlide.
  List& list = listKind_ == 0                                      ? p_.slides
               : listKind_ == 2                                    ? p_.notes
               : static_cast<MasterSlide&>(*slide).IsTitleMaster() ? p_.titleMasters
                                                                   : p_.mainMasters;
  list.Add(std::move(slide));
}

// Makes the box for the text that follows and hands it to the current slide, or to orphans_ if
// there is none. Styles, rulers and actions reach it later through box_.
void DocumentPass::TextHeader(const std::vector<uint8_t>& b) {
  auto box = std::make_unique<TextBox>(u"", int32_t(LeAt(b, 0, 4)), 1);
  box->SetTextIndex(++outlineIndex_);
  box_ = box.get();
  textLength_ = 0;
  // Actions are tied to the new box only after its text has been read and Text() has looked ahead.
  interactiveBox_ = nullptr;
  if (lastSlide_)
    lastSlide_->Add(std::move(box));
  else
    orphans_.Add(std::move(box));
}

TextBox* DocumentPass::CurrentBox() {
  // The bytes are the little-endian value 4. The box made this way takes the next outline index
  // like one with a real header.
  if (!box_) TextHeader({4, 0, 0, 0});  // text without a header: type "other"
  return box_;
}

// Puts the text in the current box, attaches the bullet information already filed for it and
// decides whether the actions that follow belong to it. The key is slide id, text type and outline
// index, the same three values that OutlineTextProps9() collects.
void DocumentPass::Text(const std::u16string& text) {
  TextBox* box = CurrentBox();
  box->SetText(text);
  // Bullet information filed under this text's key: the first unbroken run
  // of entries with the key.
  auto run = bulletRuns_.find({slideId_, uint32_t(box->GetTextType()), uint32_t(box->GetTextIndex())});
  if (run != bulletRuns_.end())
    for (const BulletInfo* bi : run->second.infos) box->AddBulletInfo(std::make_unique<BulletInfo>(*bi));
  interactiveBox_ = InteractiveFollows() ? box : nullptr;
}

// Tells whether an action container comes before the next text header. It reads ahead on a clone,
// so the main pass does not lose its place, and gives up with false at the end of the document or
// at the record limit.
bool DocumentPass::InteractiveFollows() {
  std::unique_ptr<DocStream> look = doc_->Clone();
  for (int i = 0; i < kLookAheadRecords; ++i) {
    RecordHeader h;
    if (!ReadRecordHeader(*look, h)) return false;
    if (h.type == rt::kInteractiveInfoContainer) return true;
    if (h.type == rt::kTextHeaderAtom || h.type == rt::kEndDocumentAtom) return false;
    // Atoms are jumped over, but a container's body is not, so the next header read is its first
    // child. That finds action containers at any depth.
    if (!h.IsContainer()) look->Seek(h.length, DocStream::Origin::Current);
  }
  return false;
}

// A string record does not say what it is for, so the pending state decides, in this order:
// header/footer text, linked sound path, part of an embedded sound, video path. A string that
// nothing expects is dropped.
void DocumentPass::CString(const RecordHeader& h, const std::u16string& text) {
  std::u16string clean = text;
  if (hfStrings_ > 0) {
    if (hfKind_ == 3) {
      p_.slideHeaderFooter.SetText(clean, h.Instance());
      // The same text goes into the second copy, which HeadersFooters() made from the same atom.
      if (p_.slideHeaderFooterAtom) p_.slideHeaderFooterAtom->SetText(clean, h.Instance());
    } else if (hfKind_ == 4) {
      p_.notesHeaderFooter.SetText(clean, h.Instance());
      if (p_.notesHeaderFooterAtom) p_.notesHeaderFooterAtom->SetText(clean, h.Instance());
    }
    --hfStrings_;
  } else if (soundStrings_ == 100) {
    auto s = std::make_unique<Sound>();
    s->linkedPath = clean;
    s->refId = --nextSoundId_;
    // The id is saved because s is empty after the move, and the multimedia entry needs it to
    // refer to the sound.
    int32_t id = s->refId;
    p_.sounds.Add(std::move(s));
    p_.multimedia.Add(std::make_unique<Multimedia>(id, -1, mediaObjectId_, mediaFlags_));
    // A linked sound takes a single string, so later ones in the container are ignored.
    soundStrings_ = 0;
  } else if (soundStrings_ > 0) {
    // The strings come in a fixed order: the name creates the sound, then the extension, then the
    // id as decimal text.
    if (soundStrings_ == 1) {
      sound_ = p_.sounds.Add(std::make_unique<Sound>());
      sound_->name = clean;
    } else if (soundStrings_ == 2 && sound_) {
      sound_->extension = clean;
    } else if (soundStrings_ == 3 && sound_) {
      std::string digits = WideToUtf8(clean);
      // The text "12" gives 12. Text that does not start with a number gives 0.
      sound_->refId = int32_t(std::strtol(digits.c_str(), nullptr, 10));
    }
    ++soundStrings_;
  } else if (videoExpected_) {
    p_.multimedia.Add(std::make_unique<Multimedia>(clean, mediaObjectId_, mediaFlags_));
    // Only the first string of a video container is its path.
    videoExpected_ = false;
  }
}

// Stores the format and flags, then works out from them how many strings to expect. This must
// happen before the strings arrive, because CString() treats text as a header or footer only while
// hfStrings_ is above 0.
void DocumentPass::HeadersFooters(const std::vector<uint8_t>& b) {
  uint16_t format = uint16_t(LeAt(b, 0, 2)), flags = uint16_t(LeAt(b, 2, 2));
  if (hfKind_ == 3) {
    p_.slideHeaderFooter.SetAtom(format, flags);
    hfStrings_ = p_.slideHeaderFooter.GetShownFields();
    p_.slideHeaderFooterAtom = std::make_unique<HeaderFooter>();
    p_.slideHeaderFooterAtom->SetAtom(format, flags);
  } else if (hfKind_ == 4) {
    p_.notesHeaderFooter.SetAtom(format, flags);
    hfStrings_ = p_.notesHeaderFooter.GetShownFields();
    p_.notesHeaderFooterAtom = std::make_unique<HeaderFooter>();
    p_.notesHeaderFooterAtom->SetAtom(format, flags);
  }
}

void DocumentPass::TxSIStyle(const std::vector<uint8_t>& b) {
  GStream s(b);
  // An atom too short to hold a mask counts as mask 0, which sets all the language values below to
  // 0.
  uint32_t mask = b.size() < 4 ? 0 : s.ReadUInt32();
  uint16_t lang = 0, alt = 0, further = 0;
  if (mask & 1) {
    // Read and dropped: the fields are packed one after another, so skipping this read would shift
    // those behind it.
    s.ReadUInt16();
    if (log_) log_->Debug("Mask - bit 0 active", 1);
  }
  if (mask & 2) lang = s.ReadUInt16();
  if (mask & 4) alt = s.ReadUInt16();
  if (mask & 8) {
    further = s.ReadUInt16();
    if (log_) log_->Debug("Mask - bit 3 active", 1);
  }
  // 0x411 wins if either field holds it, otherwise the first non-zero value is taken. Language
  // 0x409 with alternate 0x411 gives 0x411; language 0 with alternate 0x409 gives 0x409.
  p_.language = (lang == 0x411 || alt == 0x411) ? 0x411 : lang ? lang : alt;
  p_.textLanguage = lang;
  p_.textAltLanguage = alt;
  p_.textStyleValue = further;
}

void DocumentPass::Picture(const std::vector<uint8_t>& bse) {
  const DocStream* pictures = p_.GetStorage()->GetPicturesStream();
  uint32_t delay = LeAt(bse, 28, 4);
  uint16_t instance = 0;
  std::shared_ptr<const std::vector<uint8_t>> blip;
  // The fixed part of a store entry is 36 bytes. A shorter entry, or one whose size field is 0,
  // gets no picture data but still takes its place in the list.
  if (bse.size() >= 36 && pictures && LeAt(bse, 20, 4) > 0) {
    auto known = blips_.find(delay);
    if (known != blips_.end()) {
      std::tie(instance, blip) = known->second;  // another entry of the same BLIP
    } else {
      std::unique_ptr<DocStream> s = pictures->Clone();
      RecordHeader h;
      // The pictures of a deck together hold no more than its Pictures
      // stream, twice over; entries whose BLIPs overlap cannot claim more.
      const uint64_t budget = 2 * pictures->Size();
      // The order of the tests matters: the length means nothing until the header has been read,
      // and it is checked against the stream, the size limit and the budget before a buffer is
      // allocated. A 10 MB stream allows 20 MB of BLIPs in total.
      if (s->Seek(delay) && ReadRecordHeader(*s, h) && h.length <= s->Left() && h.length <= kMaxBlip &&
          blipBytes_ + h.length <= budget) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(h.length);
        s->Read(bytes->data(), h.length);
        blipBytes_ += h.length;
        instance = h.Instance();
        blip = std::move(bytes);
        // Only successful reads are remembered. A bad offset named by several entries is tried and
        // reported for each of them.
        blips_.emplace(delay, std::make_pair(instance, blip));
      } else {
        Error("picture " + std::to_string(p_.pictures.Count() + 1) + ": no picture record at offset " +
              std::to_string(delay) + " of the Pictures stream" +
              (blipBytes_ + h.length > budget ? " (the pictures would hold more than the stream)" : ""));
      }
    }
  }
  // The entry is kept even without its picture: pictures are found by their
  // place in the store.
  p_.pictures.Add(std::make_unique<::Picture>(bse, instance, std::move(blip)));
}

// Goes through the records packed in a tag blob. Each has an 8-byte header: version and instance
// in the low half of the first word, type in the high half, then the length. A first word of
// 0x1234000F is type 0x1234 with version 0xF, which marks a container.
void DocumentPass::TagData(const std::vector<uint8_t>& b) {
  for (size_t pos = 0; pos + 8 <= b.size();) {
    uint32_t word = LeAt(b, pos, 4), len = LeAt(b, pos + 4, 4);
    // Written as a subtraction because pos + 8 is known to fit, whereas adding a damaged length to
    // pos could wrap where size_t is 32 bits.
    if (len > b.size() - pos - 8) {
      Error("tag data record " + RecordTypeName(uint16_t(word >> 16)) + ": length " + std::to_string(len) +
            " runs past its parent");
      return;
    }
    const uint8_t* body = b.data() + pos + 8;
    uint16_t type = uint16_t(word >> 16);
    bool container = (word & 0xF) == 0xF;
    if (type == rt::kBlipCollection9Container && container) {
      for (size_t q = 0; q + 8 <= len;) {
        uint16_t hw = Le16(body + q);
        uint32_t n = Le32(body + q + 4);
        // A damaged entry ends this collection only. The bullet pictures already added stay, and
        // the outer loop goes on after the container.
        if (n > len - q - 8) break;
        p_.bulletPictures.Add(
            std::make_unique<BulletPicture>(hw, hw, std::vector<uint8_t>(body + q + 8, body + q + 8 + n)));
        q += 8 + n;
      }
    } else if (type == rt::kOutlineTextProps9Container && container) {
      OutlineTextProps9(body, len);
    } else if (type == rt::kExHyperlink9Container && container) {
      Hyperlink9(body, len);
    } else if (log_ && log_->IsParsingInfoOn()) {
      std::string dump;
      // Limits the dump to the first 64 bytes.
      for (uint32_t i = 0; i < len && i < 64; ++i) dump += std::to_string(body[i]) + " ";
      log_->ParsingInfo("Unhandled tag type:" + std::to_string(type) +
                        ", tag length: " + std::to_string(len) + ", tag contents: " + dump);
    }
    pos += 8 + size_t(len);
  }
}

// Reads pairs of header and style atoms. A header sets the key of a text, and the style atoms
// after it are filed under that key until the next valid header.
void DocumentPass::OutlineTextProps9(const uint8_t* p, size_t n) {
  uint32_t slideId = 0, textType = 0, index = 0;
  bool haveKey = false;
  for (size_t q = 0; q + 8 <= n;) {
    std::vector<uint8_t> h(p + q, p + q + 8);
    uint16_t type = uint16_t(LeAt(h, 2, 2));
    uint32_t len = LeAt(h, 4, 4);
    if (len > n - q - 8) return;
    const uint8_t* body = p + q + 8;
    if (type == rt::kOutlineTextPropsHeaderExAtom) {
      if (len == 8) {
        std::vector<uint8_t> b(body, body + 8);
        slideId = LeAt(b, 0, 4);
        textType = LeAt(b, 4, 4);
        // The outline index is the record instance, the upper 12 bits of the first header word:
        // 0x0020 gives 2.
        index = LeAt(h, 0, 2) >> 4;
        haveKey = true;
      } else if (log_ && log_->IsParsingInfoOn()) {
        char buf[96];
        snprintf(buf, sizeof buf, "Length not standard for tag type 0x0faf (8B), length is: %u", len);
        log_->ParsingInfo(buf);
      }
    } else if (type == rt::kStyleTextProp9Atom && haveKey) {
      StyleTextProp9(body, len, slideId, textType, index);
    }
    q += 8 + size_t(len);
  }
}

// Reads a row of entries with no length field of their own. Each has a paragraph, a character and
// a special info part, and each part starts with a mask that tells which fields follow. Every
// present field must be read, even if unused, or the next entry would start at the wrong byte.
void DocumentPass::StyleTextProp9(const uint8_t* p, size_t n, uint32_t slideId, uint32_t textType,
                                  uint32_t index) {
  GStream s(p, n);
  while (s.BytesLeft() >= 4) {
    size_t before = s.BytesLeft();
    auto bi = std::make_unique<BulletInfo>();
    bi->slideId = slideId;
    bi->textType = textType;
    bi->outlineIndex = index;
    // The tests below follow the order of the fields in the stream, not the order of the bits. A
    // mask of 0x1000000 is followed by 4 bytes, scheme and start number.
    uint32_t m = s.ReadUInt32();
    if (m & 0x800000) bi->pictureRef = s.ReadUInt16();
    if (m & 0x2000000) bi->hasAutoNumber = s.ReadUInt16();
    if (m & 0x1000000) {
      bi->scheme = s.ReadUInt16();
      bi->startNumber = s.ReadUInt16();
    }
    // Filed before the other two parts are read, so the bullet values are kept even if the data
    // ends in them.
    AddBulletInfo(std::move(bi));
    uint32_t cf = s.ReadUInt32();  // TextCFException9
    if (cf & 0x100000) s.ReadUInt32();
    uint32_t si = s.ReadUInt32();  // TextSIException
    if (si & 0x1) s.ReadUInt16();
    if (si & 0x2) s.ReadUInt16();
    if (si & 0x4) s.ReadUInt16();
    if (si & 0x40) s.ReadUInt16();
    if (si & 0x20) s.ReadUInt32();
    if (si & 0x200) {
      uint32_t k = s.ReadUInt32();
      // The count comes from the file, so the loop also stops when the bytes run out.
      for (uint32_t i = 0; i < k && s.BytesLeft() >= 4; ++i) s.ReadUInt32();
    }
    // Also ends the loop if an entry consumed nothing, which would otherwise repeat forever.
    if (s.IsEOF() || s.BytesLeft() >= before) break;
  }
}

// Adds the entry to the presentation's list and, while the run of its key is still open, to that
// run. For keys in the order A, A, B, A, the run of A holds the first two entries: B closes it,
// and the last A goes into the list alone.
void DocumentPass::AddBulletInfo(std::unique_ptr<BulletInfo> info) {
  BulletRun& run = bulletRuns_[{info->slideId, info->textType, info->outlineIndex}];
  // An entry of another key in between ends a run: later entries of the
  // key are not part of it.
  if (lastBulletRun_ && lastBulletRun_ != &run) lastBulletRun_->open = false;
  // The pointer is stored before the move into the list and stays valid because the list takes
  // over the same object.
  if (run.open) run.infos.push_back(info.get());
  lastBulletRun_ = &run;
  p_.bulletInfos.Add(std::move(info));
}

// Gives a hyperlink its friendly name. The id is taken from the first record that is not a string
// and has at least 4 bytes, and the text from the last string record, in whatever order they come.
void DocumentPass::Hyperlink9(const uint8_t* p, size_t n) {
  int32_t id = 0;
  bool haveId = false;
  std::u16string tip;
  for (size_t q = 0; q + 8 <= n;) {
    std::vector<uint8_t> h(p + q, p + q + 8);
    uint32_t len = LeAt(h, 4, 4);
    if (len > n - q - 8) break;
    std::vector<uint8_t> body(p + q + 8, p + q + 8 + len);
    if (LeAt(h, 2, 2) == rt::kCString)
      tip = Utf16Le(body);
    else if (!haveId && len >= 4)
      id = int32_t(LeAt(body, 0, 4)), haveId = true;
    q += 8 + size_t(len);
  }
  // Without both an id and a text there is nothing to attach.
  if (!haveId || tip.empty()) return;
  // The ids change while ExHyperlinkAtoms are read. Rebuilding the map only after such a change
  // keeps a long series of tags from searching the whole list each time.
  if (hyperlinkIdsChanged_) {
    hyperlinkById_.clear();
    for (Hyperlink* link : hyperlinkOrder_) hyperlinkById_.emplace(link->GetId(), link);  // the first wins
    hyperlinkIdsChanged_ = false;
  }
  auto it = hyperlinkById_.find(id);
  if (it != hyperlinkById_.end()) it->second->SetFriendlyName(tip);
}

}  // namespace

void Presentation::ImportDocument() {
  Guarded("Presentation::ImportDocument", [&] {
    // The pass lives for this call alone. Its orphans_ are destroyed with it, so boxes and actions
    // that no slide took do not reach the presentation.
    DocumentPass pass(*this, GetLog());
    pass.Run();
  });
}
