/*
 * Lets several threads feed one decoder while another takes its rows, all under one mutex. Each
 * line event goes through Run, which decodes, trims the backlog and decides whether to signal the
 * consumer. Take empties the rows and re-arms that signal.
 */
#include "decode/TrafficRecorder.h"

#include <utility>

void CTrafficRecorder::SetReadyCallback(std::function<void()> ready)
{
    std::lock_guard lock(m_mutex);
    m_onReady = std::move(ready);
}

template <class Step>
void CTrafficRecorder::Run(Step step)
{
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        try {
            step();
        } catch (...) {
            // Out of memory while decoding: the rows already cut stay, the port goes on.
        }
        if (m_ready.Size() > m_backlogCap) {
            m_dropped += m_ready.Size() - m_backlogCap;
            m_ready.DropFront(m_ready.Size() - m_backlogCap);
        }
        if (!m_notified && m_ready.Size() > 0 && m_onReady) {
            m_notified = true;
            notify = m_onReady;
        }
    }
    // The lock is released by now, so the callback may call Take, which locks the same mutex.
    if (notify)
        notify();
}

void CTrafficRecorder::OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp)
{
    Run([&] { m_decoder.Opened(device, settings, stamp); });
}

void CTrafficRecorder::OnLineBytes(const LineChunk& chunk)
{
    Run([&] { m_decoder.Feed(chunk); });
}

void CTrafficRecorder::OnLineClosed(LineStamp stamp)
{
    Run([&] { m_decoder.Closed(stamp); });
}

void CTrafficRecorder::FlushQuiet(LineStamp now)
{
    Run([&] { m_decoder.FlushQuiet(now); });
}

CTrafficRows CTrafficRecorder::Take(size_t* dropped)
{
    CTrafficRows rows;
    std::lock_guard lock(m_mutex);
    // The decoder holds a pointer to m_ready, so the contents are swapped out and the object
    // stays.
    std::swap(rows, m_ready);
    // Without `dropped` the count is kept for a later take.
    if (dropped)
        *dropped = std::exchange(m_dropped, 0);
    m_notified = false;
    return rows;
}
