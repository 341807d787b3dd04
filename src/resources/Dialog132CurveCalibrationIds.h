// Control ids of the focus curve calibration page (dialog 132), each named once for
// the template, the page and the tests.
#pragma once

namespace resources::curve_calibration {

inline constexpr int kChart = 1037;
inline constexpr int kZoomMinLabel = 1038;
inline constexpr int kZoomMinEdit = 1040;
inline constexpr int kZoomMaxLabel = 1039;
inline constexpr int kZoomMaxEdit = 1041;
inline constexpr int kStepLabel = 1044;
inline constexpr int kStepEdit = 1043;
inline constexpr int kReadLimitsButton = 1042;
inline constexpr int kCalibrateButton = 1045;
inline constexpr int kSaveButton = 1046;
inline constexpr int kProgressBar = 1109;

// Ours, added where the template leaves room.
inline constexpr int kStopButton = 1047;  // ends a run at its next point

}  // namespace resources::curve_calibration
