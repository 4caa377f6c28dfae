/*
 * Reads record headers and bodies from a stream and turns record type numbers into readable
 * labels. A caller gets a header from ReadRecordHeader and passes it to ReadRecordBody, which
 * relies on the stream standing right behind that header. The header's length steers this walk;
 * its type matters only for the label that RecordTypeName builds from a fixed table. Apart from
 * that table nothing is kept between calls: the position of the stream is the whole state.
 */
#include "converter/reader/RecordHeader.h"

#include <cstdio>
#include <map>
#include "shared/ByteOrder.h"

// Decodes the little-endian header: two bytes of version and instance, two of type, four of
// length. The bytes 0F 00 E8 03 10 00 00 00 give verInstance 0x000F, type 0x03E8 and length 16.
// The length is passed on as the file claims it, with no test against what the stream still holds.
bool ReadRecordHeader(DocStream& stream, RecordHeader& header) {
  uint8_t b[kRecordHeaderSize];
  // Testing first means that a short tail is not consumed and the header keeps its old values, so
  // a caller must not use it after false.
  if (stream.Left() < kRecordHeaderSize) return false;
  stream.Read(b, kRecordHeaderSize);
  header.verInstance = Le16(b);
  header.type = Le16(b + 2);
  header.length = Le32(b + 4);
  return true;
}

// Copies as much of the body as fits and returns the number of bytes the stream delivered. That
// can be less than the length because the buffer is smaller or because the stream ended, so a
// caller that needs the whole body must compare it with header.length. The rest of the buffer is
// not set here.
size_t ReadRecordBody(DocStream& stream, const RecordHeader& header, void* buffer, size_t bufferSize) {
  size_t want = header.length < bufferSize ? header.length : bufferSize;
  size_t got = stream.Read(buffer, want);
  // The part that did not fit is skipped so that the next header is read from the right place: a
  // body of 100 bytes read into 80 needs a seek over 20 more. When the body fits, the read alone
  // has moved past it.
  if (header.length > want) stream.Seek(int64_t(header.length - want), DocStream::Origin::Current);
  return got;
}

uint64_t StreamLength(const DocStream& stream) { return stream.Size(); }

namespace {

// The table is built on the first call and lives until the program ends, so the reference stays
// valid for callers and the lookup works during static initialisation too.
const std::map<uint16_t, const char*>& Names() {
  // Numbers are unique here but names are not: GuideAtom stands under 0x03FB and 0x2EEB, and
  // OutlineTextProps11Container under 0x0FB6 and 0x3715, so a name cannot be turned back into a
  // number. A new entry needs an unused number, as a map keeps only one entry for a repeated key
  // and gives no warning. The map sorts by number itself; the order of the list has no effect.
  static const std::map<uint16_t, const char*> names = {
      {0x03E8, "DocumentContainer"}, {0x03E9, "DocumentAtom"}, {0x03EA, "EndDocumentAtom"},
      {0x03EE, "SlideContainer"}, {0x03EF, "SlideAtom"}, {0x03F0, "NotesContainer"},
      {0x03F1, "NotesAtom"}, {0x03F2, "EnvironmentContainer"}, {0x03F3, "SlidePersistAtom"},
      {0x03F8, "MainMasterContainer"}, {0x03F9, "SlideShowSlideInfoAtom"}, {0x03FA, "SlideViewInfoContainer"},
      {0x03FB, "GuideAtom"}, {0x03FD, "ViewInfoAtom"}, {0x03FE, "SlideViewInfoAtom"},
      {0x03FF, "VbaInfoContainer"}, {0x0400, "VbaInfoAtom"}, {0x0401, "SSDocInfoAtom"},
      {0x0402, "SummaryContainer"}, {0x0406, "DocRoutingSlipAtom"}, {0x0407, "OutlineViewInfoContainer"},
      {0x0408, "SorterViewInfoContainer"}, {0x0409, "ExObjListContainer"}, {0x040A, "ExObjListAtom"},
      {0x040B, "PPDrawingGroupContainer"}, {0x040C, "PPDrawingContainer"}, {0x0410, "RoundTripThemeAtom"},
      {0x0414, "NamedShowsContainer"}, {0x0415, "NamedShowContainer"}, {0x0416, "NamedShowSlidesAtom"},
      {0x0417, "NotesTextViewInfoContainer"}, {0x0418, "NormalViewSetInfoContainer"},
      {0x0419, "NormalViewSetInfoAtom"}, {0x041C, "RoundTripOriginalMainMasterId12Atom"},
      {0x041D, "RoundTripCompositeMasterId12Atom"}, {0x041E, "RoundTripContentMasterInfo12Atom"},
      {0x0422, "RoundTripContentMasterId12Atom"}, {0x0423, "RoundTripShapeCheckSumForCustomLayouts12Atom"},
      {0x0424, "RoundTripNotesMasterTextStyles12Atom"}, {0x0425, "RoundTripCustomTableStyles12Atom"},
      {0x07D0, "ListContainer"}, {0x07D5, "FontCollectionContainer"}, {0x07E3, "BookmarkCollectionContainer"},
      {0x07E4, "SoundCollectionContainer"}, {0x07E5, "SoundCollectionAtom"}, {0x07E6, "SoundContainer"},
      {0x07E7, "SoundDataBlob"}, {0x07E9, "BookmarkSeedAtom"}, {0x07F0, "ColorSchemeAtom"},
      {0x07F8, "BlipCollection9Container"}, {0x07F9, "BlipEntityAtom"}, {0x0BC1, "ExObjRefAtom"},
      {0x0BC3, "OEPlaceholderAtom"}, {0x0BDD, "GridSpacing10Atom"}, {0x0F9E, "OutlineTextRefAtom"},
      {0x0F9F, "TextHeaderAtom"}, {0x0FA0, "TextCharsAtom"}, {0x0FA1, "StyleTextPropAtom"},
      {0x0FA2, "MasterTextPropAtom"}, {0x0FA3, "TextMasterStyleAtom"}, {0x0FA4, "TextCharFormatExceptionAtom"},
      {0x0FA5, "TextParagraphFormatExceptionAtom"}, {0x0FA6, "TextRulerAtom"}, {0x0FA7, "TextBookmarkAtom"},
      {0x0FA8, "TextBytesAtom"}, {0x0FA9, "TextSpecialInfoDefaultAtom"}, {0x0FAA, "TextSpecialInfoAtom"},
      {0x0FAB, "DefaultRulerAtom"}, {0x0FAC, "StyleTextProp9Atom"}, {0x0FAD, "TextMasterStyle9Atom"},
      {0x0FAE, "OutlineTextProps9Container"}, {0x0FAF, "OutlineTextPropsHeaderExAtom"},
      {0x0FB1, "TextDefaults9Atom"}, {0x0FB2, "StyleTextProp10Atom"}, {0x0FB3, "TextMasterStyle10Atom"},
      {0x0FB4, "OutlineTextProps10Container"}, {0x0FB5, "TextDefaults10Atom"},
      {0x0FB6, "OutlineTextProps11Container"}, {0x0FB7, "FontEntityAtom"}, {0x0FB8, "FontEmbedDataBlob"},
      {0x0FBA, "CString"}, {0x0FC1, "MetaFile"}, {0x0FC3, "ExOleObjAtom"}, {0x0FC8, "KinsokuContainer"},
      {0x0FC9, "HandoutContainer"}, {0x0FCC, "ExOleEmbedContainer"}, {0x0FCD, "ExOleEmbedAtom"},
      {0x0FCE, "ExOleLinkContainer"}, {0x0FD0, "BookmarkEntityAtom"}, {0x0FD1, "ExOleLinkAtom"},
      {0x0FD2, "KinsokuAtom"}, {0x0FD3, "ExHyperlinkAtom"}, {0x0FD7, "ExHyperlinkContainer"},
      {0x0FD8, "SlideNumberMCAtom"}, {0x0FD9, "HeadersFootersContainer"}, {0x0FDA, "HeadersFootersAtom"},
      {0x0FDF, "TextInteractiveInfoAtom"}, {0x0FE4, "ExHyperlink9Container"}, {0x0FE7, "RecolorInfoAtom"},
      {0x0FEE, "ExControlContainer"}, {0x0FF0, "SlideListWithTextContainer"}, {0x0FF1, "AnimationInfoAtom"},
      {0x0FF2, "InteractiveInfoContainer"}, {0x0FF3, "InteractiveInfoAtom"}, {0x0FF5, "UserEditAtom"},
      {0x0FF6, "CurrentUserAtom"}, {0x0FF7, "DateTimeMCAtom"}, {0x0FF8, "GenericDateMCAtom"},
      {0x0FF9, "HeaderMCAtom"}, {0x0FFA, "FooterMCAtom"}, {0x0FFB, "ExControlAtom"},
      {0x1004, "ExMediaAtom"}, {0x1005, "ExVideoContainer"}, {0x1006, "ExAviMovieContainer"},
      {0x1007, "ExMCIMovieContainer"}, {0x100D, "ExMIDIAudioContainer"}, {0x100E, "ExCDAudioContainer"},
      {0x100F, "ExWAVAudioEmbeddedContainer"}, {0x1010, "ExWAVAudioLinkContainer"}, {0x1011, "ExOleObjStgCompressedAtom"},
      {0x1012, "ExCDAudioAtom"}, {0x1013, "ExWAVAudioEmbeddedAtom"}, {0x1014, "AnimationInfoContainer"},
      {0x1015, "RtfDateTimeMetaCharAtom"}, {0x1388, "ProgTagsContainer"}, {0x1389, "ProgStringTagContainer"},
      {0x138A, "ProgBinaryTagContainer"}, {0x138B, "BinaryTagDataBlob"}, {0x1770, "PrintOptionsAtom"},
      {0x1771, "PersistDirectoryEntry"}, {0x1772, "PersistDirectoryAtom"}, {0x177A, "PresentationAdvisorFlags9Atom"},
      {0x177B, "HtmlDocInfo9Atom"}, {0x177C, "HtmlPublishInfoAtom"}, {0x177D, "HtmlPublishInfo9Container"},
      {0x177E, "BroadcastDocInfo9Container"}, {0x177F, "BroadcastDocInfo9Atom"}, {0x1784, "EnvelopeFlags9Atom"},
      {0x1785, "EnvelopeData9Atom"}, {0x2AFB, "VisualShapeAtom"}, {0x2B00, "HashCodeAtom"},
      {0x2B01, "VisualPageAtom"}, {0x2B02, "BuildListContainer"}, {0x2B03, "BuildAtom"},
      {0x2B04, "ChartBuildContainer"}, {0x2B05, "DiagramBuildContainer"}, {0x2B06, "ParaBuildContainer"},
      {0x2B07, "LevelInfoAtom"}, {0x2B08, "RoundTripAnimationAtom12Atom"}, {0x2B09, "RoundTripAnimationHashAtom12Atom"},
      {0x2B0B, "SlideFlags10Atom"}, {0x2B0D, "SlideTime10Atom"}, {0x2EEB, "GuideAtom"},
      {0x2EEE, "CommentIndex10Container"}, {0x2EEF, "Comment10Container"}, {0x2EF0, "Comment10Atom"},
      {0x2F14, "DocToolbarStates10Atom"}, {0x2F15, "PhotoAlbumInfo10Atom"}, {0x3714, "SmartTagStore11Container"},
      {0x3715, "OutlineTextProps11Container"},
      {0xF000, "OfficeArtDggContainer"}, {0xF001, "OfficeArtBStoreContainer"}, {0xF002, "OfficeArtDgContainer"},
      {0xF003, "OfficeArtSpgrContainer"}, {0xF004, "OfficeArtSpContainer"}, {0xF005, "OfficeArtSolverContainer"},
      {0xF006, "OfficeArtFDGGBlock"}, {0xF007, "OfficeArtFBSE"}, {0xF008, "OfficeArtFDG"},
      {0xF009, "OfficeArtFSPGR"}, {0xF00A, "OfficeArtFSP"}, {0xF00B, "OfficeArtFOPT"},
      {0xF00D, "OfficeArtClientTextbox"}, {0xF00F, "OfficeArtChildAnchor"}, {0xF010, "OfficeArtClientAnchor"},
      {0xF011, "OfficeArtClientData"}, {0xF012, "OfficeArtFConnectorRule"}, {0xF118, "OfficeArtFRITContainer"},
      {0xF11A, "OfficeArtColorMRUContainer"}, {0xF11D, "OfficeArtFPSPL"}, {0xF11E, "OfficeArtSplitMenuColorContainer"},
      {0xF121, "OfficeArtSecondaryFOPT"}, {0xF122, "OfficeArtTertiaryFOPT"}, {0xF125, "TimeConditionContainer"},
      {0xF127, "TimeNodeAtom"}, {0xF128, "TimeConditionAtom"}, {0xF129, "TimeModifierAtom"},
      {0xF12A, "TimeBehaviorContainer"}, {0xF12B, "TimeAnimateBehaviorContainer"}, {0xF12C, "TimeColorBehaviorContainer"},
      {0xF12D, "TimeEffectBehaviorContainer"}, {0xF12E, "TimeMotionBehaviorContainer"},
      {0xF12F, "TimeRotationBehaviorContainer"}, {0xF130, "TimeScaleBehaviorContainer"},
      {0xF131, "TimeSetBehaviorContainer"}, {0xF132, "TimeCommandBehaviorContainer"}, {0xF133, "TimeBehaviorAtom"},
      {0xF134, "TimeAnimateBehaviorAtom"}, {0xF135, "TimeColorBehaviorAtom"}, {0xF136, "TimeEffectBehaviorAtom"},
      {0xF137, "TimeMotionBehaviorAtom"}, {0xF138, "TimeRotationBehaviorAtom"}, {0xF139, "TimeScaleBehaviorAtom"},
      {0xF13A, "TimeSetBehaviorAtom"}, {0xF13B, "TimeCommandBehaviorAtom"}, {0xF13C, "ClientVisualElementContainer"},
      {0xF13D, "TimeIterateDataAtom"}, {0xF13E, "TimeSequenceDataAtom"}, {0xF13F, "TimePropertyList4TimeNodeContainer"},
      {0xF140, "TimeAnimationValueListContainer"}, {0xF141, "TimeVariantList"}, {0xF142, "TimeVariant"},
      {0xF143, "TimeAnimationValueAtom"}, {0xF144, "ExtTimeNodeContainer"}, {0xF145, "TimeSubEffectContainer"},
  };
  return names;
}

}  // namespace

// The number is part of the label even when a name is known, since names repeat and a type without
// an entry must still be recognisable: 0x03E8 gives "0x03E8 DocumentContainer", 0x1234 just
// "0x1234".
std::string RecordTypeName(uint16_t type) {
  // The prefix, four digits for any 16-bit type and the terminator take 7 of these bytes.
  char buf[16];
  snprintf(buf, sizeof buf, "0x%04X", type);
  auto it = Names().find(type);
  return it == Names().end() ? std::string(buf) : std::string(buf) + " " + it->second;
}
