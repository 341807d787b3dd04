// Pelco-D: FF, address, command 1, command 2, data 1, data 2, checksum. Lens and pan/tilt
// motion, presets, and the preset numbers this camera takes as functions (day/night, menu, ...).
#pragma once

#include "../ProtocolModule.h"

#include <cstdint>
#include <span>
#include <string>

namespace camsim {

class CCameraModel;
class CSimLog;

// Sum of address .. data 2, modulo 256.
uint8_t PelcoSum(std::span<const uint8_t> frame);

class CPelcoD : public IProtocolModule {
public:
    CPelcoD(CCameraModel& model, CSimLog& log);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    void Motion(uint8_t command1, uint8_t command2, uint8_t panSpeed, uint8_t tiltSpeed, const std::string& prefix,
                TimePoint now);
    void CallPreset(int number, const std::string& prefix, TimePoint now);

    CCameraModel& m_model;
    CSimLog& m_log;
};

}  // namespace camsim
