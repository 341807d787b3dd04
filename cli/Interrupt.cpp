#include "Interrupt.h"

#include <atomic>
#include <cstdio>

#include "Progress.h"

namespace cli {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted = true; }

}  // namespace

CInterruptCatcher::CInterruptCatcher()
{
    g_interrupted = false;
    struct sigaction action{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
}

CInterruptCatcher::~CInterruptCatcher()
{
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
}

bool CInterruptCatcher::Interrupted() { return g_interrupted; }

void ReportStopped(const char* command)
{
    BreakProgressLine();
    std::fprintf(stderr, "morvenctl: %s stopped by a signal\n", command);
}

}  // namespace cli
