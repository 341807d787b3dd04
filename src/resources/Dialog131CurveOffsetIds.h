// Control ids of the curve offset calibration page (dialog 131), each named once for
// the template, the page and the tests.
#pragma once

namespace resources::curve_offset {

inline constexpr int kChart = 1027;
inline constexpr int kWindowGroup = 1049;
inline constexpr int kWindowMinLabel = 1031;
inline constexpr int kWindowMinEdit = 1029;
inline constexpr int kWindowMaxLabel = 1032;
inline constexpr int kWindowMaxEdit = 1030;
inline constexpr int kOffsetGroup = 1050;
inline constexpr int kOffsetLabel = 1034;
inline constexpr int kNearOffsetEdit = 1033;
inline constexpr int kFarOffsetEdit = 1036;
inline constexpr int kReadBackLabel = 1039;
inline constexpr int kNearReadBackEdit = 1038;
inline constexpr int kFarReadBackEdit = 1040;
inline constexpr int kOptionsGroup = 1035;
inline constexpr int kAutoSaveCheck = 1167;
inline constexpr int kNearModeCheck = 1168;
inline constexpr int kFarModeCheck = 1169;
inline constexpr int kCalibrateButton = 1024;
inline constexpr int kReadButton = 1025;
inline constexpr int kWriteButton = 1026;
inline constexpr int kProgressBar = 1109;

// Ours, added where the template leaves room.
inline constexpr int kStopButton = 1041;  // ends a run at its next measure

}  // namespace resources::curve_offset
