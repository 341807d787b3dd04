// Hexadecimal text for camsim: byte dumps for its log and the parsing of its hex options.
// Kept inside the simulator so that none of its decoding is shared with the console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace camsim {

std::string HexByte(uint8_t value);
// "5A A5 00": upper-case pairs separated by single blanks.
std::string HexBytes(std::span<const uint8_t> bytes);
// Whitespace- or comma-separated tokens, each an even number of hex digits ("11 22 5A", "1122").
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view text);
// One number in hex, with or without a "0x" prefix.
std::optional<uint32_t> ParseHexNumber(std::string_view text);
// A whole-string signed decimal number.
std::optional<long long> ParseDecimal(std::string_view text);
// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace camsim
