#include "platform/Interrupt.h"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_interrupted{false};

// Runs on a thread of the console's own; returning TRUE keeps the process alive.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    g_interrupted = true;
    return TRUE;
}

}  // namespace

struct InterruptCatcher::Saved {};

InterruptCatcher::InterruptCatcher()
{
    g_interrupted = false;
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptCatcher::~InterruptCatcher() { ::SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

bool InterruptCatcher::Interrupted() { return g_interrupted; }

}  // namespace platform
