// Splits the byte stream from the console into frames of the protocols the camera speaks,
// logs what nobody recognises in groups, and switches to the boot stream after a handshake.
#pragma once

#include "Clock.h"
#include "ProtocolModule.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace camsim {

class CSimLog;

class IBootStream {
public:
    virtual ~IBootStream() = default;
    virtual void StreamBytes(std::span<const uint8_t> bytes) = 0;
    virtual void EndStream(const char* reason) = 0;
};

class CByteDispatcher {
public:
    CByteDispatcher(CSimLog& log, std::vector<IProtocolModule*> modules, IBootStream& boot);

    void Feed(std::span<const uint8_t> bytes, TimePoint now);
    // Runs the time-outs: frames left incomplete, lone bytes, the end of a boot stream.
    void Tick(TimePoint now);
    std::optional<TimePoint> NextDeadline(TimePoint now) const;
    // The client went away: nothing half-received belongs to the next one.
    void Reset();

    static constexpr Millis kQuiet{30};             // a lone byte stands alone after this much silence
    static constexpr Millis kFrameTimeout{500};     // an unfinished frame is given up after this
    static constexpr Millis kBootSilence{300};      // the end of a boot stream
    static constexpr Millis kBootFirstByte{30000};  // the user picks the file between handshake and stream

private:
    void Parse(TimePoint now);
    void AddUnknown(uint8_t byte);
    void FlushUnknown();

    CSimLog& m_log;
    std::vector<IProtocolModule*> m_modules;
    IBootStream& m_boot;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_unknown;
    TimePoint m_lastByte{};
    bool m_inBootStream = false;
    bool m_bootHasBytes = false;
    TimePoint m_bootSince{};
};

}  // namespace camsim
