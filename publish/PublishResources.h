// Dialog templates, control ids and resource ids of the publishing library.
#pragma once

// The Publish Presentation dialog.
inline constexpr unsigned kPublishDialogId = 133;
// Control ids are unique only within their dialog: 1005 is the zip option here and the step bar in
// the progress dialog. Each must therefore be used with the window it belongs to, and must agree
// with that dialog's template.
inline constexpr int kIdcTitle = 1000;
inline constexpr int kIdcLocation = 1001;
inline constexpr int kIdcBrowse = 1002;
inline constexpr int kIdcOptions = 1003;
inline constexpr int kIdcLms = 1004;
inline constexpr int kIdcZip = 1005;
inline constexpr int kIdcHelp = 1006;
inline constexpr int kIdcPublishOk = 1007;
inline constexpr int kIdcPublishCancel = 1008;
inline constexpr int kIdcCdAutorun = 1009;
inline constexpr int kIdcPodcast = 1010;
inline constexpr int kIdcNormal = 1011;
inline constexpr int kIdcMaximized = 1012;
inline constexpr int kIdcLayoutLock = 1013;
inline constexpr int kIdcSkin = 1021;
inline constexpr int kIdcLabelTheme = 1022;
inline constexpr int kIdcSkinLabel = 1024;
inline constexpr int kIdcThemeLabel = 1025;
inline constexpr int kIdcLayoutLabel = 1028;
inline constexpr int kIdcLocationLabel = 1029;
inline constexpr int kIdcTitleLabel = 1030;

// The Conversion Progress dialog.
inline constexpr unsigned kConversionDialogId = 130;
inline constexpr int kIdcConversionCancel = 2;
inline constexpr int kIdcView = 3;
// From here to 1008 the values repeat those of the publish dialog, so a mix-up of the two sets
// compiles and reaches the wrong control.
inline constexpr int kIdcStepBar = 1005;
inline constexpr int kIdcOverallBar = 1006;
inline constexpr int kIdcStatus = 1007;
inline constexpr int kIdcOverallLabel = 1008;

// OutputApp hands this id to the application object.
inline constexpr unsigned kOutputIconId = 128;
inline constexpr unsigned kBrowseBitmapId = 135;
inline constexpr int kConversionTimerId = 1;
// In milliseconds, which makes about ten ticks a second.
inline constexpr int kConversionTimerMs = 100;
