// Image sensor register access through the camera's frame (first body byte 0x00):
// the 16-bit address form (sensor byte 30) and the 8-bit form (sensor byte 32).
#pragma once

#include "../ProtocolModule.h"

namespace camsim {

class CCameraModel;
class CReplyQueue;
class CSimLog;

class CSensorRegisters : public IProtocolModule {
public:
    CSensorRegisters(CCameraModel& model, CReplyQueue& replies, CSimLog& log);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    // Writes change the register and get no answer; a read is answered by the bare register byte.
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    CCameraModel& m_model;
    CReplyQueue& m_replies;
    CSimLog& m_log;
};

}  // namespace camsim
