// The motor limits both curve pages start from: the zoom and focus ranges the camera reports
// for its motors.
#pragma once

#include <cstdint>
#include <optional>

class CMorvenMsgHandle;

struct CMotorLimits {
    int16_t zoomMax = 0;
    int16_t zoomMin = 0;
    int16_t focusMax = 0;
    int16_t focusMin = 0;
};

// ReadMotorLimits through the handle; nullopt after a failure (its message has been shown).
std::optional<CMotorLimits> ReadLimits(CMorvenMsgHandle& handle);
