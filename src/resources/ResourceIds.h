// Ids of the dialogs, strings and icons the console ships, and the two standard buttons.
// Each dialog's control ids are named in its own DialogNNN...Ids.h.
#pragma once

namespace resources {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

inline constexpr int kAboutDialog = 100;
inline constexpr int kAboutString = 101;
inline constexpr int kConsoleDialog = 102;
inline constexpr int kAppIcon = 127;
inline constexpr int kCameraParamsDialog = 129;
inline constexpr int kCameraControlDialog = 130;
inline constexpr int kCurveOffsetDialog = 131;
inline constexpr int kCurveCalibrationDialog = 132;
inline constexpr int kCodeDownloadDialog = 135;
inline constexpr int kSensorRegistersDialog = 137;
inline constexpr int kUserDataDialog = 144;

}  // namespace resources
