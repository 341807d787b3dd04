// camsim's command line: where the port goes, how the camera starts and how it misbehaves.
// Parsing refuses anything it does not understand, so a test never runs with a typo'd option.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace camsim {

enum class BootAnswer { Ok, Wrong, Silent, Prefixed, Short };

struct MotorLimits {
    int zoomMax = 1000;
    int zoomMin = 0;
    int focusMax = 300;
    int focusMin = -300;
};

struct SimOptions {
    // Port
    std::optional<std::string> portDir;
    std::optional<int> com;
    std::optional<std::string> logPath;
    int lineRate = 0;  // baud; 0: bytes move as fast as the pty takes them

    // Camera state at start
    MotorLimits limits;
    std::optional<uint16_t> offsetWord;
    std::optional<std::array<uint8_t, 13>> params;
    std::optional<std::array<uint8_t, 16>> user;
    int curveCount = 16;
    bool sceneNight = false;

    // Optics
    int calibMs = 200;
    int nearOffset = 0;
    int farOffset = 0;
    int noise = 0;
    uint32_t seed = 1;
    int measureBase = 5000;
    int measurePeak = 800;
    int peakWidth = 3;
    int plateau = 0;

    // Misbehaviour
    bool silent = false;
    int delayMs = 0;
    std::vector<uint8_t> stray;
    bool wrongLength = false;
    uint8_t focusReplyCode = 0x00;
    uint8_t offsetWriteStatus = 0x00;
    BootAnswer boot = BootAnswer::Ok;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the command line asks for besides a run.
enum class InfoRequest { None, Help, Version };

// Throws UsageError with a message naming the bad option; returns nullopt for --help and
// --version, which `info` then names.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, InfoRequest* info = nullptr);
const char* UsageText();

}  // namespace camsim
