// Control commands in the four protocols the camera speaks: Hitachi register strings,
// Pelco-D, Sony VISCA and the camera's own freeze frame.
#include "camera/ControlFrames.h"

#include <cstdio>
#include <cstring>

#include "camera/MorvenMsgHandle.h"

namespace {

// The Hitachi strings in this code all have this length. HitachiFrame copies that many characters
// without looking for the end, so a shorter string would be read past its terminator.
constexpr size_t kHitachiLength = 8;
// The freeze frame ignores the camera's address code.
constexpr uint8_t kFreezeAddress = 0x01;

// Over Pelco-D the day and night commands go out as calls of these presets, so calling preset 50
// by hand sends the same frame as day mode.
constexpr uint8_t kPresetDay = 50;
constexpr uint8_t kPresetNight = 51;
constexpr uint8_t kPresetAutoDayNight = 52;

ControlFrame HitachiFrame(const char* text)
{
    return {FrameFormat::Hitachi, std::vector<uint8_t>(text, text + kHitachiLength)};
}

// The last byte starts as a placeholder and is filled from the five bytes after FF. Zoom wide at
// address 1 sums 01 + 40 and ends in 41.
ControlFrame PelcoFrame(uint8_t address, uint8_t command1, uint8_t command2, uint8_t data1, uint8_t data2)
{
    std::vector<uint8_t> frame = {0xFF, address, command1, command2, data1, data2, 0x00};
    frame[6] = PelcoChecksum(frame.data());
    return {FrameFormat::PelcoD, std::move(frame)};
}

// The first byte is fixed at 81, so the Pelco-D address has no effect on these frames.
ControlFrame ViscaFrame(uint8_t command, uint8_t parameter)
{
    return {FrameFormat::Visca, {0x81, 0x01, 0x04, command, parameter, 0xFF}};
}

// Any non-zero toggle gives 02, which is on in VISCA; zero gives 03, off.
uint8_t ViscaToggle(int toggle) { return toggle ? 0x02 : 0x03; }

// One lens motion in each encoding: the Hitachi string, the two Pelco-D command bytes, and the
// VISCA command with its parameter.
struct LensCodes {
    const char* hitachi;
    uint8_t pelco1, pelco2;
    uint8_t viscaCommand, viscaParameter;
};

// By LensMotion. The Hitachi stop string and the Pelco-D stop frame serve zoom and focus alike.
constexpr LensCodes kLensCodes[] = {
    {":WFCBB99", 0x00, 0x20, 0x07, 0x02},  // zoom tele, standard speed
    {":WFCBB9B", 0x00, 0x40, 0x07, 0x03},  // zoom wide, standard speed
    {":WFCBBFE", 0x00, 0x00, 0x07, 0x00},  // zoom stop
    {":WFCBBAA", 0x00, 0x80, 0x08, 0x02},  // focus far, standard speed
    {":WFCBBA9", 0x01, 0x00, 0x08, 0x03},  // focus near, standard speed
    {":WFCBBFE", 0x00, 0x00, 0x08, 0x00},  // focus stop
};

// The speeds become data 1 (pan) and data 2 (tilt). Pan right at address 1 is FF 01 00 02 FF 00
// 02, the sum 102 hex being cut to one byte.
struct PanTiltCodes {
    uint8_t command2, panSpeed, tiltSpeed;
};

// By PanTiltMotion: full speed byte on the moving axis.
constexpr PanTiltCodes kPanTiltCodes[] = {
    {0x08, 0x00, 0xFF}, {0x10, 0x00, 0xFF}, {0x04, 0xFF, 0x00}, {0x02, 0xFF, 0x00}, {0x00, 0x00, 0x00},
};

}  // namespace

ControlFrames LensFrames(LensMotion motion, ControlProtocol protocol, uint8_t address)
{
    const LensCodes& codes = kLensCodes[static_cast<int>(motion)];
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(codes.hitachi)};
    case ControlProtocol::PelcoD:
    case ControlProtocol::Custom: return {PelcoFrame(address, codes.pelco1, codes.pelco2, 0x00, 0x00)};
    case ControlProtocol::Visca: return {ViscaFrame(codes.viscaCommand, codes.viscaParameter)};
    default: return {};
    }
}

ControlFrames PanTiltFrames(PanTiltMotion motion, uint8_t address)
{
    const PanTiltCodes& codes = kPanTiltCodes[static_cast<int>(motion)];
    return {PelcoFrame(address, 0x00, codes.command2, codes.panSpeed, codes.tiltSpeed)};
}

ControlFrames DayModeFrames(ControlProtocol protocol, uint8_t address)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(":WFCC800"), HitachiFrame(":WFFE6C0")};
    case ControlProtocol::PelcoD: return PresetFrames(PresetAction::Call, kPresetDay, address);
    case ControlProtocol::Visca: return {ViscaFrame(0x01, 0x03)};
    default: return {};
    }
}

ControlFrames NightModeFrames(ControlProtocol protocol, uint8_t address)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(":WFCC800"), HitachiFrame(":WFFE680")};
    case ControlProtocol::PelcoD: return PresetFrames(PresetAction::Call, kPresetNight, address);
    case ControlProtocol::Visca: return {ViscaFrame(0x01, 0x02)};
    default: return {};
    }
}

ControlFrames AutoDayNightFrames(ControlProtocol protocol, bool on, uint8_t address)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(on ? ":WFCC810" : ":WFCC800")};
    // The camera toggles automatic mode on the one preset.
    case ControlProtocol::PelcoD: return PresetFrames(PresetAction::Call, kPresetAutoDayNight, address);
    case ControlProtocol::Visca: return {ViscaFrame(0x51, on ? 0x02 : 0x03)};
    default: return {};
    }
}

ControlFrames MirrorFrames(ControlProtocol protocol, int toggle)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(":WFF3001"), HitachiFrame(":WFF3101")};
    case ControlProtocol::Visca: return {ViscaFrame(0x61, ViscaToggle(toggle))};
    default: return {};
    }
}

ControlFrames FlipFrames(ControlProtocol protocol, int toggle)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(":WFF3001"), HitachiFrame(":WFF3100")};
    case ControlProtocol::Visca: return {ViscaFrame(0x66, ViscaToggle(toggle))};
    default: return {};
    }
}

ControlFrames ResetOrFreezeFrames(ControlProtocol protocol, int toggle)
{
    switch (protocol) {
    case ControlProtocol::Hitachi: return {HitachiFrame(":WFF3000")};
    case ControlProtocol::PelcoD:
    case ControlProtocol::Custom: return {PelcoFrame(kFreezeAddress, toggle ? 0x60 : 0x40, 0x00, 0x00, 0x00)};
    default: return {};
    }
}

ControlFrames PresetFrames(PresetAction action, uint8_t preset, uint8_t address)
{
    // Must follow the order of PresetAction. Calling preset 50 at address 1 gives FF 01 00 07 00
    // 32 3A.
    constexpr uint8_t kCommand2[] = {0x07, 0x03, 0x05};  // by PresetAction
    return {PelcoFrame(address, 0x00, kCommand2[static_cast<int>(action)], 0x00, preset)};
}

ControlFrames DayNightQueryFrames(ControlProtocol protocol)
{
    if (protocol != ControlProtocol::Hitachi)
        return {};
    return {HitachiFrame(":RFFE700")};
}

std::string DescribeFrame(const ControlFrame& frame)
{
    // Hitachi frames are printable characters, so they are shown as they are and not in hex.
    if (frame.format == FrameFormat::Hitachi)
        return "Hitachi " + std::string(frame.bytes.begin(), frame.bytes.end());
    std::string text = frame.format == FrameFormat::PelcoD ? "Pelco-D" : "VISCA";
    for (const uint8_t byte : frame.bytes) {
        // Room for a space, two digits and the terminating zero, exactly four characters.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        text += hex;
    }
    return text;
}
