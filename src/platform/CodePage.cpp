#include "platform/CodePage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace platform {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    if (text.empty())
        return 0;
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0;  // overlong, or a UTF-16 surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0;  // overlong, or above U+10FFFF
        return 4;
    }
    return 0;
}

enum class OnInvalid { Fail, Replace };

struct Conversion {
    const char* from;
    const char* to;
    OnInvalid onInvalid;
    std::string_view replacement;  // already in the target charset
    bool fromUtf8;                 // decides how far to skip past a sequence that did not convert
};

std::optional<std::string> Convert(const Conversion& c, std::string_view input)
{
    iconv_t cd = iconv_open(c.to, c.from);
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
        if (result != static_cast<size_t>(-1)) {
            if (result > 0 && c.onInvalid == OnInvalid::Fail) {
                failed = true;  // converted, but not reversibly
                break;
            }
            continue;
        }
        if (errno == E2BIG)
            continue;
        if (c.onInvalid == OnInvalid::Fail) {
            failed = true;
            break;
        }
        // EILSEQ or a sequence cut off at the end: replace it and go on after it.
        size_t skip = 1;
        if (c.fromUtf8) {
            const size_t length = Utf8SequenceLength(std::string_view(in, inLeft));
            skip = length > 0 ? length : 1;
        }
        in += skip;
        inLeft -= skip;
        out += c.replacement;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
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

// A charset iconv cannot open is treated as UTF-8, so the terminal still works.
std::string LocaleCharset()
{
    std::string codeset = nl_langinfo(CODESET);
    iconv_t cd = iconv_open("UTF-8", codeset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "UTF-8";
    iconv_close(cd);
    return codeset;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t length = Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes)
{
    return Convert({"GB18030", "UTF-8", OnInvalid::Fail, {}, false}, bytes);
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8)
{
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return Convert({"UTF-8", "GB18030", OnInvalid::Fail, {}, true}, utf8);
}

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes)
{
    return Convert({"UTF-16LE", "UTF-8", OnInvalid::Fail, {}, false}, bytes);
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8)
{
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return Convert({"UTF-8", "UTF-16LE", OnInvalid::Fail, {}, true}, utf8);
}

std::string ToLocaleCharset(std::string_view utf8)
{
    const std::string charset = LocaleCharset();
    return Convert({"UTF-8", charset.c_str(), OnInvalid::Replace, "?", true}, utf8).value_or(std::string());
}

std::string FromLocaleCharset(std::string_view bytes)
{
    const std::string charset = LocaleCharset();
    return Convert({charset.c_str(), "UTF-8", OnInvalid::Replace, kReplacementCharacter, false}, bytes)
        .value_or(std::string());
}

}  // namespace platform
