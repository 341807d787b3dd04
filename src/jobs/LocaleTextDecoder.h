// Received bytes in the locale's charset turned into UTF-8 text block by block: a character
// split across two blocks is held back until its last byte has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CLocaleTextDecoder {
public:
    // The text of every complete character in `data` (and in what an earlier call held back).
    // Zero bytes are left out: they carry no text, and everything behind them still does.
    // A byte that begins no character of the charset shows as U+FFFD.
    std::string Decode(const uint8_t* data, size_t length);
    // Forgets a held-back partial character.
    void Reset() { m_pending.clear(); }

private:
    std::string m_pending;
};
