// The decoder's protocol recognisers. Each looks at the bytes from a candidate first byte
// on and says: not mine, mine but more bytes are needed, or a frame of so many bytes, which
// it then names into `out`. With `final` set no more bytes will come: a recogniser then
// either names what is there as a short frame (flagged) or lets it go as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/TrafficFrame.h"

namespace decode {

enum class MatchKind { None, NeedMore, Frame };

struct Match {
    MatchKind kind = MatchKind::None;
    size_t length = 0;
};

inline Match NoMatch() { return {}; }
inline Match NeedMore() { return {MatchKind::NeedMore, 0}; }
inline Match FrameOf(size_t length) { return {MatchKind::Frame, length}; }

// A Pelco-D frame's length, and the longest VISCA frame a recogniser looks for.
inline constexpr size_t kPelcoLength = 7;
inline constexpr size_t kViscaMax = 16;
// The boot loader's baud detection byte, and the first byte of its answer.
inline constexpr uint8_t kAutoBaudByte = 0x40;
inline constexpr uint8_t kAutoBaudSync = 0xBF;

// 5A A5 00 LEN ...: the framed command set (requests and replies) and the sensor register
// frames. `lastRequest` is the code of the last framed request sent (-1: none), which tells
// the two replies with code 00 apart.
Match MatchFramed(std::span<const uint8_t> bytes, LineDirection direction, bool final, int lastRequest,
                  TrafficFrame& out);
// FF addr c1 c2 d1 d2 sum: Pelco-D and the camera's own freeze frame. A wrong sum is taken
// (and flagged) only where a frame was sure to begin: at the start of a write.
Match MatchPelco(std::span<const uint8_t> bytes, bool atWriteStart, TrafficFrame& out);
// 8x .. FF commands, 9x..Fx .. FF replies.
Match MatchVisca(std::span<const uint8_t> bytes, LineDirection direction, TrafficFrame& out);
// ':' 'W'|'R' and six hexadecimal digits.
Match MatchHitachi(std::span<const uint8_t> bytes, LineDirection direction, TrafficFrame& out);
// BF xx xx 00, the DSP boot loader's answer to the baud detection byte.
Match MatchAutoBaudAnswer(std::span<const uint8_t> bytes, bool final, TrafficFrame& out);

}  // namespace decode
