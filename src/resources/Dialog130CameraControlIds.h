// Control ids of the camera control page (dialog 130), each named once for the
// template, the page and the tests.
#pragma once

namespace resources::camera_control {

// Numbers the page's controls so that the layout table and the code that handles them agree. A
// number is unique within this dialog only: 1112 is kMenuSet here and kModelList on the camera
// parameter page, so a lookup has to start from the right window.
inline constexpr int kProtocolGroup = 1016;
inline constexpr int kRadioHitachi = 1017;
inline constexpr int kRadioPelcoD = 1018;
inline constexpr int kRadioVisca = 1019;
// Not next to the other three. The span from kRadioHitachi to here, 1017 to 1026, also takes in
// the zoom and focus ids 1020 to 1025, so it cannot serve as a range of radio buttons.
inline constexpr int kRadioCustom = 1026;

inline constexpr int kAddressGroup = 1165;
inline constexpr int kAddressEdit = 1060;
inline constexpr int kAddressUpdate = 1166;

inline constexpr int kZoomGroup = 1020;
inline constexpr int kZoomTele = 1021;
inline constexpr int kZoomWide = 1022;

inline constexpr int kFocusGroup = 1023;
inline constexpr int kFocusFar = 1024;
inline constexpr int kFocusNear = 1025;

inline constexpr int kDirectionGroup = 1050;
// The arrows use 1106, 1108, 1109 and 1110; the 1107 between them is kPreset1.
inline constexpr int kUp = 1109;
inline constexpr int kLeft = 1106;
inline constexpr int kMenuSet = 1112;
inline constexpr int kRight = 1108;
inline constexpr int kDown = 1110;
inline constexpr int kMenuMenu = 1115;
inline constexpr int kMenuBack = 1116;
inline constexpr int kModeSwitch = 1053;
inline constexpr int kZoomMinLabel = 1051;
inline constexpr int kZoomMinEdit = 1052;
inline constexpr int kZoomMaxLabel = 1054;
inline constexpr int kZoomMaxEdit = 1055;
inline constexpr int kSetValueLabel = 1056;
inline constexpr int kSetValueEdit = 1057;
inline constexpr int kReadLimits = 1058;

inline constexpr int kDayNightGroup = 1079;
inline constexpr int kDay = 1080;
inline constexpr int kNight = 1081;
inline constexpr int kAutoDayNight = 1082;

inline constexpr int kFocusModeGroup = 1089;
inline constexpr int kFocusAuto = 1090;
inline constexpr int kFocusManual = 1091;
inline constexpr int kFocusOnePush = 1092;

inline constexpr int kSerialGroup = 1083;
inline constexpr int kBaudLabel = 1084;
inline constexpr int kBaudList = 1085;
inline constexpr int kParityLabel = 1086;
inline constexpr int kParityList = 1087;
inline constexpr int kSerialSet = 1088;

inline constexpr int kImageGroup = 1102;
inline constexpr int kMirror = 1103;
inline constexpr int kFlip = 1104;
inline constexpr int kResetOrFreeze = 1105;
// The preset ids are neither consecutive nor in order, so a preset's number cannot be worked out
// from its id: kPreset2 less kPreset1 is 6, not 1.
inline constexpr int kPreset1 = 1107;
inline constexpr int kPreset2 = 1113;
inline constexpr int kPreset3 = 1111;
inline constexpr int kPresetSet = 1118;
inline constexpr int kTour = 1114;
inline constexpr int kPresetClear = 1119;
inline constexpr int kPresetLabel = 1093;
inline constexpr int kPresetEdit = 1059;
inline constexpr int kPresetCall = 1120;

}  // namespace resources::camera_control
