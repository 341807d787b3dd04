#include "jobs/TerminalSend.h"

#include "camera/Console.h"
#include "jobs/HexText.h"
#include "platform/CodePage.h"
#include "serial/AsyncSerialPort.h"

namespace {

uint8_t TokenValue(std::string_view token)
{
    unsigned value = 0;
    for (char c : token) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

std::vector<uint8_t> TerminalTextBytes(std::string_view utf8)
{
    const std::string converted = platform::ToLocaleCharset(utf8);
    std::vector<uint8_t> bytes(converted.begin(), converted.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> ParseHexTokens(std::string_view text)
{
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && end - pos < 2 && text[end] != ' ')
            ++end;
        bytes.push_back(TokenValue(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return bytes;
}

std::vector<uint8_t> TerminalSendBytes(std::string_view utf8, bool hexMode)
{
    if (hexMode)
        return ParseHexTokens(platform::ToLocaleCharset(utf8));
    return TerminalTextBytes(utf8);
}

std::optional<size_t> SendTerminalText(IConsole& console, std::string_view utf8, bool hexMode)
{
    if (!console.EnsurePortOpen())
        return std::nullopt;
    const std::vector<uint8_t> bytes = TerminalSendBytes(utf8, hexMode);
    console.SharedPort().Write(bytes.data(), bytes.size());
    return bytes.size();
}

void AppendHexText(std::string& out, const uint8_t* data, size_t length)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + length * 3);
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
        out += ' ';
    }
}
