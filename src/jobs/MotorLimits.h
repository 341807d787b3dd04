// The motor limits both curve pages start from: the zoom and focus ranges the camera reports
// for its motors.
#pragma once

#include <cstdint>

#include "camera/TransactionResult.h"

class CMorvenMsgHandle;

struct CMotorLimits {
    int16_t zoomMax = 0;
    int16_t zoomMin = 0;
    int16_t focusMax = 0;
    int16_t focusMin = 0;
};

// ReadMotorLimits through the handle: `limits` set when it succeeded, left as it was otherwise.
TransactionResult ReadLimits(CMorvenMsgHandle& handle, CMotorLimits& limits);
