#include "serial/Thread.h"

#include <cerrno>
#include <system_error>

#include "serial/RuntimeException.h"

CThread::~CThread() { Join(); }

void CThread::Start()
{
    if (m_thread.joinable())
        throw CRuntimeException(std::string("Thread already running - you  can't call start once!"));
    try {
        m_thread = std::thread([this] {
            // Nothing may leave a thread: anything Run did not handle ends it quietly.
            try {
                Run();
            } catch (...) {
            }
        });
    } catch (const std::system_error& e) {
        throw CRuntimeException(e.code().value() ? e.code().value() : EAGAIN);
    }
}

void CThread::Join()
{
    if (!m_thread.joinable())
        return;
    if (IsCurrent())
        m_thread.detach();  // a thread cannot wait for itself; it is ending anyway
    else
        m_thread.join();
}
