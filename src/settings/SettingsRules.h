// The checks the settings readers apply to a value's text, as pure functions so each rule can
// be tried on its own. A rule answers nullopt for a text it does not accept.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

// The leading decimal number with an optional sign, 0 when there is none, the way atoi reads
// it ("12abc" is 12, "abc" is 0); saturates on overflow.
int ParseProfileNumber(std::string_view text);

// The exact (case-sensitive, whole) texts a key accepts and what each one stands for.
template <class T>
std::optional<T> FindText(std::string_view text, std::initializer_list<std::pair<std::string_view, T>> table)
{
    for (const auto& [candidate, value] : table) {
        if (text == candidate)
            return value;
    }
    return std::nullopt;
}

// "COM%d": the number that starts at the fourth character, 0 to 256. A text too short to hold
// one is refused, so the file is repaired to "COM0".
std::optional<int> PortNumberFromText(std::string_view text);

// The number's least significant byte, when it lies in low..high.
std::optional<uint8_t> LowByteInRange(std::string_view text, int low, int high);

// The two curve offsets packed in one number: bits 0-7 the first, bits 8-15 the second, each a
// signed byte, both within -50..50.
std::optional<std::pair<int8_t, int8_t>> CurveOffsetsFromText(std::string_view text);
