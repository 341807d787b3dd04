// The camera functions the control page reaches through Pelco-D presets and short
// sequences of commands, shared with morvenctl so both send exactly the same.
#pragma once

#include <cstdint>

#include "camera/ControlFrames.h"
#include "camera/TransactionResult.h"

class CMorvenMsgHandle;

// Presets the camera takes as functions rather than as stored positions.
inline constexpr uint8_t kPresetEnterMenu = 53;  // also the menu key "设置"
inline constexpr uint8_t kPresetLeaveMenu = 54;
inline constexpr uint8_t kPresetMenuKey = 55;
inline constexpr uint8_t kPresetBackKey = 56;
inline constexpr uint8_t kPresetFocusAuto = 70;
inline constexpr uint8_t kPresetFocusManual = 71;
inline constexpr uint8_t kPresetOnePushFocus = 72;
inline constexpr uint8_t kPresetSerialAnnounce = 75;

// The state ReadDayNightAfterAutoOff gives when the camera has no usable answer.
inline constexpr int kDayNightUnknown = -1;

// Announces a serial setting (preset 75) and, 100 ms later, sets it: 60 + 2 · baud index
// (4800, 9600, 19200, 38400, 57600) + parity index (none, even).
void SendCameraSerialSetting(CMorvenMsgHandle& handle, int baudIndex, int parityIndex);
// The preset that sets that serial setting.
uint8_t CameraSerialPreset(int baudIndex, int parityIndex);

// Switches automatic day/night off and, once the camera has switched, reads its state:
// 1 day, 0 night, kDayNightUnknown when the protocol or the camera cannot tell.
int SwitchAutoDayNightOff(CMorvenMsgHandle& handle, ControlProtocol protocol);

// The custom protocol's "变倍": a position outside the zoom limits fails with the range text
// and nothing is sent; one inside is driven to through CalibrateCurvePoint.
TransactionResult ZoomToPosition(CMorvenMsgHandle& handle, int position, int zoomMin, int zoomMax);
