#include "decode/TrafficRecorder.h"

void CTrafficRecorder::SetReadyCallback(std::function<void()> ready)
{
    std::lock_guard lock(m_mutex);
    m_ready = std::move(ready);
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
        if (!m_notified && !m_decoder.Output().empty() && m_ready) {
            m_notified = true;
            notify = m_ready;
        }
    }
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

std::vector<TrafficFrame> CTrafficRecorder::Take()
{
    std::lock_guard lock(m_mutex);
    m_notified = false;
    std::vector<TrafficFrame> rows;
    rows.swap(m_decoder.Output());
    return rows;
}
