// Every record type of a .ppt file the suite knows, with the name the file
// format gives it: one table for the readers and writers of the records, the
// traces, the record dump and the list of unknown record types. Code that
// tests a type uses the enum:
//   if (h.type == rt::kUserEditAtom) ...
#pragma once

#include <cstdint>
#include <string>

// X(name, code) for a type called by its name; Y(identifier, code, "name")
// for a name the format gives to two codes (the second keeps its code in its
// identifier).
#define FW_RECORD_TYPES(X, Y)                                                \
  X(DocumentContainer, 0x03E8)                                               \
  X(DocumentAtom, 0x03E9)                                                    \
  X(EndDocumentAtom, 0x03EA)                                                 \
  X(SlideContainer, 0x03EE)                                                  \
  X(SlideAtom, 0x03EF)                                                       \
  X(NotesContainer, 0x03F0)                                                  \
  X(NotesAtom, 0x03F1)                                                       \
  X(EnvironmentContainer, 0x03F2)                                            \
  X(SlidePersistAtom, 0x03F3)                                                \
  X(MainMasterContainer, 0x03F8)                                             \
  X(SlideShowSlideInfoAtom, 0x03F9)                                          \
  X(SlideViewInfoContainer, 0x03FA)                                          \
  X(GuideAtom, 0x03FB)                                                       \
  X(ViewInfoAtom, 0x03FD)                                                    \
  X(SlideViewInfoAtom, 0x03FE)                                               \
  X(VbaInfoContainer, 0x03FF)                                                \
  X(VbaInfoAtom, 0x0400)                                                     \
  X(SSDocInfoAtom, 0x0401)                                                   \
  X(SummaryContainer, 0x0402)                                                \
  X(DocRoutingSlipAtom, 0x0406)                                              \
  X(OutlineViewInfoContainer, 0x0407)                                        \
  X(SorterViewInfoContainer, 0x0408)                                         \
  X(ExObjListContainer, 0x0409)                                              \
  X(ExObjListAtom, 0x040A)                                                   \
  X(PPDrawingGroupContainer, 0x040B)                                         \
  X(PPDrawingContainer, 0x040C)                                              \
  X(RoundTripThemeAtom, 0x0410)                                              \
  X(NamedShowsContainer, 0x0414)                                             \
  X(NamedShowContainer, 0x0415)                                              \
  X(NamedShowSlidesAtom, 0x0416)                                             \
  X(NotesTextViewInfoContainer, 0x0417)                                      \
  X(NormalViewSetInfoContainer, 0x0418)                                      \
  X(NormalViewSetInfoAtom, 0x0419)                                           \
  X(RoundTripOriginalMainMasterId12Atom, 0x041C)                             \
  X(RoundTripCompositeMasterId12Atom, 0x041D)                                \
  X(RoundTripContentMasterInfo12Atom, 0x041E)                                \
  X(RoundTripContentMasterId12Atom, 0x0422)                                  \
  X(RoundTripShapeCheckSumForCustomLayouts12Atom, 0x0423)                    \
  X(RoundTripNotesMasterTextStyles12Atom, 0x0424)                            \
  X(RoundTripCustomTableStyles12Atom, 0x0425)                                \
  X(ListContainer, 0x07D0)                                                   \
  X(FontCollectionContainer, 0x07D5)                                         \
  X(BookmarkCollectionContainer, 0x07E3)                                     \
  X(SoundCollectionContainer, 0x07E4)                                        \
  X(SoundCollectionAtom, 0x07E5)                                             \
  X(SoundContainer, 0x07E6)                                                  \
  X(SoundDataBlob, 0x07E7)                                                   \
  X(BookmarkSeedAtom, 0x07E9)                                                \
  X(ColorSchemeAtom, 0x07F0)                                                 \
  X(BlipCollection9Container, 0x07F8)                                        \
  X(BlipEntityAtom, 0x07F9)                                                  \
  X(ExObjRefAtom, 0x0BC1)                                                    \
  X(OEPlaceholderAtom, 0x0BC3)                                              \
  X(OEShapeAtom, 0x0BDB)                                               \
  X(GridSpacing10Atom, 0x0BDD)                                               \
  X(OutlineTextRefAtom, 0x0F9E)                                              \
  X(TextHeaderAtom, 0x0F9F)                                                  \
  X(TextCharsAtom, 0x0FA0)                                                   \
  X(StyleTextPropAtom, 0x0FA1)                                               \
  X(MasterTextPropAtom, 0x0FA2)                                              \
  X(TextMasterStyleAtom, 0x0FA3)                                             \
  X(TextCharFormatExceptionAtom, 0x0FA4)                                     \
  X(TextParagraphFormatExceptionAtom, 0x0FA5)                                \
  X(TextRulerAtom, 0x0FA6)                                                   \
  X(TextBookmarkAtom, 0x0FA7)                                                \
  X(TextBytesAtom, 0x0FA8)                                                   \
  X(TextSpecialInfoDefaultAtom, 0x0FA9)                                      \
  X(TextSpecialInfoAtom, 0x0FAA)                                             \
  X(DefaultRulerAtom, 0x0FAB)                                                \
  X(StyleTextProp9Atom, 0x0FAC)                                              \
  X(TextMasterStyle9Atom, 0x0FAD)                                            \
  X(OutlineTextProps9Container, 0x0FAE)                                      \
  X(OutlineTextPropsHeaderExAtom, 0x0FAF)                                    \
  X(TextDefaults9Atom, 0x0FB1)                                               \
  X(StyleTextProp10Atom, 0x0FB2)                                             \
  X(TextMasterStyle10Atom, 0x0FB3)                                           \
  X(OutlineTextProps10Container, 0x0FB4)                                     \
  X(TextDefaults10Atom, 0x0FB5)                                              \
  X(OutlineTextProps11Container, 0x0FB6)                                     \
  X(FontEntityAtom, 0x0FB7)                                                  \
  X(FontEmbedDataBlob, 0x0FB8)                                               \
  X(CString, 0x0FBA)                                                         \
  X(MetaFile, 0x0FC1)                                                        \
  X(ExOleObjAtom, 0x0FC3)                                                    \
  X(KinsokuContainer, 0x0FC8)                                                \
  X(HandoutContainer, 0x0FC9)                                                \
  X(ExOleEmbedContainer, 0x0FCC)                                             \
  X(ExOleEmbedAtom, 0x0FCD)                                                  \
  X(ExOleLinkContainer, 0x0FCE)                                              \
  X(BookmarkEntityAtom, 0x0FD0)                                              \
  X(ExOleLinkAtom, 0x0FD1)                                                   \
  X(KinsokuAtom, 0x0FD2)                                                     \
  X(ExHyperlinkAtom, 0x0FD3)                                                 \
  X(ExHyperlinkContainer, 0x0FD7)                                            \
  X(SlideNumberMCAtom, 0x0FD8)                                               \
  X(HeadersFootersContainer, 0x0FD9)                                         \
  X(HeadersFootersAtom, 0x0FDA)                                              \
  X(TextInteractiveInfoAtom, 0x0FDF)                                         \
  X(ExHyperlink9Container, 0x0FE4)                                           \
  X(RecolorInfoAtom, 0x0FE7)                                                 \
  X(ExControlContainer, 0x0FEE)                                              \
  X(SlideListWithTextContainer, 0x0FF0)                                      \
  X(AnimationInfoAtom, 0x0FF1)                                               \
  X(InteractiveInfoContainer, 0x0FF2)                                        \
  X(InteractiveInfoAtom, 0x0FF3)                                             \
  X(UserEditAtom, 0x0FF5)                                                    \
  X(CurrentUserAtom, 0x0FF6)                                                 \
  X(DateTimeMCAtom, 0x0FF7)                                                  \
  X(GenericDateMCAtom, 0x0FF8)                                               \
  X(HeaderMCAtom, 0x0FF9)                                                    \
  X(FooterMCAtom, 0x0FFA)                                                    \
  X(ExControlAtom, 0x0FFB)                                                   \
  X(ExMediaAtom, 0x1004)                                                     \
  X(ExVideoContainer, 0x1005)                                                \
  X(ExAviMovieContainer, 0x1006)                                             \
  X(ExMCIMovieContainer, 0x1007)                                             \
  X(ExMIDIAudioContainer, 0x100D)                                            \
  X(ExCDAudioContainer, 0x100E)                                              \
  X(ExWAVAudioEmbeddedContainer, 0x100F)                                     \
  X(ExWAVAudioLinkContainer, 0x1010)                                         \
  X(ExOleObjStgCompressedAtom, 0x1011)                                       \
  X(ExCDAudioAtom, 0x1012)                                                   \
  X(ExWAVAudioEmbeddedAtom, 0x1013)                                          \
  X(AnimationInfoContainer, 0x1014)                                          \
  X(RtfDateTimeMetaCharAtom, 0x1015)                                         \
  X(ProgTagsContainer, 0x1388)                                               \
  X(ProgStringTagContainer, 0x1389)                                          \
  X(ProgBinaryTagContainer, 0x138A)                                          \
  X(BinaryTagDataBlob, 0x138B)                                               \
  X(PrintOptionsAtom, 0x1770)                                                \
  X(PersistDirectoryEntry, 0x1771)                                           \
  X(PersistDirectoryAtom, 0x1772)                                            \
  X(PresentationAdvisorFlags9Atom, 0x177A)                                   \
  X(HtmlDocInfo9Atom, 0x177B)                                                \
  X(HtmlPublishInfoAtom, 0x177C)                                             \
  X(HtmlPublishInfo9Container, 0x177D)                                       \
  X(BroadcastDocInfo9Container, 0x177E)                                      \
  X(BroadcastDocInfo9Atom, 0x177F)                                           \
  X(EnvelopeFlags9Atom, 0x1784)                                              \
  X(EnvelopeData9Atom, 0x1785)                                               \
  X(VisualShapeAtom, 0x2AFB)                                                 \
  X(HashCodeAtom, 0x2B00)                                                    \
  X(VisualPageAtom, 0x2B01)                                                  \
  X(BuildListContainer, 0x2B02)                                              \
  X(BuildAtom, 0x2B03)                                                       \
  X(ChartBuildContainer, 0x2B04)                                             \
  X(DiagramBuildContainer, 0x2B05)                                           \
  X(ParaBuildContainer, 0x2B06)                                              \
  X(LevelInfoAtom, 0x2B07)                                                   \
  X(RoundTripAnimationAtom12Atom, 0x2B08)                                    \
  X(RoundTripAnimationHashAtom12Atom, 0x2B09)                                \
  X(SlideFlags10Atom, 0x2B0B)                                                \
  X(SlideTime10Atom, 0x2B0D)                                                 \
  Y(GuideAtom_2EEB, 0x2EEB, "GuideAtom")                                     \
  X(CommentIndex10Container, 0x2EEE)                                         \
  X(Comment10Container, 0x2EEF)                                              \
  X(Comment10Atom, 0x2EF0)                                                   \
  X(DocToolbarStates10Atom, 0x2F14)                                          \
  X(PhotoAlbumInfo10Atom, 0x2F15)                                            \
  X(SmartTagStore11Container, 0x3714)                                        \
  Y(OutlineTextProps11Container_3715, 0x3715, "OutlineTextProps11Container") \
  X(OfficeArtDggContainer, 0xF000)                                           \
  X(OfficeArtBStoreContainer, 0xF001)                                        \
  X(OfficeArtDgContainer, 0xF002)                                            \
  X(OfficeArtSpgrContainer, 0xF003)                                          \
  X(OfficeArtSpContainer, 0xF004)                                            \
  X(OfficeArtSolverContainer, 0xF005)                                        \
  X(OfficeArtFDGGBlock, 0xF006)                                              \
  X(OfficeArtFBSE, 0xF007)                                                   \
  X(OfficeArtFDG, 0xF008)                                                    \
  X(OfficeArtFSPGR, 0xF009)                                                  \
  X(OfficeArtFSP, 0xF00A)                                                    \
  X(OfficeArtFOPT, 0xF00B)                                                   \
  X(OfficeArtClientTextbox, 0xF00D)                                          \
  X(OfficeArtChildAnchor, 0xF00F)                                            \
  X(OfficeArtClientAnchor, 0xF010)                                           \
  X(OfficeArtClientData, 0xF011)                                             \
  X(OfficeArtFConnectorRule, 0xF012)                                         \
  X(OfficeArtBlipEMF, 0xF01A)                                                \
  X(OfficeArtBlipWMF, 0xF01B)                                                \
  X(OfficeArtBlipJPEG, 0xF01D)                                               \
  X(OfficeArtBlipPNG, 0xF01E)                                                \
  X(OfficeArtBlipDIB, 0xF01F)                                                \
  X(OfficeArtFRITContainer, 0xF118)                                          \
  X(OfficeArtColorMRUContainer, 0xF11A)                                      \
  X(OfficeArtFPSPL, 0xF11D)                                                  \
  X(OfficeArtSplitMenuColorContainer, 0xF11E)                                \
  X(OfficeArtSecondaryFOPT, 0xF121)                                          \
  X(OfficeArtTertiaryFOPT, 0xF122)                                           \
  X(TimeConditionContainer, 0xF125)                                          \
  X(TimeNodeAtom, 0xF127)                                                    \
  X(TimeConditionAtom, 0xF128)                                               \
  X(TimeModifierAtom, 0xF129)                                                \
  X(TimeBehaviorContainer, 0xF12A)                                           \
  X(TimeAnimateBehaviorContainer, 0xF12B)                                    \
  X(TimeColorBehaviorContainer, 0xF12C)                                      \
  X(TimeEffectBehaviorContainer, 0xF12D)                                     \
  X(TimeMotionBehaviorContainer, 0xF12E)                                     \
  X(TimeRotationBehaviorContainer, 0xF12F)                                   \
  X(TimeScaleBehaviorContainer, 0xF130)                                      \
  X(TimeSetBehaviorContainer, 0xF131)                                        \
  X(TimeCommandBehaviorContainer, 0xF132)                                    \
  X(TimeBehaviorAtom, 0xF133)                                                \
  X(TimeAnimateBehaviorAtom, 0xF134)                                         \
  X(TimeColorBehaviorAtom, 0xF135)                                           \
  X(TimeEffectBehaviorAtom, 0xF136)                                          \
  X(TimeMotionBehaviorAtom, 0xF137)                                          \
  X(TimeRotationBehaviorAtom, 0xF138)                                        \
  X(TimeScaleBehaviorAtom, 0xF139)                                           \
  X(TimeSetBehaviorAtom, 0xF13A)                                             \
  X(TimeCommandBehaviorAtom, 0xF13B)                                         \
  X(ClientVisualElementContainer, 0xF13C)                                    \
  X(TimePropertyList4TimeNodeContainer, 0xF13D)                              \
  X(TimeVariantList, 0xF13E)                                                 \
  X(TimeAnimationValueListContainer, 0xF13F)                                 \
  X(TimeIterateDataAtom, 0xF140)                                             \
  X(TimeSequenceDataAtom, 0xF141)                                            \
  X(TimeVariant, 0xF142)                                                     \
  X(TimeAnimationValueAtom, 0xF143)                                          \
  X(ExtTimeNodeContainer, 0xF144)                                            \
  X(TimeSubEffectContainer, 0xF145)

namespace formats::ppt {

namespace rt {

// The ## operator joins k to the name, so X(UserEditAtom, 0x0FF5) becomes kUserEditAtom = 0x0FF5,.
// A row added to the table thus gains its constant and its printed name together, with no second
// list to keep in step.
#define FW_RECORD_TYPE_X(name, code) k##name = code,
// Uses the identifier and ignores the text, which matters only to the name table.
// Y(GuideAtom_2EEB, 0x2EEB, "GuideAtom") becomes kGuideAtom_2EEB = 0x2EEB, and so does not clash
// with kGuideAtom, which the X row for 0x03FB defines. An X row in its place would define
// kGuideAtom twice and fail to compile.
#define FW_RECORD_TYPE_Y(ident, code, name) k##ident = code,
// The enum is unscoped, so a constant compares directly with the uint16_t type of a record header
// and passes as a uint16_t argument without a cast. The fixed underlying type makes the compiler
// reject a code above 0xFFFF, which also keeps each code within the index range of the name
// look-up. Identifiers must be unique, but two of them with the same code would compile without
// complaint, and the name table would then keep the later row. Both helper macros are undefined
// after this line, because the source file with the name table defines them again with other
// bodies.
enum Type : uint16_t { FW_RECORD_TYPES(FW_RECORD_TYPE_X, FW_RECORD_TYPE_Y) };
#undef FW_RECORD_TYPE_X
#undef FW_RECORD_TYPE_Y

}  // namespace rt

// The type's name ("UserEditAtom"), or null for a type the table does not
// hold.
const char* RecordTypeLabel(uint16_t type);
// "0x0FF5 UserEditAtom" style name of a record type for traces and dumps
// ("0x1234" alone for a type the table does not hold).
std::string RecordTypeName(uint16_t type);

}  // namespace formats::ppt
