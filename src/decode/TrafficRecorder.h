// The line tap that decodes: fed from both threads of a port, it hands the rows it cuts to
// one consumer (the monitor's model, morvenctl's trace), which takes them in batches. The
// rows wait packed, as the monitor keeps them.
#pragma once

#include <functional>
#include <limits>
#include <mutex>

#include "decode/TrafficDecoder.h"
#include "decode/TrafficRows.h"
#include "serial/LineTap.h"

class CTrafficRecorder final : public ILineTap {
public:
    // `backlogCap`: rows cut and not yet taken beyond it go, the oldest first, and are counted.
    explicit CTrafficRecorder(size_t backlogCap = std::numeric_limits<size_t>::max()) : m_backlogCap(backlogCap)
    {
        m_decoder.SetOutput(&m_ready);
    }
    CTrafficRecorder(const CTrafficRecorder&) = delete;
    CTrafficRecorder& operator=(const CTrafficRecorder&) = delete;

    // Called outside the lock, on whichever thread cut them, when rows are ready and none
    // were waiting: one call until the next Take, so a consumer posts one batch at a time.
    void SetReadyCallback(std::function<void()> ready);

    void OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp) override;
    void OnLineBytes(const LineChunk& chunk) override;
    void OnLineClosed(LineStamp stamp) override;

    // Ends partial frames that have been quiet long enough (a timer of the consumer calls it).
    void FlushQuiet(LineStamp now);
    // The rows cut and not yet taken, at the cost of a few pages moved.
    // `dropped` gets the rows dropped from the backlog since the last take.
    CTrafficRows Take(size_t* dropped = nullptr);

private:
    template <class Step>
    void Run(Step step);

    std::mutex m_mutex;
    CTrafficDecoder m_decoder;
    CTrafficRows m_ready;
    size_t m_backlogCap;
    size_t m_dropped = 0;
    bool m_notified = false;
    std::function<void()> m_onReady;
};
