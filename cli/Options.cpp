/*
 * Splits the command line into global options, a command name and that command's own words, and
 * turns typed text into checked values. ParseGlobalOptions walks the vector up to the first word
 * that is no option; what follows goes unread into GlobalOptions::words, ready for a CArgs. A
 * command first pulls its options out of that cursor, then reads its positional words in order,
 * then calls ExpectEnd, because an option still in place before a "--" marker is refused as
 * unknown when the cursor reaches it. Input that does not fit ends in a UsageError.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "jobs/HexText.h"
#include "serial/SerialPort.h"

namespace cli {
namespace {

// Needs more than two characters, so the bare "--" marker is no option. A single dash does not
// count either, which lets -5 pass as a positional number.
bool IsOption(std::string_view word) { return word.size() > 2 && word.substr(0, 2) == "--"; }

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// "--name" alone or "--name=VALUE": the value part, when the word names this option.
std::optional<std::optional<std::string>> MatchOption(std::string_view word, std::string_view name)
{
    // The outer optional says whether the word is this option, the inner one whether a value came
    // with it. For the name "near", "--near" gives an empty inner optional, "--near=3" gives "3",
    // and "--near-offset" is no match because "-" follows the name.
    if (word.size() < 2 + name.size() || word.substr(0, 2) != "--" || word.substr(2, name.size()) != name)
        return std::nullopt;
    const std::string_view rest = word.substr(2 + name.size());
    if (rest.empty())
        return std::optional<std::string>{};
    if (rest.front() != '=')
        return std::nullopt;
    // An "=" with nothing after it still counts as a value, the empty string, so the next word is
    // not used up in its place.
    return std::optional<std::string>{std::string(rest.substr(1))};
}

int ParseDataBits(std::string_view text) { return static_cast<int>(ParseDecimal(text, "--data-bits", 5, 8)); }

SerialParity ParseParity(std::string_view text)
{
    if (text == "none")
        return ParityNone;
    if (text == "even")
        return ParityEven;
    throw UsageError("--parity must be none or even, not " + Quote(text));
}

SerialStopBits ParseStopBits(std::string_view text)
{
    if (text == "1")
        return StopBitsOne;
    if (text == "1.5")
        return StopBitsOneAndHalf;
    if (text == "2")
        return StopBitsTwo;
    throw UsageError("--stop-bits must be 1, 1.5 or 2, not " + Quote(text));
}

}  // namespace

// Kept by hand apart from the parsers, so a new option or a changed limit has to be entered here
// too; the eight registers of isp-read, for one, repeat kMaxReadCount in IspCommands.cpp.
const char* UsageText()
{
    return "Usage: morvenctl [OPTIONS] COMMAND [ARGS...] [COMMAND OPTIONS]\n"
           "\n"
           "Port (else the port section of MorvenConsole.ini):\n"
           "  --device PATH         open that device (a USB adapter, a pty, a socat link)\n"
           "  --port COMn           open a port of the port list (morvenctl ports)\n"
           "Line (else the settings file's, else 9600 8N1):\n"
           "  --baud N              baud rate\n"
           "  --data-bits 5|6|7|8   data bits\n"
           "  --parity none|even    parity\n"
           "  --stop-bits 1|1.5|2   stop bits\n"
           "Output:\n"
           "  --json                one JSON object on stdout\n"
           "  --trace FILE          every frame on the line, decoded, to FILE (- for stderr)\n"
           "  --help                this text\n"
           "  --version             the version\n"
           "\n"
           "Commands:\n"
           "  params                the camera parameter block\n"
           "  user read             the user data block from the camera\n"
           "  user defaults         the user data block from the settings file\n"
           "  user write [--no-verify] [KEY=VALUE...]\n"
           "                        read the block, replace fields, write it\n"
           "  limits                motor limits\n"
           "  motor ZOOM FOCUS      move the motors\n"
           "  curve ZOOM            the focus curve at a zoom position\n"
           "  focus-value ZOOM FOCUS\n"
           "                        the focus measure at a position\n"
           "  offset read           the curve offset word\n"
           "  offset write NEAR [FAR]\n"
           "                        write the curve offsets\n"
           "  calibrate-curve --min Z --max Z --step S [--save FILE]\n"
           "                        the focus curve calibration run\n"
           "  calibrate-offset [--min LO --max HI] [--near|--no-near] [--far|--no-far] [--write|--no-write] "
           "[--near-offset N]\n"
           "                        the curve offset calibration run\n"
           "  control [--protocol hitachi|pelcod|visca|custom] [--address N] ACTION [ARG] [--hold MS]\n"
           "                        a control command (zoom-tele, pan-left, preset-call N, ...)\n"
           "  isp-write --sensor ov10633|po3100k ADDR VALUE\n"
           "                        write a sensor register (hex)\n"
           "  isp-read --sensor ov10633|po3100k ADDR [COUNT]\n"
           "                        read sensor registers (hex, at most 8)\n"
           "  download FILE         load a DSP boot stream\n"
           "  send [--hex] TEXT     the terminal's send\n"
           "  monitor [--seconds N]\n"
           "                        print what arrives, as hex\n"
           "  ports                 the port list\n"
           "  station --recipe FILE --ports COMn,COMn,... [--label COMn=LABEL ...] [--db URL]\n"
           "                        run a recipe on every port at once, each step a JSON line\n"
           "  results [--db URL] [--label L] [--since YYYY-MM-DD[THH:MM]] [--csv]\n"
           "                        list the results store (times in UTC)\n"
           "  report [--db URL] [--run N] [--station ID]\n"
           "                        a station run as an HTML page (default: the latest)\n"
           "\n"
           "Exit: 0 done, 1 the camera did not answer as expected, 2 bad usage, 3 port failure,\n"
           "4 the result could not be written.\n";
}

// Reading starts at index 0, so argv must come without the program name. For "--json --baud 9600
// isp-read 3A", index 0 sets json, index 1 also uses up index 2, index 3 becomes the command and
// "3A" is the one entry in words. A repeated option overwrites its earlier value.
GlobalOptions ParseGlobalOptions(const std::vector<std::string>& argv)
{
    GlobalOptions options;
    size_t i = 0;
    // Takes the option's value from "--name=VALUE" or from the next word.
    const auto value = [&](const std::string& word, std::string_view name) -> std::string {
        if (const auto inline_ = MatchOption(word, name); inline_ && *inline_)
            return **inline_;
        if (i + 1 >= argv.size())
            throw UsageError("--" + std::string(name) + " needs a value");
        // Moves the shared index onto the value, so the loop's own ++i then steps past it;
        // otherwise the value would be read again as the command.
        return argv[++i];
    };
    for (; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        if (word == "--json") {
            options.json = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (MatchOption(word, "trace")) {
            options.tracePath = value(word, "trace");
            if (options.tracePath->empty())
                throw UsageError("--trace needs a file name, or - for stderr");
        } else if (MatchOption(word, "device")) {
            options.port.device = value(word, "device");
            if (options.port.device->empty())
                throw UsageError("--device needs a path");
        } else if (MatchOption(word, "port")) {
            options.port.portNumber = ParsePortName(value(word, "port"));
        } else if (MatchOption(word, "baud")) {
            // The range 1..2147483647 is checked before the cast, so a negative or oversized rate
            // cannot wrap into a plausible uint32_t.
            options.port.baudRate = static_cast<uint32_t>(
                ParseDecimal(value(word, "baud"), "--baud", 1, std::numeric_limits<int32_t>::max()));
        } else if (MatchOption(word, "data-bits")) {
            options.port.dataBits = ParseDataBits(value(word, "data-bits"));
        } else if (MatchOption(word, "parity")) {
            options.port.parity = ParseParity(value(word, "parity"));
        } else if (MatchOption(word, "stop-bits")) {
            options.port.stopBits = ParseStopBits(value(word, "stop-bits"));
        } else if (IsOption(word) ||
                   (word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1])))) {
            // A dash before a digit goes on to the command branch below; other unmatched dashed
            // words longer than one character are refused, a bare "--" included.
            throw UsageError("unknown option " + Quote(word));
        } else {
            // The first plain word ends the global part, so a global option typed after the
            // command lands in words and is left to that command to accept or refuse.
            options.command = word;
            options.words.assign(argv.begin() + static_cast<std::ptrdiff_t>(i) + 1, argv.end());
            break;
        }
    }
    // The first source that applies chooses the port: a device path before a listed port.
    if (options.port.device)
        options.port.portNumber.reset();
    if (options.command.empty() && !options.help && !options.version)
        throw UsageError("no command given");
    return options;
}

CArgs::CArgs(std::vector<std::string> words) : m_words(std::move(words)) {}

// Searched afresh on each call, since the Take methods erase words and so move the marker. With no
// marker it is the size, and a loop bounded by it covers the whole list.
size_t CArgs::OptionEnd() const
{
    return static_cast<size_t>(std::find(m_words.begin(), m_words.end(), "--") - m_words.begin());
}

// Goes through TakeOptionValues so that earlier duplicates are removed as well and do not turn up
// later as unknown options.
std::optional<std::string> CArgs::TakeOption(std::string_view name)
{
    std::vector<std::string> values = TakeOptionValues(name);
    if (values.empty())
        return std::nullopt;
    return std::move(values.back());
}

// Scans from the cursor to the marker and erases what it takes, leaving the positional words in
// their order. With the name "min", the words 7 --min 5 9 give the value 5 and leave 7 9.
std::vector<std::string> CArgs::TakeOptionValues(std::string_view name)
{
    std::vector<std::string> values;
    for (size_t i = m_next; i < OptionEnd();) {
        const auto match = MatchOption(m_words[i], name);
        if (!match) {
            ++i;
            continue;
        }
        size_t taken = 1;
        if (*match) {
            values.push_back(**match);
        } else {
            // The marker is not accepted as a separate value. Any other next word is, even with a
            // leading dash, so an offset such as -5 can be given.
            if (i + 1 >= m_words.size() || m_words[i + 1] == "--")
                throw UsageError("--" + std::string(name) + " needs a value");
            values.push_back(m_words[i + 1]);
            taken = 2;
        }
        // The words behind move down to index i, so i stays put here; advancing it would skip a
        // word.
        m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i),
                      m_words.begin() + static_cast<std::ptrdiff_t>(i + taken));
    }
    return values;
}

// A repeated flag is erased at each place and counts once.
bool CArgs::TakeFlag(std::string_view name)
{
    bool found = false;
    for (size_t i = m_next; i < OptionEnd();) {
        const auto match = MatchOption(m_words[i], name);
        if (!match) {
            ++i;
            continue;
        }
        // Refused rather than ignored, since "--write=no" would otherwise switch the flag on.
        if (*match)
            throw UsageError("--" + std::string(name) + " takes no value");
        m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(i));
        found = true;
    }
    return found;
}

std::string CArgs::Next(std::string_view what)
{
    if (auto word = NextIfAny())
        return *word;
    throw UsageError("missing " + std::string(what));
}

std::optional<std::string> CArgs::NextIfAny()
{
    // The marker itself is no word: what follows it is taken as it stands.
    if (m_next < m_words.size() && m_next == OptionEnd())
        m_words.erase(m_words.begin() + static_cast<std::ptrdiff_t>(m_next));
    // Tested after the marker is erased, so a marker that was the last word also ends in nullopt.
    if (m_next >= m_words.size())
        return std::nullopt;
    const std::string& word = m_words[m_next];
    if (m_next < OptionEnd() && IsOption(word))
        throw UsageError("unknown option " + Quote(word));
    return m_words[m_next++];
}

// Belongs after the last Take and Next call and before the camera is touched, as the register
// commands do it. It changes nothing; the first word left over decides the message.
void CArgs::ExpectEnd() const
{
    for (size_t i = m_next; i < m_words.size(); ++i) {
        // A marker with nothing behind it is not a surplus word.
        if (m_words[i] == "--")
            continue;
        if (i < OptionEnd() && IsOption(m_words[i]))
            throw UsageError("unknown option " + Quote(m_words[i]));
        throw UsageError("unexpected argument " + Quote(m_words[i]));
    }
}

// Strips one sign, builds the magnitude from the digits, then checks the range with lo and hi
// included. "-12" becomes 12, then -12, and is outside 0..255; "12x" and " 12" already fail as no
// decimal number.
int64_t ParseDecimal(std::string_view text, std::string_view what, int64_t lo, int64_t hi)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Eighteen nines stay below the int64_t maximum of 9223372036854775807, so neither the loop
    // nor the negation can overflow. Leading zeros count towards the eighteen. A sign alone fails
    // as empty.
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError(std::string(what) + ": " + Quote(text) + " is not a decimal number");
    int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    if (negative)
        value = -value;
    if (value < lo || value > hi)
        throw UsageError(std::string(what) + ": " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                         std::to_string(hi));
    return value;
}

// Allows the full 32 bits; a caller with a narrower field must check further, as ParseHexField
// does for register addresses and values.
uint32_t ParseHexArgument(std::string_view text, std::string_view what)
{
    if (const std::optional<uint32_t> value = ParseBareHex(text))
        return *value;
    throw UsageError(std::string(what) + ": " + Quote(text) +
                     " is not a hexadecimal number (bare digits, no 0x, at most FFFFFFFF)");
}

// Returns the number alone: "com12" gives 12, while "COM0" and "COM257" fail the range check.
int ParsePortName(std::string_view text)
{
    // The cast matters because tolower is undefined for a negative char other than EOF.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The length test comes first: it makes the three index reads valid and leaves at least one
    // character for the number.
    if (text.size() < 4 || lower(text[0]) != 'c' || lower(text[1]) != 'o' || lower(text[2]) != 'm')
        throw UsageError("--port must name a port as COMn, not " + Quote(text));
    return static_cast<int>(ParseDecimal(text.substr(3), "--port", 1, 256));
}

}  // namespace cli
