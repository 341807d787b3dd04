// The camera's own freeze frame: Pelco-D layout, address fixed at 01, command 1 = 40 or 60.
// Recognised before Pelco-D, which would otherwise take it for an unsupported command.
#pragma once

#include "../ProtocolModule.h"

namespace camsim {

class CCameraModel;
class CSimLog;

class CCustomFreeze : public IProtocolModule {
public:
    CCustomFreeze(CCameraModel& model, CSimLog& log);

    Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const override;
    // 40 freezes the picture, 60 lets it run again.
    After Handle(std::span<const uint8_t> frame, TimePoint now) override;

private:
    CCameraModel& m_model;
    CSimLog& m_log;
};

}  // namespace camsim
