/*
 * Asks the handle to read the motor limits and copies its four fields after success.
 */
#include "jobs/MotorLimits.h"

#include "camera/MorvenMsgHandle.h"

std::optional<CMotorLimits> ReadLimits(CMorvenMsgHandle& handle)
{
    if (!handle.ReadMotorLimits())
        return std::nullopt;
    return CMotorLimits{handle.m_zoomMax, handle.m_zoomMin, handle.m_focusMax, handle.m_focusMin};
}
