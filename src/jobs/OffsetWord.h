// The curve offset word the camera stores: the far-end offset in the high byte and the
// near-end offset in the low byte, each a two's-complement signed byte.
#pragma once

#include <cstdint>

// (far mod 256) · 256 + (near mod 256), the residues taken in 0..255: near -3 and far 5
// give 0x05FD.
constexpr uint16_t PackOffsetWord(int nearOffset, int farOffset)
{
    return static_cast<uint16_t>(((static_cast<unsigned>(farOffset) & 0xFFu) << 8) |
                                 (static_cast<unsigned>(nearOffset) & 0xFFu));
}

// With the far end not calibrated the camera is given the near offset as a signed 16-bit
// number, so the high byte is only its sign extension for -128..127 (-3 gives 0xFFFD).
constexpr uint16_t NearOnlyOffsetWord(int nearOffset) { return static_cast<uint16_t>(nearOffset); }

constexpr int NearOffsetOf(uint16_t word) { return static_cast<int8_t>(word & 0xFF); }
constexpr int FarOffsetOf(uint16_t word) { return static_cast<int8_t>(word >> 8); }

// The word "写入偏移量" sends for the two typed offsets: packed when the far end is in use,
// else the near one alone.
constexpr uint16_t TypedOffsetWord(int nearOffset, int farOffset, bool farMode)
{
    return farMode ? PackOffsetWord(nearOffset, farOffset) : NearOnlyOffsetWord(nearOffset);
}
