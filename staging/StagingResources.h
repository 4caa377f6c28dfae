// Resource ids of the pre-conversion library.
#pragma once

constexpr unsigned kStagingIconId = 19002;       // the icon of its message boxes
constexpr unsigned kPreparingDialogId = 19004;   // the progress window
constexpr int kPreparingProgressId = 19004;      // its progress bar
constexpr int kPreparingTextId = 19005;          // its text
constexpr unsigned kProductFolderStringId = 4;   // "Fenwright"
constexpr unsigned kFlash6QuestionStringId = 5;  // the Flash-6 question of the course structure
constexpr unsigned kCorrectTopicStringId = 7;    // "Click YES to correct this or NO to abort publish."
constexpr unsigned kFileLockedStringId = 8;      // a linked file held by another program
constexpr unsigned kBrokenLinkDialogId = 19000;  // "Broken Links Found"
constexpr int kBrokenLinkIgnoreId = 19000;
constexpr int kBrokenLinkIgnoreAllId = 19001;
constexpr int kBrokenLinkTextId = 19002;
constexpr int kBrokenLinkBrowseId = 19003;
constexpr unsigned kBrokenLinkIconId = 19003;
