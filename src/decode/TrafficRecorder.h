// The line tap that decodes: fed from both threads of a port, it hands the rows it cuts to
// one consumer (the monitor's model, morvenctl's trace), which takes them in batches.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "decode/TrafficDecoder.h"
#include "serial/LineTap.h"

class CTrafficRecorder final : public ILineTap {
public:
    // Called outside the lock, on whichever thread cut them, when rows are ready and none
    // were waiting: one call until the next Take, so a consumer posts one batch at a time.
    void SetReadyCallback(std::function<void()> ready);

    void OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp) override;
    void OnLineBytes(const LineChunk& chunk) override;
    void OnLineClosed(LineStamp stamp) override;

    // Ends partial frames that have been quiet long enough (a timer of the consumer calls it).
    void FlushQuiet(LineStamp now);
    // The rows cut since the last call, oldest first.
    std::vector<TrafficFrame> Take();

private:
    template <class Step>
    void Run(Step step);

    std::mutex m_mutex;
    CTrafficDecoder m_decoder;
    bool m_notified = false;
    std::function<void()> m_ready;
};
