// The parts of the code page layer that are the same on every system: the UTF-8 rules and
// the one-off conversions through LocaleTextConverter.
#include "platform/CodePage.h"

#include "platform/LocaleTextConverter.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Utf8SequenceLength for a lead byte C2..F4 with at least four bytes at `text`: the checks
// alone, for the decoder's inner loop.
size_t WholeSequenceLength(const char* text)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const bool continues1 = (byte(1) & 0xC0) == 0x80;
    if (lead <= 0xDF)
        return continues1 ? 2 : 0;
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high || (byte(2) & 0xC0) != 0x80)
        return 0;
    if (lead <= 0xEF)
        return 3;
    return (byte(3) & 0xC0) == 0x80 ? 4 : 0;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    // The length, and the range of the second byte that keeps the form shortest and in range.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below
        else if (lead == 0xED)
            high = 0x9F;  // UTF-16 surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong below
        else if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i == text.size())
            return kUtf8CutOff;
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const size_t length = Utf8SequenceLength(bytes);
        if (length == 0 || length == kUtf8CutOff)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

size_t AppendValidUtf8(std::string_view bytes, std::string& out, std::string_view replacement)
{
    // Written in place, a byte at a time through a table for what needs no look ahead (ASCII
    // and bytes that begin nothing): a noisy line is mostly replacements, and a branch for
    // each byte would be mispredicted half the time.
    // An entry holds up to three output bytes and, in its top byte, how many of them count.
    constexpr uint32_t kCheck = 0;  // a possible lead byte: its sequence decides
    const auto Put = [](char*& to, uint32_t entry) {
        to[0] = static_cast<char>(entry);
        to[1] = static_cast<char>(entry >> 8);
        to[2] = static_cast<char>(entry >> 16);
        to += entry >> 24;
    };
    if (replacement.size() > 3)
        replacement = replacement.substr(0, 3);
    uint32_t table[256];
    uint32_t replaced = static_cast<uint32_t>(replacement.size()) << 24;
    for (size_t i = 0; i < replacement.size(); ++i)
        replaced |= static_cast<uint32_t>(static_cast<unsigned char>(replacement[i])) << (8 * i);
    for (uint32_t b = 0; b < 256; ++b)
        table[b] = b < 0x80 ? (1u << 24) | b : b >= 0xC2 && b <= 0xF4 ? kCheck : replaced;

    const size_t start = out.size();
    out.resize(start + bytes.size() * std::max<size_t>(replacement.size(), 1) + 2);  // + 2: Put stores three
    char* to = out.data() + start;
    const char* from = bytes.data();
    const char* const end = from + bytes.size();
    size_t held = 0;
    while (from < end) {
        uint64_t word;
        if (end - from >= static_cast<ptrdiff_t>(sizeof word)) {
            std::memcpy(&word, from, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {  // eight ASCII bytes
                std::memcpy(to, from, sizeof word);
                to += sizeof word;
                from += sizeof word;
                continue;
            }
        }
        const uint32_t entry = table[static_cast<unsigned char>(*from)];
        if (entry != kCheck) {
            Put(to, entry);
            ++from;
            continue;
        }
        const size_t length = end - from >= 4
                                  ? WholeSequenceLength(from)
                                  : Utf8SequenceLength(std::string_view(from, static_cast<size_t>(end - from)));
        if (length == kUtf8CutOff) {
            held = static_cast<size_t>(end - from);
            break;
        }
        if (length == 0) {
            Put(to, replaced);
            ++from;
            continue;
        }
        for (size_t i = 0; i < length; ++i)
            *to++ = *from++;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return held;
}

std::string ToLocaleCharset(std::string_view utf8)
{
    std::string out;
    LocaleTextConverter(LocaleTextConverter::Direction::ToLocale).Convert(utf8, out);
    return out;
}

std::string FromLocaleCharset(std::string_view bytes)
{
    std::string out;
    LocaleTextConverter decoder(LocaleTextConverter::Direction::FromLocale);
    decoder.Convert(bytes, out);
    decoder.Flush(out);
    return out;
}

}  // namespace platform
