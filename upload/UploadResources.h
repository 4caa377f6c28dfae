// Resource and control identifiers of the upload library.
#pragma once

#include <cstdint>

inline constexpr unsigned kUploadDialogId = 8000;     // the upload's progress dialog
inline constexpr unsigned kHostCheckDialogId = 8001;  // the "please wait" window of the host check
inline constexpr unsigned kDownloadDialogId = 8002;   // the window of a download
inline constexpr int kUploadProgressId = 8000;        // progress bar of the upload dialog
inline constexpr int kHostCheckAnimationId = 8009;    // looping indicator of the host check
inline constexpr int kHostCheckTextId = 8010;         // its text
inline constexpr unsigned kHostCheckAviId = 8007;     // the animation the indicator stands for
inline constexpr unsigned kUploadIconId = 8008;       // the library's icon
inline constexpr int kDownloadAddressId = 8011;       // the address a download reads
inline constexpr int kDownloadReceivedId = 8012;      // how much of it has arrived
inline constexpr int kDownloadIndicatorId = 8013;     // looping indicator of a download

// Style bit of a progress bar that loops by itself instead of showing a position.
inline constexpr uint32_t kPbsMarquee = 0x08;
