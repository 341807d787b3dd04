// A conversion between our UTF-8 text and the locale's charset (the terminal's "system code
// page") that stays open for a whole stream of blocks, so a busy line pays for opening it once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class LocaleTextConverter {
public:
    enum class Direction { FromLocale, ToLocale };

    // The charset is the locale's at each call (nl_langinfo(CODESET) here); the converter is
    // opened again only when that changes. One iconv cannot open is taken as UTF-8.
    explicit LocaleTextConverter(Direction direction);
    ~LocaleTextConverter();
    LocaleTextConverter(const LocaleTextConverter&) = delete;
    LocaleTextConverter& operator=(const LocaleTextConverter&) = delete;

    // Appends the converted `input` to `out`. From the locale: always valid UTF-8, each byte
    // that begins no character as U+FFFD, and a character cut off at the end of `input` held
    // back until a later call completes it. To the locale: `input` is a whole text, and a
    // character the charset lacks (or a byte that is not UTF-8) becomes '?'.
    void Convert(std::string_view input, std::string& out);
    // Ends a stream from the locale: each byte of a held-back character becomes U+FFFD.
    void Flush(std::string& out);
    // Forgets a held-back character without a trace.
    void Reset();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
