#include "jobs/MotorLimits.h"

#include "camera/MorvenMsgHandle.h"

TransactionResult ReadLimits(CMorvenMsgHandle& handle, CMotorLimits& limits)
{
    TransactionResult result = handle.ReadMotorLimits();
    if (result)
        limits = {handle.m_zoomMax, handle.m_zoomMin, handle.m_focusMax, handle.m_focusMin};
    return result;
}
