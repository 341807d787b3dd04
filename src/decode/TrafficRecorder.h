// The line tap that decodes: fed from both threads of a port, it hands the rows it cuts to
// one consumer (the monitor's model, morvenctl's trace), which takes them in batches.
#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "decode/TrafficDecoder.h"
#include "serial/LineTap.h"

class CTrafficRecorder final : public ILineTap {
public:
    // `backlogCap`: rows cut and not yet taken beyond it go, the oldest first, and are counted.
    explicit CTrafficRecorder(size_t backlogCap = std::numeric_limits<size_t>::max()) : m_backlogCap(backlogCap) {}

    // Called outside the lock, on whichever thread cut them, when rows are ready and none
    // were waiting: one call until the next Take, so a consumer posts one batch at a time.
    void SetReadyCallback(std::function<void()> ready);

    void OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp) override;
    void OnLineBytes(const LineChunk& chunk) override;
    void OnLineClosed(LineStamp stamp) override;

    // Ends partial frames that have been quiet long enough (a timer of the consumer calls it).
    void FlushQuiet(LineStamp now);
    // The oldest `most` rows cut and not yet taken. When rows remain, the ready callback
    // comes again, so a consumer takes a flood in bounded bites.
    // `dropped` gets the rows dropped from the backlog since the last take.
    std::vector<TrafficFrame> Take(size_t most = std::numeric_limits<size_t>::max(), size_t* dropped = nullptr);

private:
    template <class Step>
    void Run(Step step);

    std::mutex m_mutex;
    CTrafficDecoder m_decoder;
    std::deque<TrafficFrame> m_ready;
    size_t m_backlogCap;
    size_t m_dropped = 0;
    bool m_notified = false;
    std::function<void()> m_onReady;
};
