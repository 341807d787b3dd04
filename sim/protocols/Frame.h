// The camera's own frame, 5A A5 00 LEN body FF, as the simulator reads and writes it.
// LEN counts the body; the framed command set and the sensor registers share this frame.
#pragma once

#include "../ProtocolModule.h"

#include <cstdint>
#include <span>
#include <vector>

namespace camsim {

// A frame whose first body byte is `kind` (0x08 framed commands, 0x00 sensor registers).
Match MatchFrame(std::span<const uint8_t> bytes, uint8_t kind);
// Body of a matched frame: bytes 4 .. 4 + LEN - 1.
std::span<const uint8_t> FrameBody(std::span<const uint8_t> frame);

// 5A A5 00 len body FF. len is given apart from the body because two replies declare less
// than they carry.
std::vector<uint8_t> BuildFrame(uint8_t len, std::span<const uint8_t> body);

}  // namespace camsim
