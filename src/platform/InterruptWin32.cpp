#include "platform/Interrupt.h"

#include <windows.h>

#include <atomic>

#include "platform/MessagePump.h"

namespace platform {
namespace {

std::atomic<bool> g_interrupted{false};

// Runs on a thread of the console's own; returning TRUE keeps the process alive.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    g_interrupted = true;
    // The wait in progress ends at once instead of at its time-out.
    RequestStop();
    return TRUE;
}

}  // namespace

struct InterruptCatcher::Saved {};

InterruptCatcher::InterruptCatcher()
{
    g_interrupted = false;
    ClearStopRequest();
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptCatcher::~InterruptCatcher() { ::SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

bool InterruptCatcher::Interrupted() { return g_interrupted; }

}  // namespace platform
