// Received bytes in the locale's charset turned into UTF-8 text block by block, through one
// converter kept open for the stream: a character split across two blocks is held back until
// its last byte has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/LocaleTextConverter.h"

class CLocaleTextDecoder {
public:
    // Appends the text of every complete character in `data` (and in what an earlier call held
    // back) to `out`, always valid UTF-8. Zero bytes are left out: they carry no text, and
    // everything behind them still does; one ends a character it cuts off. A byte that begins
    // no character of the charset shows as U+FFFD.
    void Decode(const uint8_t* data, size_t length, std::string& out);
    // Forgets a held-back partial character.
    void Reset() { m_converter.Reset(); }

private:
    platform::LocaleTextConverter m_converter{platform::LocaleTextConverter::Direction::FromLocale};
};
