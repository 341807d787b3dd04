#include "camera/ConfigBlocks.h"

namespace {
// 0x25, 0x80 gives 0x2580, which is 9600.
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
}

// b must point at kSize readable bytes; no length is passed or checked.
DeviceConfigRecord DeviceConfigRecord::FromBytes(const uint8_t* b)
{
    DeviceConfigRecord r;
    r.baudRate = BigEndian16(b);
    r.parity = b[2];
    r.frameRateCode = b[3];
    r.curveValid = b[4];
    r.unused5 = b[5];
    // The offset travels as two's complement: 0xFE reads as -2, and ToBytes turns -2 back into
    // 0xFE.
    r.curveOffset = static_cast<int8_t>(b[6]);
    r.ircutMode = b[7];
    r.focusMode = b[8];
    r.curveLength = BigEndian16(b + 9);
    r.status = b[11];
    r.unused12 = b[12];
    return r;
}

std::array<uint8_t, DeviceConfigRecord::kSize> DeviceConfigRecord::ToBytes() const
{
    // clang-format off
    return {static_cast<uint8_t>(baudRate >> 8), static_cast<uint8_t>(baudRate), parity, frameRateCode,
            curveValid, unused5, static_cast<uint8_t>(curveOffset), ircutMode, focusMode,
            static_cast<uint8_t>(curveLength >> 8), static_cast<uint8_t>(curveLength), status, unused12};
    // clang-format on
}

UserConfigBlock UserConfigBlock::FromBytes(const uint8_t* b)
{
    UserConfigBlock u;
    u.baudRate = BigEndian16(b);
    u.parity = b[2];
    u.curveNumber = b[3];
    u.frameRate = b[4];
    u.address = b[5];
    u.mode = b[6];
    u.curveValid = b[7];
    u.offset2 = static_cast<int8_t>(b[8]);
    u.offset1 = static_cast<int8_t>(b[9]);
    u.manualFocus = b[10];
    u.manualWhiteBalance = b[11];
    u.reserved = b[12];
    u.flags = b[13];
    u.dayNight = b[14];
    u.brightness = b[15];
    return u;
}

std::array<uint8_t, UserConfigBlock::kSize> UserConfigBlock::ToBytes() const
{
    // clang-format off
    return {static_cast<uint8_t>(baudRate >> 8), static_cast<uint8_t>(baudRate), parity, curveNumber,
            frameRate, address, mode, curveValid, static_cast<uint8_t>(offset2),
            static_cast<uint8_t>(offset1), manualFocus, manualWhiteBalance, reserved, flags, dayNight,
            brightness};
    // clang-format on
}
