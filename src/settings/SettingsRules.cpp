/*
 * Parses the text of settings values and applies each key's range. The three range rules take
 * their number from ParseProfileNumber, which has no failure result. A text without digits
 * therefore counts as 0 and is judged by the range.
 */
#include "settings/SettingsRules.h"

#include <climits>
#include <cstdint>

int ParseProfileNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps a long run of digits from overflowing int64_t; one past INT_MAX is
        // let through because it is the magnitude of INT_MIN.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> PortNumberFromText(std::string_view text)
{
    // Characters, not bytes: skip three code points.
    size_t characters = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        // UTF-8 continuation bytes are not counted, so the loop stops at the lead byte of the
        // fourth character: index 3 in "COM12", leaving "12".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == 3)
            break;
    }
    if (i >= text.size())
        return std::nullopt;
    const int number = ParseProfileNumber(text.substr(i));
    if (number < 0 || number > 256)
        return std::nullopt;
    return number;
}

std::optional<uint8_t> LowByteInRange(std::string_view text, int low, int high)
{
    // The wrap to one byte comes before the range check: "257" becomes 1 and passes for 1 to 8.
    const auto byte = static_cast<uint8_t>(ParseProfileNumber(text));
    if (byte < low || byte > high)
        return std::nullopt;
    return byte;
}

std::optional<std::pair<int8_t, int8_t>> CurveOffsetsFromText(std::string_view text)
{
    // "2571" is 0x0A0B, giving 11 and 10; "255" gives -1 and 0. Bits 16 and up are ignored.
    const auto bits = static_cast<uint32_t>(ParseProfileNumber(text));
    const auto first = static_cast<int8_t>(bits & 0xFF);
    const auto second = static_cast<int8_t>((bits >> 8) & 0xFF);
    if (first < -50 || first > 50 || second < -50 || second > 50)
        return std::nullopt;
    return std::pair{first, second};
}
