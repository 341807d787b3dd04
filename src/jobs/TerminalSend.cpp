#include "jobs/TerminalSend.h"

#include "camera/Console.h"
#include "jobs/HexText.h"
#include "serial/AsyncSerialPort.h"

namespace {

uint8_t TokenValue(std::string_view token)
{
    unsigned value = 0;
    for (char c : token) {
        const int digit = HexDigitValue(c);
        // Stops at the first other character, so "4G" gives 4. Two digits give at most 255, which
        // fits the byte.
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value);
}

// The tokens of the HEX form, in order: at most two characters, ended early by a blank, and
// exactly one character skipped after each.
template <class Visit>
void ForEachHexToken(std::string_view text, Visit visit)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && end - pos < 2 && text[end] != ' ')
            ++end;
        visit(text.substr(pos, end - pos));
        // Steps over one character whatever it is: "5A A5" gives 5A and A5, and "0102" gives "01"
        // and "2". A second blank in a row makes an empty token, which becomes a zero byte.
        pos = end + 1;
    }
}

std::string Encoded(std::string_view utf8, platform::LocaleTextConverter& encoder)
{
    std::string converted;
    encoder.Convert(utf8, converted);
    return converted;
}

}  // namespace

std::vector<uint8_t> TerminalTextBytes(std::string_view utf8, platform::LocaleTextConverter& encoder)
{
    const std::string converted = Encoded(utf8, encoder);
    std::vector<uint8_t> bytes(converted.begin(), converted.end());
    // Added for empty text too, so the result always holds at least one byte.
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> ParseHexTokens(std::string_view text)
{
    std::vector<uint8_t> bytes;
    ForEachHexToken(text, [&](std::string_view token) { bytes.push_back(TokenValue(token)); });
    return bytes;
}

std::optional<std::string> HexTokenRefusal(std::string_view text)
{
    std::optional<std::string> refusal;
    ForEachHexToken(text, [&](std::string_view token) {
        for (char c : token) {
            // Only the first bad token is named; the walk still runs to the end. The message
            // copies the token, so it outlives the text it was cut from.
            if (!refusal && HexDigitValue(c) < 0)
                refusal = "HEX 发送内容中的“" + std::string(token) +
                          "”不是十六进制数：每个字节写一到两位十六进制数字，以空格分隔（如 5A A5）！";
        }
    });
    return refusal;
}

std::vector<uint8_t> TerminalSendBytes(std::string_view utf8, bool hexMode, platform::LocaleTextConverter& encoder)
{
    if (hexMode)
        return ParseHexTokens(Encoded(utf8, encoder));
    return TerminalTextBytes(utf8, encoder);
}

std::optional<size_t> SendTerminalText(IConsole& console, std::string_view utf8, bool hexMode,
                                       platform::LocaleTextConverter& encoder, const FailureHook& onFailure)
{
    if (hexMode) {
        if (const auto refusal = HexTokenRefusal(Encoded(utf8, encoder))) {
            Report(onFailure, *refusal);
            return std::nullopt;
        }
    }
    if (!console.EnsurePortOpen())
        return std::nullopt;
    const std::vector<uint8_t> bytes = TerminalSendBytes(utf8, hexMode, encoder);
    console.SharedPort().Write(bytes.data(), bytes.size());
    return bytes.size();
}

void AppendHexText(std::string& out, const uint8_t* data, size_t length)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t start = out.size();
    // Grown once to three characters per byte, then filled in place: 0x5A becomes "5A" and a
    // blank. What out already held stays in front.
    out.resize(start + length * 3);
    char* p = out.data() + start;
    for (size_t i = 0; i < length; ++i, p += 3) {
        p[0] = kDigits[data[i] >> 4];
        p[1] = kDigits[data[i] & 0x0F];
        p[2] = ' ';
    }
}
