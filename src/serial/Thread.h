// The small thread base of the port's worker: Start runs Run() on a new thread.
// The owner stops Run by its own means and then calls Join.
#pragma once

#include <thread>

class CThread {
public:
    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    void Start();
    bool IsHeld() const { return m_thread.joinable(); }
    bool IsCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }

protected:
    virtual unsigned Run() = 0;
    // Waits for Run to return and releases the thread.
    void Join();

private:
    std::thread m_thread;
};
