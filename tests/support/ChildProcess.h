// A function run in a forked child, for tests of what several processes at once, or an
// unprivileged user, make of a file. The child never returns into the test framework.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

class ChildProcess {
public:
    enum class As { Self, Nobody };
    // The exit code a child gives when it could not drop its privileges.
    static constexpr int kCannotDropPrivileges = 77;

    // body's return value becomes the child's exit code.
    explicit ChildProcess(std::function<int()> body, As as = As::Self);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code; nullopt when the child died by a signal or did not end within bound, in
    // which case it is killed.
    std::optional<int> Wait(std::chrono::milliseconds bound = std::chrono::seconds(120));

private:
    pid_t m_pid = -1;
};

// Holds children back until Open(), so that they start their work at the same moment.
class StartGate {
public:
    StartGate();
    ~StartGate();
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    void WaitInChild() const;
    void Open();

private:
    int m_read = -1;
    int m_write = -1;
};

// The uid and gid a child takes with As::Nobody.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;
