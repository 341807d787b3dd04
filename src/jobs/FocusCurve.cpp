#include "jobs/FocusCurve.h"

#include "camera/MorvenMsgHandle.h"
#include "platform/Prompt.h"

bool ReadCurveHolding(CMorvenMsgHandle& handle, int zoom, int index, FocusCurveValues& curve)
{
    FocusCurveValues values{};
    int count = 0;
    if (!handle.ReadFocusCurve(zoom, values.data(), count))
        return false;
    curve = values;
    // Moving to a value the camera did not send would calibrate against focus 0.
    if (count <= index) {
        platform::ShowMessage(CMorvenMsgHandle::kFocusCurveFailedText);
        return false;
    }
    return true;
}
