/*
 * Turns SIGINT and SIGTERM into a call made from the event loop: the handler writes to a
 * non-blocking pipe and a socket notifier watches its read end. Pipe and former handlers are
 * globals, since a signal handler gets no context pointer.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

extern "C" void OnTerminationSignal(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: losing this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

struct CTerminationSignals::Watch {
    QSocketNotifier notifier{g_pipe[0], QSocketNotifier::Read};
};

CTerminationSignals::CTerminationSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // The notifier takes its descriptor from g_pipe, so the pipe must exist by now.
    m_watch = std::make_unique<Watch>();
    connect(&m_watch->notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        // Signals that piled up end in one call.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {}
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_oldInt);
    ::sigaction(SIGTERM, &action, &g_oldTerm);
}

CTerminationSignals::~CTerminationSignals()
{
    if (g_pipe[0] < 0)
        return;
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    // Goes after the handlers are restored and before its descriptor closes.
    m_watch.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
