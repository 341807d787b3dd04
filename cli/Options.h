// morvenctl's command line: the global options before the command, a cursor over the
// command's own words, and the strict number readers that refuse a value before anything is sent.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LineSettings.h"

class ILineTap;

namespace cli {

enum ExitCode { kExitDone = 0, kExitCamera = 1, kExitUsage = 2, kExitPort = 3, kExitOutput = 4 };

// Bad usage or a bad value: exit 2, the text on stderr.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result could not be written (stdout, the trace or the saved record): exit 4, the text
// naming the file and the system's reason.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ends a command with a code whose message has already been shown.
struct CommandExit {
    int code = kExitCamera;
};

// Where the port comes from and the line settings given on the command line; whatever
// is left unset comes from the settings file (port from the file) or is 9600 8N1.
struct PortOptions {
    std::optional<std::string> device;
    std::optional<int> portNumber;
    std::optional<uint32_t> baudRate;
    std::optional<int> dataBits;
    std::optional<SerialParity> parity;
    std::optional<SerialStopBits> stopBits;
    ILineTap* trace = nullptr;  // --trace: hears every byte the port moves
};

struct GlobalOptions {
    PortOptions port;
    bool json = false;
    bool help = false;
    std::optional<std::string> tracePath;  // "-": stderr
    bool version = false;
    std::string command;
    std::vector<std::string> words;  // everything after the command
};

GlobalOptions ParseGlobalOptions(const std::vector<std::string>& argv);
const char* UsageText();

// A command's words. Options ("--name VALUE", "--name=VALUE", "--flag") may stand anywhere
// before a "--" marker; everything else is positional and taken in order.
class CArgs {
public:
    explicit CArgs(std::vector<std::string> words);

    // The last value given wins.
    std::optional<std::string> TakeOption(std::string_view name);
    // Every value given, in order, for an option that may be repeated.
    std::vector<std::string> TakeOptionValues(std::string_view name);
    bool TakeFlag(std::string_view name);
    // The next positional word; UsageError naming `what` when there is none.
    std::string Next(std::string_view what);
    std::optional<std::string> NextIfAny();
    // Refuses what is left: an unknown option or a surplus word.
    void ExpectEnd() const;

private:
    // Index of the "--" marker, or the size when there is none.
    size_t OptionEnd() const;

    std::vector<std::string> m_words;
    size_t m_next = 0;
};

// A decimal integer, optional sign, nothing else; refused outside lo..hi.
int64_t ParseDecimal(std::string_view text, std::string_view what, int64_t lo, int64_t hi);
// Bounds for ParseDecimal: a motor position is 16-bit on the wire, a typed page number an int.
inline constexpr int64_t kInt8Min = std::numeric_limits<int8_t>::min();
inline constexpr int64_t kInt8Max = std::numeric_limits<int8_t>::max();
inline constexpr int64_t kInt16Min = std::numeric_limits<int16_t>::min();
inline constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
inline constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
// Bare hexadecimal digits (no "0x"), at most eight.
uint32_t ParseHexArgument(std::string_view text, std::string_view what);
// "COMn" with n 1..256 (the prefix in any case).
int ParsePortName(std::string_view text);

}  // namespace cli
