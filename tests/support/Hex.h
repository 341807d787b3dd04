// Bytes written as the camsim log and the traffic rows show them, "5A A5 00 02", and back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Each byte (its low eight bits) as two upper-case digits, one space between.
inline std::string HexText(const std::vector<int>& bytes)
{
    std::string text;
    for (int b : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", b & 0xFF);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// The bytes of "5A A5 00", read up to the first thing that is no hex byte.
inline std::vector<uint8_t> Hex(std::string_view text)
{
    const std::string s(text);
    std::vector<uint8_t> out;
    unsigned v = 0;
    int n = 0;
    for (size_t i = 0; i < s.size(); i += size_t(n)) {
        if (std::sscanf(s.c_str() + i, " %2x%n", &v, &n) != 1)
            break;
        out.push_back(uint8_t(v));
    }
    return out;
}
