// Hexadecimal text as the register page, the terminal and morvenctl read it, so the three
// agree on what a typed hex field means.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char c);

// Bare hexadecimal digits (no "0x", no blanks) whose value fits 32 bits; nothing otherwise.
std::optional<uint32_t> ParseBareHex(std::string_view text);
