/*
 * Carries stop signals from the handler to the event loop through a pipe: OnStopSignal writes the
 * signal number as one byte, poll sees Fd readable, and Take reads the byte back. The pipe is
 * global, so only one CStopSignals may exist at a time.
 */
#include "StopSignals.h"

#include "Hex.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace camsim {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach only globals; there is one camera per process.
int g_pipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal)
{
    // The handler can interrupt code between a failed call and its look at errno, so the value
    // must survive the write.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void IgnoreStopSignals()
{
    for (const int signal : kStopSignals)
        ::signal(signal, SIG_IGN);
}

}  // namespace

CStopSignals::CStopSignals()
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and Take returns 0 on an
    // empty one.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(Format("pipe2 failed: %s", std::strerror(errno)));
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

CStopSignals::~CStopSignals()
{
    // Must come before the closing, or a late signal would make the handler write to a closed
    // descriptor.
    IgnoreStopSignals();
    for (int& fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

int CStopSignals::Fd() const { return g_pipe[0]; }

int CStopSignals::Take()
{
    unsigned char signal = 0;
    if (::read(g_pipe[0], &signal, 1) != 1)
        return 0;
    IgnoreStopSignals();
    return signal;
}

}  // namespace camsim
