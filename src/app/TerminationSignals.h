// SIGINT and SIGTERM as an event of the user-interface thread: the handler only writes a
// byte to a pipe, and the event loop (nested waits included) calls the given function.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class CTerminationSignals : public QObject {
public:
    // Catches both signals for the object's lifetime; the former handlers come back after.
    explicit CTerminationSignals(std::function<void()> onSignal);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_pNotifier = nullptr;  // a child
};
