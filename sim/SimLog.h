// The simulator's log: one line per request understood, per state change and per reply.
// Every line goes out with one write(2), so a test can read the file while camsim runs.
#pragma once

#include "Clock.h"

#include <string>
#include <string_view>

namespace camsim {

class CSimLog {
public:
    CSimLog() = default;
    ~CSimLog();
    CSimLog(const CSimLog&) = delete;
    CSimLog& operator=(const CSimLog&) = delete;

    // Sends the lines to a file (created or truncated) instead of stderr; false with error set otherwise.
    bool OpenFile(const std::string& path, std::string& error);
    // Writes "[seconds.millis] text" and a line feed.
    void Line(std::string_view text);

private:
    int m_fd = 2;
    bool m_ownsFd = false;
    TimePoint m_start = SimClock::now();
};

}  // namespace camsim
