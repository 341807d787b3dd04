// libFuzzer target: the terminal's HEX tokens and the bare hex fields. Any text parses to at
// most one byte per character; the hex form the terminal shows reads back as the same bytes;
// a bare hex field is accepted exactly when it is 1.. hex digits of a 32-bit value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/HexText.h"
#include "jobs/TerminalSend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ParseHexTokens(text).size() > size)
        std::abort();

    std::string shown;
    AppendHexText(shown, data, size);
    if (ParseHexTokens(shown) != std::vector<uint8_t>(data, data + size))
        std::abort();

    bool digits = !text.empty();
    uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        digits = digits && digit >= 0;
        if (digits)
            value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(digit), uint64_t{1} << 33);
    }
    const std::optional<uint32_t> field = ParseBareHex(text);
    if (field.has_value() != (digits && value <= UINT32_MAX) || (field && *field != value))
        std::abort();
    return 0;
}
