// SIGINT and SIGTERM as an event of the user-interface thread: the handler only writes a
// byte to a pipe, and the event loop (nested waits included) calls the given function.
// On Windows the same function answers the end of the session (WM_ENDSESSION).
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class CTerminationSignals : public QObject {
public:
    // Catches both signals for the object's lifetime; the former handlers come back after.
    explicit CTerminationSignals(std::function<void()> onSignal);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    struct Watch;  // the system's side

    std::function<void()> m_onSignal;
    std::unique_ptr<Watch> m_watch;
};
