// Character set conversions between our UTF-8 strings and the byte encodings of the outside:
// GB18030 and UTF-16 settings files written on Windows PCs, and the locale's charset for the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Strict both ways: nullopt when any byte sequence does not convert, so a caller never
// writes a string it could not read back.
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToGb18030(std::string_view utf8);

// The same for UTF-16LE without its byte-order mark (the form Windows' wide profile functions
// keep a file in); a lone surrogate or an odd byte count does not convert.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);

// The charset named by nl_langinfo(CODESET); it follows setlocale(), so call that first.
// Lossy by design: undecodable bytes become U+FFFD, unencodable characters '?'.
std::string ToLocaleCharset(std::string_view utf8);
std::string FromLocaleCharset(std::string_view bytes);

}  // namespace platform
