// Control ids of the sensor register page (dialog 137), each named once for the
// template, the page and the tests.
#pragma once

namespace resources::sensor_registers {

inline constexpr int kSensorGroup = 1100;
inline constexpr int kRadioOv10633 = 1101;
inline constexpr int kRadioOv5642 = 1105;  // no command form of its own: choosing it keeps the last form
inline constexpr int kRadioPo3100k = 1106;

inline constexpr int kRegisterGroup = 1089;
inline constexpr int kWriteAddressLabel = 1091;
inline constexpr int kWriteAddressEdit = 1093;
inline constexpr int kWriteValueLabel = 1092;
inline constexpr int kWriteValueEdit = 1094;
inline constexpr int kWriteButton = 1095;

inline constexpr int kReadAddressLabel = 1103;
inline constexpr int kReadAddressEdit = 1104;
inline constexpr int kReadCountLabel = 1096;
inline constexpr int kReadCountEdit = 1097;
inline constexpr int kResultLabel = 1098;
inline constexpr int kResultEdit = 1099;
inline constexpr int kReadButton = 1102;

}  // namespace resources::sensor_registers
