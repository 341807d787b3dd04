#include "jobs/CameraFunctions.h"

#include <cstdio>

#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"

namespace {

constexpr uint8_t kPresetSerialBase = 60;
// The camera needs the announcement on its own before the setting itself.
constexpr unsigned kSerialAnnounceMs = 100;
// Time the camera takes to switch before its state register reads back.
constexpr unsigned kAutoOffSettleMs = 100;

}  // namespace

void SendCameraSerialSetting(CMorvenMsgHandle& handle, int baudIndex, int parityIndex)
{
    handle.CallPreset(kPresetSerialAnnounce);
    PumpMessages(kSerialAnnounceMs);
    handle.CallPreset(CameraSerialPreset(baudIndex, parityIndex));
}

uint8_t CameraSerialPreset(int baudIndex, int parityIndex)
{
    // Baud index 2 with parity index 1 gives 60 + 4 + 1 = 65. The parity index must stay 0 or 1,
    // because 2 would already name the next baud rate.
    return static_cast<uint8_t>(kPresetSerialBase + 2 * baudIndex + parityIndex);
}

int SwitchAutoDayNightOff(CMorvenMsgHandle& handle, ControlProtocol protocol)
{
    handle.SetAutoDayNight(protocol, false);
    PumpMessages(kAutoOffSettleMs);
    int state = kDayNightUnknown;
    handle.ReadDayNightState(protocol, state);
    return state;
}

TransactionResult ZoomToPosition(CMorvenMsgHandle& handle, int position, int zoomMin, int zoomMax)
{
    if (position < zoomMin || position > zoomMax) {
        char text[96];
        std::snprintf(text, sizeof text, "输入值超出范围，有效范围为 [%d  %d]", zoomMin, zoomMax);
        return TransactionResult::Failed(text);
    }
    int16_t focus = 0;
    return handle.CalibrateCurvePoint(position, focus);
}
