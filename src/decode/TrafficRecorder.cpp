/*
 * Guards the decoder and a queue of finished rows with one mutex. Line events and FlushQuiet go
 * through Run, which decodes, queues the rows and announces them; Take removes them in order.
 * m_notified links the two: Run sets it with the announcement, and Take sets it anew.
 */
#include "decode/TrafficRecorder.h"

#include <algorithm>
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
            for (TrafficFrame& f : m_decoder.Output())
                m_ready.push_back(std::move(f));
            // With a cap of 100 and 103 rows queued, the oldest three go and m_dropped grows by
            // three.
            for (; m_ready.size() > m_backlogCap; ++m_dropped)
                m_ready.pop_front();
        } catch (...) {
            // Out of memory while decoding: the rows already cut stay, the port goes on.
        }
        m_decoder.Output().clear();
        // Tests the whole queue, so rows cut before a callback was set are announced by the next
        // Run.
        if (!m_notified && !m_ready.empty() && m_onReady) {
            m_notified = true;
            notify = m_onReady;
        }
    }
    // Called on a copy after unlocking, so the callback can call Take without deadlock.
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

std::vector<TrafficFrame> CTrafficRecorder::Take(size_t most, size_t* dropped)
{
    std::function<void()> notify;
    std::vector<TrafficFrame> rows;
    {
        std::lock_guard lock(m_mutex);
        const size_t n = std::min(most, m_ready.size());
        rows.reserve(n);
        for (size_t i = 0; i < n; ++i)
            rows.push_back(std::move(m_ready[i]));
        m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<std::ptrdiff_t>(n));
        // The count is reset only when the caller asks for it.
        if (dropped)
            *dropped = std::exchange(m_dropped, 0);
        m_notified = !m_ready.empty() && m_onReady;
        if (m_notified)
            notify = m_onReady;
    }
    // Runs before these rows are returned: a callback calling Take directly would receive later
    // rows first, so it should only post.
    if (notify)
        notify();
    return rows;
}
