// One row of the traffic record: a frame cut from one direction of the line, named and
// with its fields decoded, or a port event, or a run of bytes no protocol claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "serial/LineTap.h"

enum class TrafficProtocol : uint8_t {
    Port,            // the port opened or closed: no bytes
    Framed,          // the camera's 5A A5 command set
    SensorRegister,  // sensor register frames in the same frame
    PelcoD,
    CustomFreeze,  // the camera's own freeze frame, Pelco-D shaped
    Visca,
    Hitachi,
    BootLoader,  // the baud detection byte and the DSP's answer
    Download,    // one block of a boot stream, its size only
    Raw,
};
inline constexpr int kTrafficProtocolCount = static_cast<int>(TrafficProtocol::Raw) + 1;

struct TrafficFrame {
    LineDirection direction = LineDirection::Sent;  // not used by port events
    TrafficProtocol protocol = TrafficProtocol::Raw;
    int64_t sinceOpenUs = 0;  // first byte, from the last opening of the port
    int64_t wallUs = 0;       // first byte, wall clock
    std::string name;
    std::string fields;
    std::string problem;         // empty when the frame is sound
    std::vector<uint8_t> bytes;  // empty for download blocks and port events
    size_t byteCount = 0;
};

// "机芯协议", "Pelco-D", ... as the monitor and the trace show them.
const char* ProtocolName(TrafficProtocol protocol);
// "发送" / "接收", or "-" for a port event.
const char* DirectionName(const TrafficFrame& frame);
