#include "platform/Tick.h"

#include <windows.h>

// Needs the types of windows.h.
#include <mmsystem.h>

namespace platform {
namespace {

// The transactions' waits sleep a millisecond at a time; the default 15.6 ms timer would
// stretch a 1 s reply time-out to 8 s. One process-wide request, never withdrawn.
const bool g_fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;

}  // namespace

uint64_t MonotonicMs()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency);
}

uint32_t TickCount() { return ::GetTickCount(); }

}  // namespace platform
