// The bytes every control command puts on the line, apart from sending them: the handle's
// commands send these frames, and the control page's tooltips show them, so the two never
// disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Numbered as the control page's radio buttons, whose index the page remembers.
enum class ControlProtocol { Hitachi = 0, PelcoD = 1, Visca = 2, Custom = 3 };

enum class FrameFormat { Hitachi, PelcoD, Visca };

struct ControlFrame {
    FrameFormat format;
    std::vector<uint8_t> bytes;
};

// A command's frames in the order they go out; none where the protocol has no such command.
// Between two frames the sender waits (the Hitachi two-step commands).
using ControlFrames = std::vector<ControlFrame>;

enum class LensMotion { ZoomTele, ZoomWide, ZoomStop, FocusFar, FocusNear, FocusStop };
enum class PanTiltMotion { TiltUp, TiltDown, PanLeft, PanRight, Stop };
enum class PresetAction { Call, Set, Clear };

// `address` is the Pelco-D address byte.
ControlFrames LensFrames(LensMotion motion, ControlProtocol protocol, uint8_t address);
// Pelco-D whatever the protocol.
ControlFrames PanTiltFrames(PanTiltMotion motion, uint8_t address);
ControlFrames DayModeFrames(ControlProtocol protocol, uint8_t address);
ControlFrames NightModeFrames(ControlProtocol protocol, uint8_t address);
ControlFrames AutoDayNightFrames(ControlProtocol protocol, bool on, uint8_t address);
ControlFrames MirrorFrames(ControlProtocol protocol, int toggle);
ControlFrames FlipFrames(ControlProtocol protocol, int toggle);
// The freeze frame's address is always 01.
ControlFrames ResetOrFreezeFrames(ControlProtocol protocol, int toggle);
// Pelco-D whatever the protocol.
ControlFrames PresetFrames(PresetAction action, uint8_t preset, uint8_t address);
// The query of ReadDayNightState: Hitachi only.
ControlFrames DayNightQueryFrames(ControlProtocol protocol);

// "Pelco-D FF 01 00 20 00 00 21", "VISCA 81 01 04 07 02 FF", "Hitachi :WFCBB99".
std::string DescribeFrame(const ControlFrame& frame);
