// What the byte-stream dispatcher asks of each protocol the camera speaks: does the stream
// start with one of your frames, and what to do with one.
#pragma once

#include "Clock.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace camsim {

enum class MatchKind {
    No,        // the first byte does not start a frame of this protocol
    NeedMore,  // it may, once more bytes (or more quiet) have come
    Frame,     // the first `length` bytes are one frame
};

struct Match {
    MatchKind kind = MatchKind::No;
    size_t length = 0;
};

enum class After {
    Continue,
    BootStream,  // everything up to the next silence is a DSP boot stream
};

class IProtocolModule {
public:
    virtual ~IProtocolModule() = default;
    // idle: how long the line has been quiet since the last byte of `bytes`.
    virtual Match Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const = 0;
    virtual After Handle(std::span<const uint8_t> frame, TimePoint now) = 0;
};

}  // namespace camsim
