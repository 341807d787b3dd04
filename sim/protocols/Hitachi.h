// Hitachi register strings: ':' then 'W' or 'R', four hex digits of address, two of value.
// Writes drive the lens, day/night and image; the read of FFE7 echoes the day/night value.
#pragma once

#include "../ProtocolModule.h"

#include <cstdint>
#include <string>

namespace camsim {

class CCameraModel;
class CReplyQueue;
class CSimLog;

class CHitachi : public IProtocolModule {
public:
    CHitachi(CCameraModel& model, CReplyQueue& replies, CSimLog& log);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    static std::string Describe(uint16_t address, uint8_t value);
    void Apply(uint16_t address, uint8_t value, TimePoint now);

    CCameraModel& m_model;
    CReplyQueue& m_replies;
    CSimLog& m_log;
};

}  // namespace camsim
