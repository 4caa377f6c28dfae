// Record types of the presentation stream and of the drawings it holds, as
// the save code's record writers use them.
#pragma once

#include <cstdint>

namespace platform::powerpoint::rt {

// The document and its lists.
constexpr uint16_t kDocument = 0x03E8, kDocumentAtom = 0x03E9, kSlide = 0x03EE, kSlideAtom = 0x03EF,
                   kNotes = 0x03F0, kNotesAtom = 0x03F1, kEnvironment = 0x03F2, kSlidePersist = 0x03F3,
                   kMainMaster = 0x03F8, kSlideShowInfo = 0x03F9, kSlideViewInfo = 0x03FA;
// kDrawing holds a page's shapes: WriteNotesText takes it as a direct child of the notes record
// and searches below it for text boxes and the body placeholder; without one it changes nothing.
constexpr uint16_t kExObjList = 0x0409, kExObjListAtom = 0x040A, kDrawingGroup = 0x040B, kDrawing = 0x040C;
constexpr uint16_t kDocInfoList = 0x07D0, kSoundCollection = 0x07E4, kSoundCollectionAtom = 0x07E5,
                   kSound = 0x07E6, kSoundData = 0x07E7;
// A placeholder atom sits in a shape's kClientData. Find reads the byte at offset 4 of its body as
// the kind of placeholder, so a body shorter than five bytes is passed over.
constexpr uint16_t kExObjRefAtom = 0x0BC1, kPlaceholderAtom = 0x0BC3;
// One type serves several lists, told apart by the header's instance: WriteNotes takes instance 2
// as the notes list, so a match on kSlideList alone is not enough. The persist directory leads
// from a persist id to a record's place in the stream; a kSlidePersist atom carries that id in its
// first four bytes.
constexpr uint16_t kSlideList = 0x0FF0, kUserEdit = 0x0FF5, kPersistDirectory = 0x1772;

// Text.
constexpr uint16_t kOutlineTextRef = 0x0F9E, kTextHeader = 0x0F9F, kTextChars = 0x0FA0,
                   kStyleTextProp = 0x0FA1, kTextBytes = 0x0FA8, kTextSpecialInfo = 0x0FAA, kCString = 0x0FBA;

// External objects, links and actions.
constexpr uint16_t kExOleObjAtom = 0x0FC3, kExHyperlinkAtom = 0x0FD3, kExHyperlink = 0x0FD7,
                   kTxInteractiveInfoAtom = 0x0FDF, kExControl = 0x0FEE, kInteractiveInfo = 0x0FF2,
                   kInteractiveInfoAtom = 0x0FF3, kExControlAtom = 0x0FFB;
constexpr uint16_t kExMediaAtom = 0x1004, kExVideo = 0x1005, kExMIDIAudio = 0x100D,
                   kExWAVAudioEmbedded = 0x100F, kExWAVAudioLink = 0x1010, kExOleObjStg = 0x1011,
                   kExWAVAudioEmbeddedAtom = 0x1013;

// Old-model animation and tags.
constexpr uint16_t kAnimationInfoAtom = 0x0FF1, kAnimationInfo = 0x1014, kProgTags = 0x1388,
                   kProgStringTag = 0x1389, kProgBinaryTag = 0x138A, kBinaryTagData = 0x138B;

// Drawings.
constexpr uint16_t kDggContainer = 0xF000, kBStoreContainer = 0xF001, kDgContainer = 0xF002,
                   kSpgrContainer = 0xF003, kSpContainer = 0xF004, kDgg = 0xF006, kFbse = 0xF007,
                   kDg = 0xF008, kSpgr = 0xF009, kSp = 0xF00A, kFopt = 0xF00B, kClientTextbox = 0xF00D,
                   kChildAnchor = 0xF00F, kClientAnchor = 0xF010, kClientData = 0xF011;
// The values are no unbroken run: 0xF01C has no name here, so a test by range would also take in a
// type this list leaves out.
constexpr uint16_t kBlipEmf = 0xF01A, kBlipWmf = 0xF01B, kBlipJpeg = 0xF01D, kBlipPng = 0xF01E,
                   kBlipDib = 0xF01F;

// The timing records of the newer animation model.
constexpr uint16_t kCondition = 0xF125, kTimeNodeAtom = 0xF127, kConditionAtom = 0xF128, kBehavior = 0xF12A,
                   kBehaviorAtom = 0xF133, kVisualElement = 0xF13C, kPropertyList = 0xF13D, kVariant = 0xF142,
                   kExtTimeNode = 0xF144, kVisualShapeAtom = 0x2AFB;

}  // namespace platform::powerpoint::rt
