// Replies waiting for their time on the line, in the order the requests came.
// Applies the misbehaviour that concerns every protocol: silence and a delay before each reply.
#pragma once

#include "Clock.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace camsim {

class CSimLog;

class CReplyQueue {
public:
    CReplyQueue(CSimLog& log, bool silent, Millis delay);

    // extra: time the camera needs before it can answer (a calibration), on top of the delay.
    void Send(std::vector<uint8_t> bytes, TimePoint now, Millis extra = Millis{0});
    std::optional<TimePoint> NextDue() const;
    // The bytes of every reply that is due, each logged as it leaves.
    std::vector<uint8_t> TakeDue(TimePoint now);
    // A client that closed the port will never read what was meant for it.
    void DropPending();

private:
    struct Pending {
        TimePoint due;
        std::vector<uint8_t> bytes;
    };
    CSimLog& m_log;
    bool m_silent = false;
    Millis m_delay{0};
    std::deque<Pending> m_pending;
};

}  // namespace camsim
