// Control ids of the console window (dialog 102), each named once for the template,
// the window and the tests.
#pragma once

namespace resources::console {

inline constexpr int kTabSheet = 1000;
inline constexpr int kPortGroup = 1001;
inline constexpr int kPortLabel = 1002;
inline constexpr int kBaudLabel = 1003;
inline constexpr int kDataBitsLabel = 1004;
inline constexpr int kParityLabel = 1005;
inline constexpr int kStopBitsLabel = 1006;
inline constexpr int kStateGroup = 1007;
inline constexpr int kOpenButton = 1008;
inline constexpr int kCloseButton = 1009;
inline constexpr int kRefreshButton = 1010;
inline constexpr int kPortList = 1011;
inline constexpr int kBaudList = 1012;
inline constexpr int kDataBitsList = 1013;
inline constexpr int kParityList = 1014;
inline constexpr int kStopBitsList = 1015;
inline constexpr int kEndButton = 8;

// Ours, added beside the template's controls.
inline constexpr int kDevicePathLabel = 1016;  // the selected port's device

}  // namespace resources::console
