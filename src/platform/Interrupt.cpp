/*
 * Turns SIGINT and SIGTERM into a flag and a stop request while a catcher lives, then puts the
 * previous handlers back.
 */
#include "platform/Interrupt.h"

#include <atomic>
#include <csignal>

#include "platform/MessagePump.h"

namespace platform {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int)
{
    g_interrupted = true;
    // The wait in progress ends at once instead of at its time-out.
    RequestStop();
}

}  // namespace

struct InterruptCatcher::Saved {
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
};

InterruptCatcher::InterruptCatcher() : m_saved(std::make_unique<Saved>())
{
    // Both requests are cleared before the handlers go in, so a signal arriving just after is not
    // wiped out.
    g_interrupted = false;
    ClearStopRequest();
    // The flags stay zero, without SA_RESTART, so a blocking system call can return with EINTR.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_saved->oldInt);
    ::sigaction(SIGTERM, &action, &m_saved->oldTerm);
}

InterruptCatcher::~InterruptCatcher()
{
    ::sigaction(SIGINT, &m_saved->oldInt, nullptr);
    ::sigaction(SIGTERM, &m_saved->oldTerm, nullptr);
}

bool InterruptCatcher::Interrupted() { return g_interrupted; }

}  // namespace platform
