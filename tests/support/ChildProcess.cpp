/*
 * Forks to run a callable in a process of its own and polls for its exit code, with a pipe as the
 * gate that releases several children together. Wait sets m_pid to -1 once the child is reaped, so
 * the destructor kills only one still outstanding. A StartGate must exist before the children are
 * forked, since they inherit its descriptors.
 */
#include "support/ChildProcess.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

ChildProcess::ChildProcess(std::function<int()> body, As as)
{
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid > 0)
        return;
    // Groups go first and the uid last: after setuid the process may no longer change its groups.
    if (as == As::Nobody && (setgroups(0, nullptr) != 0 || setgid(kNobodyGid) != 0 || setuid(kNobodyUid) != 0))
        _exit(kCannotDropPrivileges);
    // _exit: no test framework or sanitizer teardown runs twice.
    _exit(body());
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        // Checked after waitpid, so a child that has already ended is reported even with a bound
        // of zero.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

StartGate::StartGate()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    m_read = fds[0];
    m_write = fds[1];
}

StartGate::~StartGate()
{
    close(m_read);
    if (m_write >= 0)
        close(m_write);
}

void StartGate::WaitInChild() const
{
    close(m_write);  // the child's own copy, or the end of file would never come
    char byte = 0;
    while (read(m_read, &byte, 1) < 0 && errno == EINTR) {}
}

void StartGate::Open()
{
    // No byte is sent: once the children have closed their copies, closing this last write end
    // ends their reads together.
    close(m_write);
    m_write = -1;
}
