// Small text helpers of the decoder: printf-style formatting, field lists, big-endian reads.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace decode {

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "label=value" pairs separated by blanks.
class FieldList {
public:
    void Add(std::string_view label, const std::string& value);
    void Add(std::string_view label, long long value) { Add(label, std::to_string(value)); }
    void AddHex(std::string_view label, unsigned value, int digits);
    // Hands the text over by move; call it last.
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Nothing here checks the span: U16 and S16 need two bytes from `at`, S32 four.
inline unsigned U16(std::span<const uint8_t> f, size_t at) { return unsigned(f[at]) << 8 | f[at + 1]; }
// Narrowing to 16 bits first restores the sign: FF FE gives -2.
inline int S16(std::span<const uint8_t> f, size_t at) { return int16_t(uint16_t(U16(f, at))); }
inline int32_t S32(std::span<const uint8_t> f, size_t at)
{
    return int32_t(uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3]);
}

}  // namespace decode
