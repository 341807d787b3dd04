/*
 * Turns bytes into hex text and option text back into bytes and numbers, and builds printf-style
 * strings. The hex parsers share one digit classifier, whose negative result marks a character
 * that is not a hex digit. The parsers take the whole text or return nullopt, so a partly read
 * value never reaches a caller.
 */
#include "Hex.h"

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace camsim {

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexByte(uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[value >> 4], digits[value & 0x0F]};
}

std::string HexBytes(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += HexByte(bytes[i]);
    }
    return text;
}

// Empty or separator-only text gives an empty vector, not nullopt, so a caller that needs bytes
// must check the count.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text)
{
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && DigitValue(text[end]) >= 0)
            ++end;
        const size_t digits = end - i;
        // An odd run is refused rather than padded: "1122" gives 11 and 22, but "112" gives
        // nullopt.
        if (digits == 0 || digits % 2 != 0)
            return std::nullopt;
        if (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',')
            return std::nullopt;
        for (size_t k = i; k < end; k += 2)
            bytes.push_back(static_cast<uint8_t>(DigitValue(text[k]) * 16 + DigitValue(text[k + 1])));
        i = end;
    }
    return bytes;
}

std::optional<uint32_t> ParseHexNumber(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Eight digits are the most that fit in 32 bits, and leading zeros count towards them. A bare
    // "0x" is empty by now and is refused.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = DigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<long long> ParseDecimal(std::string_view text)
{
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so a plus is skipped by hand.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || first == last)
        return std::nullopt;
    return value;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it runs on a copy and leaves args for the
    // writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length is vsnprintf's error result and ends as an empty string.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace camsim
