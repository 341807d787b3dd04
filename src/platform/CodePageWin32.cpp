// The Windows conversions go through the system's own tables: GB18030 is code page 54936.
#include "platform/CodePage.h"

#include <windows.h>

namespace platform {
namespace {

// Wine (8.0) lacks code page 54936; its two-byte subset, GBK (936), still reads what the
// console's own Chinese texts need, and the four-byte forms then fail as unconvertible.
UINT Gb18030CodePage()
{
    // Asked of the system once and then kept, so both directions use the same code page for the
    // whole run.
    static const UINT codePage = ::IsValidCodePage(54936) ? 54936 : 936;
    return codePage;
}

// The first call, given no buffer, only measures; the second fills a string of exactly that size.
// A three-byte UTF-8 character gives one unit, a four-byte one gives two, a surrogate pair.
std::optional<std::wstring> ToWide(UINT codePage, DWORD flags, std::string_view bytes)
{
    // The system call returns 0 for empty input as it does for a failure, so empty text is
    // answered before it.
    if (bytes.empty())
        return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int n = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (n == 0)
        return std::nullopt;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), n);
    return wide;
}

// Measures and then fills, as ToWide does. defaultChar has to be null for UTF-8, which the system
// call otherwise rejects.
std::optional<std::string> FromWide(UINT codePage, DWORD flags, const char* defaultChar, const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, defaultChar, nullptr);
    if (n == 0)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), n, defaultChar, nullptr);
    return bytes;
}

// WC_ERR_INVALID_CHARS is for 54936 only; for 936 a character the code page lacks shows
// as the default character having been used.
std::optional<std::string> ToGb18030(const std::wstring& wide)
{
    const UINT codePage = Gb18030CodePage();
    if (codePage == 54936)
        return FromWide(codePage, WC_ERR_INVALID_CHARS, nullptr, wide);
    const int size = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a character missing from the code page could be replaced by a
    // similar one instead of counting as lossy.
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lossy);
    // A length of 0 is a failure only when there was text to convert; an empty string converts to
    // an empty string.
    if (n == 0 || lossy)
        return wide.empty() ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

}  // namespace

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes)
{
    // Windows converts only between a code page and wide characters, so UTF-16 is the halfway
    // form. Invalid bytes end the conversion at this first step.
    const std::optional<std::wstring> wide = ToWide(Gb18030CodePage(), MB_ERR_INVALID_CHARS, bytes);
    return wide ? FromWide(CP_UTF8, 0, nullptr, *wide) : std::nullopt;
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8)
{
    const std::optional<std::wstring> wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
    return wide ? ToGb18030(*wide) : std::nullopt;
}

std::optional<std::string> Utf16LeToUtf8(std::string_view bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    // Units are put together low byte first: bytes 2D 4E become 4E2D. The casts to unsigned char
    // keep a byte from 80 up from spreading its sign into the high half.
    std::wstring wide(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    // WC_ERR_INVALID_CHARS refuses a lone surrogate.
    return FromWide(CP_UTF8, WC_ERR_INVALID_CHARS, nullptr, wide);
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8)
{
    const std::optional<std::wstring> wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
    if (!wide)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(wide->size() * 2);
    for (const wchar_t unit : *wide) {
        // The reverse of the joining in Utf16LeToUtf8: 4E2D goes out as 2D 4E. No byte-order mark
        // is put in front.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8 & 0xFF));
    }
    return bytes;
}

}  // namespace platform
