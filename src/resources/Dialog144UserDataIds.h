// Control ids of the user data page (dialog 144), each named once for the template,
// the page and the tests.
#pragma once

namespace resources::user_data {

inline constexpr int kBaudEdit = 1131;
inline constexpr int kParityEdit = 1133;
inline constexpr int kFrameRateEdit = 1137;
inline constexpr int kAddressEdit = 1139;
inline constexpr int kModeEdit = 1141;
inline constexpr int kDayNightEdit = 1153;
inline constexpr int kBrightnessEdit = 1155;
inline constexpr int kReservedEdit = 1151;

inline constexpr int kCurveNumberEdit = 1135;
inline constexpr int kCurveValidEdit = 1143;
inline constexpr int kFirstOffsetEdit = 1145;   // block byte 9
inline constexpr int kSecondOffsetEdit = 1165;  // block byte 8
inline constexpr int kManualFocusEdit = 1147;
inline constexpr int kManualWhiteBalanceEdit = 1149;
inline constexpr int kTvCheck = 1161;
inline constexpr int kHdmiCheck = 1162;
inline constexpr int kLongRangeCheck = 1164;
inline constexpr int kOffsetModeCheck = 1169;

inline constexpr int kReadButton = 1158;
inline constexpr int kDefaultsButton = 1159;
inline constexpr int kUpdateButton = 1160;

}  // namespace resources::user_data
