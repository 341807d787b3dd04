// Character set conversions between our UTF-8 strings and the byte encodings of the outside:
// GB18030 and UTF-16 settings files written on Windows PCs, and the locale's charset for the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What Utf8SequenceLength gives for the well-formed start of a character that `text` ends inside.
constexpr size_t kUtf8CutOff = SIZE_MAX;
// The length of the well-formed UTF-8 character at the start of `text`, 0 when the bytes begin
// none. Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view text);
bool IsValidUtf8(std::string_view bytes);
// Appends `bytes` to `out` with `replacement` for each byte that begins no well-formed
// character, except for a well-formed start cut off at the end: nothing of it is appended and
// its length is returned, so that a stream can complete it from its next block.
size_t AppendValidUtf8(std::string_view bytes, std::string& out, std::string_view replacement);

// Strict both ways: nullopt when any byte sequence does not convert, so a caller never
// writes a string it could not read back.
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToGb18030(std::string_view utf8);

// The same for UTF-16LE without its byte-order mark (the form Windows' wide profile functions
// keep a file in); a lone surrogate or an odd byte count does not convert.
std::optional<std::string> Utf16LeToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8);

// One-off conversions with the system's code page, as LocaleTextConverter does them: on POSIX
// the locale's charset, on Windows the ANSI code page.
std::string ToLocaleCharset(std::string_view utf8);
std::string FromLocaleCharset(std::string_view bytes);

}  // namespace platform
