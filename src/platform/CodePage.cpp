#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

std::optional<std::string> Convert(const char* from, const char* to, std::string_view input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());  // iconv's signature; it does not write the input
    size_t inLeft = input.size();
    bool failed = false;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // Anything but a full output buffer fails: an invalid or cut-off sequence, or a
        // conversion that is not reversible.
        if (result == static_cast<size_t>(-1) ? errno != E2BIG : result > 0) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // closing shift sequence, if any
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
    }
    iconv_close(cd);
    if (failed)
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) { return Convert("GB18030", "UTF-8", bytes); }

std::optional<std::string> Utf8ToGb18030(std::string_view utf8)
{
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return Convert("UTF-8", "GB18030", utf8);
}

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes) { return Convert("UTF-16LE", "UTF-8", bytes); }

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8)
{
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return Convert("UTF-8", "UTF-16LE", utf8);
}

}  // namespace platform
