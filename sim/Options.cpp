/*
 * Turns the argument list into a SimOptions, starting from the defaults and changing only what the
 * arguments name. ParseOptions looks each option up in one of two tables, flags or options with a
 * value, and runs the setter found there. The setters pass their text through the checking helpers
 * above, which either return a value in range or throw UsageError with the option's name in the
 * message. The first error therefore ends the parse, and no partly filled options reach the
 * caller.
 */
#include "Options.h"

#include "Hex.h"

#include <functional>
#include <map>

namespace camsim {

namespace {

// Both bounds are inclusive. Unparsable text and a number out of range give the same message.
// Callers narrow the result with a plain cast, so the bounds they pass must fit the target field.
long long DecimalIn(const std::string& option, const std::string& text, long long low, long long high)
{
    const auto value = ParseDecimal(text);
    if (!value || *value < low || *value > high)
        throw UsageError(
            Format("%s wants a decimal number from %lld to %lld, not \"%s\"", option.c_str(), low, high, text.c_str()));
    return *value;
}

// The value is unsigned, so only an upper bound is needed. Callers pass 0xFF or 0xFFFF to match
// the field they cast to.
uint32_t HexIn(const std::string& option, const std::string& text, uint32_t high)
{
    const auto value = ParseHexNumber(text);
    if (!value || *value > high)
        throw UsageError(Format("%s wants a hex number up to 0x%X, not \"%s\"", option.c_str(), high, text.c_str()));
    return *value;
}

// The size check has to come before the copy, because the array holds exactly N bytes and
// std::copy does not check its target.
template <size_t N>
std::array<uint8_t, N> HexBlock(const std::string& option, const std::string& text)
{
    const auto bytes = ParseHexBytes(text);
    if (!bytes || bytes->size() != N)
        throw UsageError(Format("%s wants exactly %zu hex bytes, not \"%s\"", option.c_str(), N, text.c_str()));
    std::array<uint8_t, N> block{};
    std::copy(bytes->begin(), bytes->end(), block.begin());
    return block;
}

// Takes four comma-separated numbers, each maximum before its minimum, zoom before focus. Each
// part goes through DecimalIn, so a bad number is reported before a wrong count.
MotorLimits LimitsFrom(const std::string& option, const std::string& text)
{
    std::vector<int> values;
    size_t start = 0;
    // The comparison includes the end of the text, so a trailing comma yields one more, empty
    // part: "1,2,3," is read as four parts instead of passing as three. Empty text likewise gives
    // a single empty part.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        values.push_back(static_cast<int>(DecimalIn(option, part, -32768, 32767)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != 4)
        throw UsageError(option + " wants ZMAX,ZMIN,FMAX,FMIN");
    // Filled by position, so this relies on the field order of MotorLimits: zoomMax, zoomMin,
    // focusMax, focusMin.
    const MotorLimits limits{values[0], values[1], values[2], values[3]};
    // Equal limits are refused too, since COptics divides by the zoom range: "0,0,300,-300" would
    // make that divisor zero.
    if (limits.zoomMax <= limits.zoomMin || limits.focusMax <= limits.focusMin)
        throw UsageError(option + ": each maximum must lie above its minimum");
    return limits;
}

}  // namespace

// The defaults and ranges quoted here are plain text, repeated from SimOptions and from the
// setters in ParseOptions. A change in either place has to be made here as well.
const char* UsageText()
{
    return "Usage: camsim [OPTIONS]\n"
           "\n"
           "A simulated zoom camera module on a pseudo-terminal, linked as COM<n> in the port folder.\n"
           "\n"
           "Port:\n"
           "  --port-dir DIR        port folder (else $MORVEN_PORT_DIR, $XDG_RUNTIME_DIR/morven-ports,\n"
           "                        /tmp/morven-ports-$UID)\n"
           "  --com N               port number 1..256 (default: lowest free from 200)\n"
           "  --log FILE            log to FILE instead of stderr\n"
           "  --line-rate BAUD      bytes move both ways at the rate of a line at BAUD (10 bits a byte,\n"
           "                        11 when the camera's parameter block sets even parity)\n"
           "Camera state:\n"
           "  --limits ZMAX,ZMIN,FMAX,FMIN   motor limits (default 1000,0,300,-300)\n"
           "  --offset-word HEX     curve offset word (default: byte 6 of the parameter block)\n"
           "  --params HEX          the 13 bytes of the parameter block\n"
           "  --user HEX            the 16 bytes of the user data block\n"
           "  --curve-count N       values per focus curve reply, 0..64 (default 16)\n"
           "  --scene day|night     light seen by automatic day/night (default day)\n"
           "Optics:\n"
           "  --calib-ms MS         time a curve point calibration takes (default 200)\n"
           "  --near-offset N       true curve offset at the near end (default 0)\n"
           "  --far-offset N        true curve offset at the far end (default 0)\n"
           "  --noise AMP           uniform noise +-AMP on the focus measure (default 0)\n"
           "  --seed S              noise seed (default 1)\n"
           "  --measure-base N      focus measure away from focus (default 5000)\n"
           "  --measure-peak N      height of the focus peak above the base (default 800)\n"
           "  --peak-width W        width of the peak in focus steps (default 3)\n"
           "  --plateau N           flat top: the peak value holds for +-N steps (default 0)\n"
           "Misbehaviour:\n"
           "  --silent              answer nothing\n"
           "  --delay MS            wait before each reply\n"
           "  --stray HEX           bytes sent before each framed reply\n"
           "  --wrong-length        framed replies carry LEN + 1\n"
           "  --focus-code HEX      code byte of the focus value reply (default 00)\n"
           "  --offset-status HEX   status byte of the curve offset write reply (default 00)\n"
           "  --boot ok|wrong|silent|prefixed|short   boot loader handshake answer (default ok)\n"
           "Also:\n"
           "  --help                this text\n"
           "  --version             the version\n";
}

// The arguments must not include the program name, which would be refused as an unknown option.
// Options apply from left to right, so when one is repeated the last value wins. On a normal run
// `info` is left untouched.
std::optional<SimOptions> ParseOptions(const std::vector<std::string>& args, InfoRequest* info)
{
    // The setters below capture this object by reference, so the tables must not outlive the call.
    SimOptions o;
    using Setter = std::function<void(const std::string& option, const std::string& value)>;
    // clang-format off
    const std::map<std::string, Setter> valued = {
        {"--port-dir", [&](auto&, auto& v) { o.portDir = v; }},
        {"--com", [&](auto& n, auto& v) { o.com = static_cast<int>(DecimalIn(n, v, 1, 256)); }},
        {"--log", [&](auto&, auto& v) { o.logPath = v; }},
        {"--line-rate", [&](auto& n, auto& v) { o.lineRate = static_cast<int>(DecimalIn(n, v, 50, 4000000)); }},
        {"--limits", [&](auto& n, auto& v) { o.limits = LimitsFrom(n, v); }},
        {"--offset-word", [&](auto& n, auto& v) { o.offsetWord = static_cast<uint16_t>(HexIn(n, v, 0xFFFF)); }},
        {"--params", [&](auto& n, auto& v) { o.params = HexBlock<13>(n, v); }},
        {"--user", [&](auto& n, auto& v) { o.user = HexBlock<16>(n, v); }},
        {"--curve-count", [&](auto& n, auto& v) { o.curveCount = static_cast<int>(DecimalIn(n, v, 0, 64)); }},
        {"--scene",
         [&](auto& n, auto& v) {
             if (v != "day" && v != "night")
                 throw UsageError(n + " wants day or night");
             o.sceneNight = v == "night";
         }},
        {"--calib-ms", [&](auto& n, auto& v) { o.calibMs = static_cast<int>(DecimalIn(n, v, 0, 600000)); }},
        {"--near-offset", [&](auto& n, auto& v) { o.nearOffset = static_cast<int>(DecimalIn(n, v, -128, 127)); }},
        {"--far-offset", [&](auto& n, auto& v) { o.farOffset = static_cast<int>(DecimalIn(n, v, -128, 127)); }},
        {"--noise", [&](auto& n, auto& v) { o.noise = static_cast<int>(DecimalIn(n, v, 0, 1000000)); }},
        {"--seed", [&](auto& n, auto& v) { o.seed = static_cast<uint32_t>(DecimalIn(n, v, 0, 0xFFFFFFFFLL)); }},
        {"--measure-base",
         [&](auto& n, auto& v) { o.measureBase = static_cast<int>(DecimalIn(n, v, -1000000000, 1000000000)); }},
        {"--measure-peak",
         [&](auto& n, auto& v) { o.measurePeak = static_cast<int>(DecimalIn(n, v, -1000000000, 1000000000)); }},
        {"--peak-width", [&](auto& n, auto& v) { o.peakWidth = static_cast<int>(DecimalIn(n, v, 1, 10000)); }},
        {"--plateau", [&](auto& n, auto& v) { o.plateau = static_cast<int>(DecimalIn(n, v, 0, 10000)); }},
        {"--delay", [&](auto& n, auto& v) { o.delayMs = static_cast<int>(DecimalIn(n, v, 0, 600000)); }},
        {"--stray",
         [&](auto& n, auto& v) {
             const auto bytes = ParseHexBytes(v);
             // An empty list is refused as well: leaving the option out is how to get no stray
             // bytes.
             if (!bytes || bytes->empty() || bytes->size() > 64)
                 throw UsageError(n + " wants 1 to 64 hex bytes, for example \"11 22 5A\"");
             o.stray = *bytes;
         }},
        {"--focus-code", [&](auto& n, auto& v) { o.focusReplyCode = static_cast<uint8_t>(HexIn(n, v, 0xFF)); }},
        {"--offset-status",
         [&](auto& n, auto& v) { o.offsetWriteStatus = static_cast<uint8_t>(HexIn(n, v, 0xFF)); }},
        {"--boot",
         [&](auto& n, auto& v) {
             // Static is fine here because the table, unlike the setters around it, refers to
             // nothing in this call.
             static const std::map<std::string, BootAnswer> answers = {{"ok", BootAnswer::Ok},
                                                                      {"wrong", BootAnswer::Wrong},
                                                                      {"silent", BootAnswer::Silent},
                                                                      {"prefixed", BootAnswer::Prefixed},
                                                                      {"short", BootAnswer::Short}};
             const auto it = answers.find(v);
             if (it == answers.end())
                 throw UsageError(n + " wants ok, wrong, silent, prefixed or short");
             o.boot = it->second;
         }},
    };
    // clang-format on
    const std::map<std::string, std::function<void()>> flags = {
        {"--silent", [&] { o.silent = true; }},
        {"--wrong-length", [&] { o.wrongLength = true; }},
    };

    // An index loop, because an option may also consume the argument after it.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Ends the parse at once, so later arguments go unchecked: "--help --bogus" returns
        // normally, while "--bogus --help" throws.
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            if (info)
                *info = arg == "--version" ? InfoRequest::Version : InfoRequest::Help;
            return std::nullopt;
        }
        // The whole argument must match, so "--silent=1" is not taken as the flag. It falls
        // through to the value table and is refused as unknown.
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            flag->second();
            continue;
        }
        std::string name = arg;
        std::string value;
        bool haveValue = false;
        // Splits at the first equals sign, so a value may contain more of them: "--log=a=b" names
        // the file "a=b".
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            haveValue = true;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end())
            throw UsageError("unknown option " + arg);
        // The separate marker tells "--log=", which gives an empty value, from "--log", which
        // takes the next argument.
        if (!haveValue) {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value");
            // The next argument is taken whatever it looks like, which lets "--near-offset -5"
            // work. It also means "--log --help" logs to a file named "--help". Advancing the
            // index keeps the value from being read as an option.
            value = args[++i];
        }
        // The name goes along without its value, so that helpers shared by many options can say
        // which one was wrong.
        setter->second(name, value);
    }
    return o;
}

}  // namespace camsim
