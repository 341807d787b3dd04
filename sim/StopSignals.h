// SIGINT, SIGTERM and SIGHUP turned into a readable descriptor, so the event loop can stop
// cleanly and remove the port link; once stopping, further stop signals are ignored.
#pragma once

namespace camsim {

class CStopSignals {
public:
    CStopSignals();  // throws std::runtime_error when the pipe cannot be made
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    int Fd() const;
    // The signal that arrived (0 when none); from then on stop signals are ignored.
    int Take();
};

}  // namespace camsim
