/*
 * Cuts the bytes at each zero and passes the runs between them to one converter.
 */
#include "jobs/LocaleTextDecoder.h"

#include <cstring>
#include <string_view>

void CLocaleTextDecoder::Decode(const uint8_t* data, size_t length, std::string& out)
{
    const char* text = reinterpret_cast<const char*>(data);
    while (length > 0) {
        const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
        const size_t run = zero ? static_cast<size_t>(zero - text) : length;
        m_converter.Convert(std::string_view(text, run), out);
        if (!zero)
            break;
        // Not done at the end of a block, whose last character may be completed by the next.
        m_converter.Flush(out);
        text += run + 1;
        length -= run + 1;
    }
}
