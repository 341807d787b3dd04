// Sony VISCA commands, 8x ... FF: zoom, focus, infrared cut filter, mirror and flip.
// Answers as a VISCA camera does: acknowledge and completion, or a syntax error.
#pragma once

#include "../ProtocolModule.h"

namespace camsim {

class CCameraModel;
class CReplyQueue;
class CSimLog;

class CVisca : public IProtocolModule {
public:
    CVisca(CCameraModel& model, CReplyQueue& replies, CSimLog& log);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    CCameraModel& m_model;
    CReplyQueue& m_replies;
    CSimLog& m_log;
};

}  // namespace camsim
