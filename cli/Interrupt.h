// SIGINT and SIGTERM as a flag a long command polls: the monitor ends and prints its result,
// a calibration or a download stops at its next step and ends with exit 1.
#pragma once

#include <csignal>

namespace cli {

// Catches both signals for the object's lifetime and puts the former handlers back after.
class CInterruptCatcher {
public:
    CInterruptCatcher();
    ~CInterruptCatcher();
    CInterruptCatcher(const CInterruptCatcher&) = delete;
    CInterruptCatcher& operator=(const CInterruptCatcher&) = delete;

    // A signal came since the catcher was made.
    static bool Interrupted();

private:
    struct sigaction m_oldInt{};
    struct sigaction m_oldTerm{};
};

// Says on stderr that a signal ended `command` before its end.
void ReportStopped(const char* command);

}  // namespace cli
