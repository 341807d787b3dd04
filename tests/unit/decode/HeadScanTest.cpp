// The look for a frame's first byte passes over a byte only where no recogniser the decoder
// would ask there takes a frame or waits for more: whatever the bytes, wherever the vector
// test or the tables judge them, whatever bytes have come after them yet.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <vector>

#include "decode/HeadScan.h"
#include "decode/ProtocolMatchers.h"
#include "support/CaseName.h"
#include "support/Hex.h"

namespace {

using Bytes = std::vector<uint8_t>;
using decode::HeadSet;
using decode::MatchKind;

struct SetCase {
    const char* name;
    HeadSet set;
    LineDirection direction;
};

const SetCase kSets[] = {
    {"Sent", HeadSet::Sent, LineDirection::Sent},
    {"Received", HeadSet::Received, LineDirection::Received},
    {"AwaitingTheBaudAnswer", HeadSet::AutoBaudAnswer, LineDirection::Received},
};

// Whether a recogniser the decoder asks on that side takes `b` as the start of a frame, or
// waits for more bytes to tell.
bool Taken(const SetCase& c, std::span<const uint8_t> b)
{
    TrafficFrame out;
    const bool sent = c.direction == LineDirection::Sent;
    const decode::Match matches[] = {
        decode::MatchFramed(b, c.direction, false, -1, out),
        decode::MatchPelco(b, sent, out),  // a write may begin at any sent byte
        decode::MatchVisca(b, c.direction, out),
        decode::MatchHitachi(b, c.direction, out),
        c.set == HeadSet::AutoBaudAnswer ? decode::MatchAutoBaudAnswer(b, false, out) : decode::Match{},
    };
    for (const decode::Match& m : matches) {
        if (m.kind != MatchKind::None)
            return true;
    }
    return sent && b[0] == 0x40;  // the baud detection byte, a frame when it is a write of its own
}

// Scans `b` from `from` to `limit` and checks every byte passed over.
void ExpectSkipsOnlyUntaken(const SetCase& c, const Bytes& b, size_t from, size_t limit)
{
    const size_t stop = decode::NextHead(c.set, b, from, limit);
    ASSERT_GE(stop, from);
    ASSERT_LE(stop, limit);
    for (size_t at = from; at < stop; ++at)
        ASSERT_FALSE(Taken(c, std::span(b).subspan(at)))
            << "passed over offset " << at << " of " << HexText({b.begin(), b.end()});
}

class HeadScan : public testing::TestWithParam<SetCase> {};

// Every first byte with every second, and a third that ends, continues or breaks a VISCA
// frame: amid the sixteen bytes the vector test takes, and as the last bytes come so far.
TEST_P(HeadScan, EveryLeadingPairPassedOverOnlyWhereNothingBegins)
{
    const SetCase& c = GetParam();
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            for (const uint8_t third : {0x00, 0x80, 0xFF}) {
                Bytes body(28, 0x00);
                body[8] = uint8_t(first);
                body[9] = uint8_t(second);
                body[10] = third;
                if (decode::NextHead(c.set, body, 0, body.size()) > 8) {
                    ASSERT_FALSE(Taken(c, std::span(body).subspan(8))) << HexText({first, second, third});
                }
            }
            const Bytes tail = {0x00, 0x00, uint8_t(first), uint8_t(second)};
            if (decode::NextHead(c.set, tail, 0, tail.size()) > 2) {
                ASSERT_FALSE(Taken(c, std::span(tail).subspan(2))) << HexText({first, second}) << " at the end";
            }
        }
        // Alone, a byte that may begin a frame waits for the rest: it is never passed over.
        const Bytes last = {0x00, uint8_t(first)};
        ASSERT_EQ(decode::NextHead(c.set, last, 0, last.size()) == 2, !Taken(c, std::span(last).subspan(1)))
            << HexText({first}) << " as the last byte";
    }
}

// Frames, frames cut short, near misses and random bytes run together, scanned from any
// byte to any limit.
TEST_P(HeadScan, MixedStreamsPassedOverOnlyWhereNothingBegins)
{
    const SetCase& c = GetParam();
    const Bytes pieces[] = {
        Hex("FF 01 00 20 00 00 21"),
        Hex("FF 01 00 20 00 00 22"),
        Hex("FF 00 00 00 00 00"),
        Hex("81 01 04 07 02 FF"),
        Hex("88 30 01 FF"),
        Hex("81 FF"),
        Hex("90 41 FF"),
        Hex("90 51 FF"),
        Hex("A0 60 02 FF"),
        Hex("90 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F FF"),  // longer than a VISCA frame
        Hex("F0 7F 80"),
        Hex("90 7F 7F FF"),
        Hex("5A A5 00 03 08 01 00 FF"),
        Hex("5A A5 00 02 08 0C FF"),
        Hex("5A A5 01"),
        Hex("5A 5A A5"),
        {':', 'W', 'F', 'C', 'B', 'B', '9', '9'},
        {':', 'R', 'F', 'F', 'E', '7', '0', '0'},
        {':', 'W', 'F', 'x'},
        Hex("40"),
        Hex("BF 6C 00 00"),
        Hex("BF"),
    };
    std::mt19937 random(24);
    for (int round = 0; round < 4000; ++round) {
        Bytes b;
        const size_t length = random() % 90;
        while (b.size() < length) {
            if (random() % 3 == 0) {
                const Bytes& p = pieces[random() % std::size(pieces)];
                b.insert(b.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(1 + random() % p.size()));
            } else {
                b.push_back(uint8_t(random()));
            }
        }
        const size_t from = random() % (b.size() + 1);
        const size_t limit = from + random() % (b.size() - from + 1);
        ExpectSkipsOnlyUntaken(c, b, from, limit);
        ExpectSkipsOnlyUntaken(c, b, 0, b.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, HeadScan, testing::ValuesIn(kSets), CaseName());

}  // namespace
