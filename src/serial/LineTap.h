// A listener to every byte that really crosses the line, stamped when it moves: sent bytes
// as the driver takes them, received bytes as the worker reads them (before the grouping
// into blocks delays their delivery to the observers). The traffic monitor and morvenctl's
// trace listen here.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SerialDevice.h"

enum class LineDirection : uint8_t { Sent, Received };

struct LineStamp {
    int64_t monotonicUs = 0;  // for differences
    int64_t wallUs = 0;       // since the epoch, for the clock a person reads

    static LineStamp Now()
    {
        using namespace std::chrono;
        return {duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count(),
                duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()};
    }
};

struct LineChunk {
    LineDirection direction = LineDirection::Sent;
    const uint8_t* data = nullptr;  // valid only during the call
    size_t length = 0;
    LineStamp stamp;
    // Sent bytes: the first piece of one Write (a block the caller handed over whole) and
    // that block's full length; the rest of a block the driver took in pieces follows later.
    bool writeBegins = false;
    size_t writeLength = 0;
};

// Called on the user-interface thread (open, close, writes) and on the worker thread
// (reads, the rest of a write): implementations lock, and never raise.
class ILineTap {
public:
    virtual ~ILineTap() = default;
    virtual void OnLineOpened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp) = 0;
    virtual void OnLineBytes(const LineChunk& chunk) = 0;
    virtual void OnLineClosed(LineStamp stamp) = 0;
};
