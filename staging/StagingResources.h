// Resource ids of the pre-conversion library.
#pragma once

constexpr unsigned kStagingIconId = 19002;      // the icon of its message boxes
constexpr unsigned kPreparingDialogId = 19004;  // the progress window
constexpr int kPreparingProgressId = 19004;     // its progress bar
constexpr int kPreparingTextId = 19005;         // its text
constexpr unsigned kProductFolderStringId = 4;  // "Fenwright"
