/*
 * Formats printf-style text through a fixed buffer and gathers label=value pairs into one string.
 */
#include "decode/FieldText.h"

#include <algorithm>
#include <cstdio>

namespace decode {

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    // vsnprintf returns the uncut length, so a 300-character result has to be limited to the 255
    // held here.
    return std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

void FieldList::Add(std::string_view label, const std::string& value)
{
    if (!m_text.empty())
        m_text += ' ';
    m_text += label;
    m_text += '=';
    m_text += value;
}

void FieldList::AddHex(std::string_view label, unsigned value, int digits)
{
    Add(label, Format("0x%0*X", digits, value));
}

}  // namespace decode
