// Control ids of the camera parameter page (dialog 129), each named once for the
// template, the page and the tests.
#pragma once

namespace resources::camera_params {

inline constexpr int kModelList = 1112;
inline constexpr int kBaudList = 1114;
inline constexpr int kParityList = 1116;
inline constexpr int kFrameRateList = 1117;
inline constexpr int kCurveValidList = 1118;
inline constexpr int kCurveOffsetList = 1119;
inline constexpr int kIrcutList = 1120;

inline constexpr int kBaudEdit = 1121;
inline constexpr int kParityEdit = 1122;
inline constexpr int kFrameRateEdit = 1123;
inline constexpr int kCurveValidEdit = 1124;
inline constexpr int kCurveOffsetEdit = 1125;
inline constexpr int kIrcutEdit = 1126;
inline constexpr int kCurveLengthEdit = 1128;
inline constexpr int kCurveCountEdit = 1129;
inline constexpr int kFocusModeEdit = 1132;

inline constexpr int kReadButton = 1127;

}  // namespace resources::camera_params
