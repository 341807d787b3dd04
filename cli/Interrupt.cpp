/*
 * Prints to stderr which command a signal ended, after calling BreakProgressLine.
 */
#include "Interrupt.h"

#include <cstdio>

#include "Progress.h"

namespace cli {

void ReportStopped(const char* command)
{
    BreakProgressLine();
    std::fprintf(stderr, "morvenctl: %s stopped by a signal\n", command);
}

}  // namespace cli
