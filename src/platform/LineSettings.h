// The line settings of a serial port as one value: kept whole by the port panel, the settings
// file and the CLI, and handed down whole to the device.
#pragma once

#include <cstdint>
#include <string>

// Codes callers pass as plain ints; they follow the alphabetical order of the English names.
enum SerialParity : int { ParityEven = 0, ParityMark = 1, ParityNone = 2, ParityOdd = 3, ParitySpace = 4 };
enum SerialStopBits : int { StopBitsOne = 0, StopBitsOneAndHalf = 1, StopBitsTwo = 2 };
enum SerialFlowControl : int {
    FlowNone = 0,
    FlowCtsRts = 1,
    FlowCtsDtr = 2,
    FlowDsrRts = 3,
    FlowDsrDtr = 4,
    FlowXonXoff = 5,
};

namespace platform {

struct LineSettings {
    uint32_t baudRate = 9600;
    SerialParity parity = ParityNone;
    int dataBits = 8;  // 5 to 8
    // With 6 to 8 data bits a UART sends one and a half as two.
    SerialStopBits stopBits = StopBitsOne;
    // The camera has no handshake lines: nothing the console opens uses one.
    SerialFlowControl flowControl = FlowNone;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// The frame as serial tools write it: "8N1", "7E2", "5M1.5"; '?' for a code out of range.
inline std::string FrameText(const LineSettings& s)
{
    static constexpr char kParity[] = {'E', 'M', 'N', 'O', 'S'};
    static constexpr const char* kStop[] = {"1", "1.5", "2"};
    std::string text = std::to_string(s.dataBits);
    text += s.parity >= 0 && s.parity < 5 ? kParity[s.parity] : '?';
    text += s.stopBits >= 0 && s.stopBits < 3 ? kStop[s.stopBits] : "?";
    return text;
}

}  // namespace platform
