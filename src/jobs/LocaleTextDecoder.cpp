#include "jobs/LocaleTextDecoder.h"

#include <cwchar>

#include "platform/CodePage.h"

std::string CLocaleTextDecoder::Decode(const uint8_t* data, size_t length)
{
    std::string input = std::move(m_pending);
    m_pending.clear();
    input.append(reinterpret_cast<const char*>(data), length);

    // mbrlen follows the same LC_CTYPE as the charset conversion, so the two agree on where
    // a character ends; only the conversion itself is left to the code page layer.
    std::string complete;
    complete.reserve(input.size());
    std::mbstate_t state{};
    bool ascii = true;
    size_t pos = 0;
    while (pos < input.size()) {
        const unsigned char byte = static_cast<unsigned char>(input[pos]);
        if (byte == 0) {
            ++pos;
            continue;
        }
        if (byte < 0x80 && std::mbsinit(&state)) {
            complete += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const size_t n = std::mbrlen(input.data() + pos, input.size() - pos, &state);
        if (n == static_cast<size_t>(-2)) {
            m_pending.assign(input, pos, std::string::npos);
            break;
        }
        // An invalid byte goes on alone; the conversion replaces it.
        const size_t take = (n == static_cast<size_t>(-1) || n == 0) ? 1 : n;
        if (n == static_cast<size_t>(-1))
            state = std::mbstate_t{};
        complete.append(input, pos, take);
        pos += take;
        ascii = false;
    }
    // Every locale charset extends ASCII, so plain ASCII needs no conversion.
    if (ascii)
        return complete;
    return platform::FromLocaleCharset(complete);
}
