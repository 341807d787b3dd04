// The camera's two data blocks as they travel in the framed protocol.
// Multi-byte fields are big-endian on the wire; the structs hold host values.
#pragma once

#include <array>
#include <cstdint>

// Camera parameter block: bytes 6..18 of the parameter reply.
struct DeviceConfigRecord {
    static constexpr int kSize = 13;

    uint16_t baudRate = 0;
    uint8_t parity = 0;         // 1 even, otherwise none
    uint8_t frameRateCode = 0;  // 0 = 25, 1 = 15, 2 = 30, 3 = 10 fps
    uint8_t curveValid = 0;
    uint8_t unused5 = 0;
    int8_t curveOffset = 0;
    uint8_t ircutMode = 0;  // 0 night, 1 day, 2 automatic
    uint8_t focusMode = 0;  // non-zero manual
    uint16_t curveLength = 0;
    uint8_t status = 0;
    uint8_t unused12 = 0;

    static DeviceConfigRecord FromBytes(const uint8_t* bytes);
    std::array<uint8_t, kSize> ToBytes() const;
};

// User data block: bytes 6..21 of the user data reply and of the write request.
struct UserConfigBlock {
    static constexpr int kSize = 16;

    uint16_t baudRate = 0;
    uint8_t parity = 0;       // 0 none, 1 even
    uint8_t curveNumber = 0;  // 1..8
    uint8_t frameRate = 0;    // 0 = 25, 2 = 30 fps
    uint8_t address = 0;      // 1..8
    uint8_t mode = 0;         // 14 = 720P30
    uint8_t curveValid = 0;
    int8_t offset2 = 0;  // byte 8, right-hand offset box
    int8_t offset1 = 0;  // byte 9, left-hand offset box
    uint8_t manualFocus = 0;
    uint8_t manualWhiteBalance = 0;
    uint8_t reserved = 0;
    uint8_t flags = 0;       // bit 0 TV, bit 1 HDMI, bit 2 long-distance focus, bit 3 far/near offset mode
    uint8_t dayNight = 0;    // 0 auto, 1 day, 2 night
    uint8_t brightness = 0;  // 0..5

    static UserConfigBlock FromBytes(const uint8_t* bytes);
    std::array<uint8_t, kSize> ToBytes() const;

    friend bool operator==(const UserConfigBlock&, const UserConfigBlock&) = default;
};
