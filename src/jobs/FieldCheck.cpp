/*
 * Parses typed text into a 64-bit integer and words the message for a value outside its range. The
 * range check goes through the same parse, so text that is no number gets the same message as a
 * number out of range.
 */
#include "jobs/FieldCheck.h"

#include <charconv>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int64_t> StrictDecimal(std::string_view text)
{
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is taken off here; without the second
    // test "+-5" would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "12a" stops at the a and is refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> RangeRefusal(std::string_view field, std::string_view text, int64_t lo, int64_t hi)
{
    if (const auto value = StrictDecimal(text); value && *value >= lo && *value <= hi)
        return std::nullopt;
    return std::string(field) + "必须是 " + std::to_string(lo) + " 到 " + std::to_string(hi) + " 之间的整数！";
}
