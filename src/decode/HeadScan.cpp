#include "decode/HeadScan.h"

#include <array>
#include <bit>

#include "decode/ProtocolMatchers.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MORVEN_HEAD_SCAN_SSE2 1
#endif

namespace decode {
namespace {

// Some bytes begin nothing unless the bytes after them are of a kind: these say which.
enum Head : uint8_t {
    kNoHead,
    kHead,
    kViscaHead,    // a header: the bytes up to an FF after it have the top bit clear
    kFramedHead,   // 5A: A5 follows
    kHitachiHead,  // ':': 'W' or 'R' follows
    kPelcoHead,    // FF from the camera: no write begins on that side, so only with its sum right
};

constexpr bool IsViscaHeader(bool sent, int c) { return sent ? c >= 0x81 && c <= 0x88 : c >= 0x90 && (c & 0x0F) == 0; }

constexpr std::array<uint8_t, 256> HeadsOf(HeadSet set)
{
    const bool sent = set == HeadSet::Sent;
    std::array<uint8_t, 256> heads{};
    for (int c = 0; c < 256; ++c) {
        if (IsViscaHeader(sent, c))
            heads[c] = kViscaHead;
        else if (c == 0x5A)
            heads[c] = kFramedHead;
        else if (c == ':')
            heads[c] = kHitachiHead;
        else if (c == 0xFF)
            heads[c] = sent ? kHead : kPelcoHead;
        else if (sent ? c == kAutoBaudByte : set == HeadSet::AutoBaudAnswer && c == kAutoBaudSync)
            heads[c] = kHead;
    }
    return heads;
}

constexpr std::array<std::array<uint8_t, 256>, 3> kHeads = {HeadsOf(HeadSet::Sent), HeadsOf(HeadSet::Received),
                                                            HeadsOf(HeadSet::AutoBaudAnswer)};

// Whether the byte at `i` may begin a frame of the kinds in `heads`, by the bytes after it
// that are there: false only where its recogniser finds nothing, nor waits for more.
bool BeginsAt(const std::array<uint8_t, 256>& heads, std::span<const uint8_t> b, size_t i)
{
    const std::span<const uint8_t> f = b.subspan(i);
    switch (heads[f[0]]) {
    case kNoHead: return false;
    case kViscaHead:
        // As MatchVisca reads it: an FF that is not the first byte after the header, before any
        // other byte with the top bit set.
        for (size_t k = 1; k < std::min(f.size(), kViscaMax); ++k) {
            if (f[k] >= 0x80)
                return f[k] == 0xFF && k >= 2;
        }
        return f.size() < kViscaMax;
    case kFramedHead: return f.size() < 2 || f[1] == 0xA5;
    case kHitachiHead: return f.size() < 2 || f[1] == 'W' || f[1] == 'R';
    case kPelcoHead: return f.size() < kPelcoLength || static_cast<uint8_t>(f[1] + f[2] + f[3] + f[4] + f[5]) == f[6];
    default: return true;
    }
}

#ifdef MORVEN_HEAD_SCAN_SSE2
__m128i Bytes16(uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }

// Bit k: the byte at p[k] may begin a frame of the set, by p[k + 1] and p[k + 2]; a rougher
// test than BeginsAt's (it lets through all that one does), sixteen bytes at a time.
unsigned HeadMask(HeadSet set, const uint8_t* p)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    __m128i heads = _mm_cmpeq_epi8(b, Bytes16(0xFF));
    __m128i visca;
    if (set == HeadSet::Sent) {
        heads = _mm_or_si128(heads, _mm_cmpeq_epi8(b, Bytes16(kAutoBaudByte)));
        const __m128i offset = _mm_sub_epi8(b, Bytes16(0x81));  // 81..88 become 0..7
        visca = _mm_cmpeq_epi8(_mm_min_epu8(offset, Bytes16(7)), offset);
    } else {
        if (set == HeadSet::AutoBaudAnswer)
            heads = _mm_or_si128(heads, _mm_cmpeq_epi8(b, Bytes16(kAutoBaudSync)));
        const __m128i lowClear = _mm_cmpeq_epi8(_mm_and_si128(b, Bytes16(0x0F)), _mm_setzero_si128());
        visca = _mm_and_si128(lowClear, _mm_cmpeq_epi8(_mm_max_epu8(b, Bytes16(0x90)), b));
    }
    const __m128i framed = _mm_and_si128(_mm_cmpeq_epi8(b, Bytes16(0x5A)), _mm_cmpeq_epi8(next, Bytes16(0xA5)));
    const __m128i hitachi =
        _mm_and_si128(_mm_cmpeq_epi8(b, Bytes16(':')),
                      _mm_or_si128(_mm_cmpeq_epi8(next, Bytes16('W')), _mm_cmpeq_epi8(next, Bytes16('R'))));
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    // Only a header and its terminator have the top bit set.
    const unsigned viscaBody = ~bits(next) & (~bits(after) | bits(_mm_cmpeq_epi8(after, Bytes16(0xFF))));
    return bits(_mm_or_si128(heads, _mm_or_si128(framed, hitachi))) | (bits(visca) & viscaBody);
}
#endif

}  // namespace

size_t NextHead(HeadSet set, std::span<const uint8_t> bytes, size_t from, size_t limit)
{
    const auto& heads = kHeads[static_cast<size_t>(set)];
    size_t i = from;
#ifdef MORVEN_HEAD_SCAN_SSE2
    const uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    // In a flood most bytes begin nothing: sixteen at a time while the two after them are there.
    for (; i < limit && i + 17 < size; i += 16) {
        unsigned found = HeadMask(set, b + i);
        if (limit - i < 16)
            found &= (1u << (limit - i)) - 1;
        for (; found != 0; found &= found - 1) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(found));
            if (BeginsAt(heads, bytes, at))
                return at;
        }
    }
#endif
    for (; i < limit; ++i) {
        if (BeginsAt(heads, bytes, i))
            return i;
    }
    return limit;
}

}  // namespace decode
