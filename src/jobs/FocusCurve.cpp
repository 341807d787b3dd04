#include "jobs/FocusCurve.h"

#include "camera/FramedCommands.h"
#include "camera/MorvenMsgHandle.h"

TransactionResult ReadCurveHolding(CMorvenMsgHandle& handle, int zoom, int index, FocusCurveValues& curve)
{
    FocusCurveValues values{};
    int count = 0;
    TransactionResult result = handle.ReadFocusCurve(zoom, values.data(), count);
    if (!result)
        return result;
    curve = values;
    // Moving to a value the camera did not send would calibrate against focus 0.
    if (count <= index)
        return TransactionResult::Failed(framed::kReadFocusCurve.failure);
    return result;
}
