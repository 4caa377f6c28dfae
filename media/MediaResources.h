// Identifiers and texts of the media import wizard.
#pragma once

// The wizard frame.
inline constexpr unsigned kImportWizardTemplate = 29012;
inline constexpr int kWizardNextId = 29009, kWizardCancelId = 29001, kWizardHelpId = 29002,
                     kWizardPreviousId = 29010, kWizardBoundsId = 29016;

// The file-list page.
inline constexpr unsigned kFilesPageTemplate = 29013;
// These numbers are not unique across kinds: 29012 and 29013 are also the templates of the frame
// and of this page, and the image page gives 29011 and 29012 to its own instructions. A lookup by
// number needs the right page and kind.
inline constexpr int kInstruction1Id = 29011, kInstruction2Id = 29012, kInstruction3Id = 29013;
inline constexpr int kFileListId = 1019, kBrowseId = 29005, kMoveUpId = 29003, kMoveDownId = 29004,
                     kRemoveId = 29007;

// The image page.
inline constexpr unsigned kImagePageTemplate = 29014;
inline constexpr int kImageInstruction1Id = 29011, kImageInstruction2Id = 29012;
inline constexpr int kTitlePrefixId = 1020, kFitToSlideId = 1002, kPreviewId = 1021;
// The edits and spins do not run in parallel: left is 1005 and 1010, top 1003 and 1012, right 1004
// and 1011. A spin's number cannot be had by adding a fixed offset to its edit's.
inline constexpr int kLeftEditId = 1005, kTopEditId = 1003, kRightEditId = 1004, kBottomEditId = 1006;
inline constexpr int kLeftSpinId = 1010, kTopSpinId = 1012, kRightSpinId = 1011, kBottomSpinId = 1013;

// Icons.
inline constexpr int kMediaAppIcon = 130;
// Icon numbers overlap the control numbers above; 29007 is also kRemoveId.
inline constexpr int kIconNoFile = 29007, kIconHasAudio = 29008, kIconFileAssigned = 29011;
inline constexpr int kIconMoveUp = 29005, kIconMoveDown = 29004, kIconRemove = 144;

// Strings of the library's module, by number.
enum MediaString : unsigned {
  kStrAudioInstruction1 = 1,
  kStrAudioInstruction2 = 2,
  kStrImageInstruction1 = 3,
  kStrImageInstruction2 = 4,
  kStrAudioBrowseTitle = 5,
  kStrImageBrowseTitle = 6,
  kStrAudioSlidesHeader = 7,
  kStrAudioFileHeader = 8,
  kStrAudioPathHeader = 9,
  kStrImageNameHeader = 10,
  kStrImageFileHeader = 11,
  kStrImagePathHeader = 12,
  kStrImagePrefixHelp = 13,
  kStrImageMarginsHelp = 14,
  kStrImportImages = 15,
  kStrImportAudio = 16,
  // Number 17 is skipped, so this value has to be written out.
  kStrAudioInstruction3 = 18,
  kStrImageInstruction3 = 19,
};

// The import modes.
inline constexpr int kImportAudio = 0, kImportImages = 1;
