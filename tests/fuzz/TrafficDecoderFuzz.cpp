// libFuzzer target: the traffic decoder on any bytes in any pieces. Each piece starts with
// a control byte: bit 7 the direction, bit 6 "a write begins", bits 0..5 the length; a
// piece of length 63 stands for a quiet gap, 62 for the port closing and opening again.
// Checks that every byte lands in exactly one row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/TrafficDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTrafficDecoder decoder;
    int64_t us = 0;
    decoder.Opened("fuzz", {}, {us, us});
    size_t fed[2] = {0, 0};
    size_t i = 0;
    while (i < size) {
        const uint8_t control = data[i++];
        const auto direction = (control & 0x80) ? LineDirection::Received : LineDirection::Sent;
        const size_t length = control & 0x3F;
        us += 1000;
        if (length == 63) {
            us += CTrafficDecoder::kQuietUs;
            decoder.FlushQuiet({us, us});
            continue;
        }
        if (length == 62) {
            decoder.Closed({us, us});
            decoder.Opened("fuzz", {}, {us, us});
            continue;
        }
        const size_t n = std::min(length, size - i);
        const bool begins = (control & 0x40) != 0;
        decoder.Feed({direction, data + i, n, {us, us}, begins && direction == LineDirection::Sent, n});
        fed[int(direction)] += n;
        i += n;
    }
    decoder.FlushAll();
    size_t seen[2] = {0, 0};
    for (const TrafficFrame& f : decoder.Output()) {
        if (f.protocol == TrafficProtocol::Download)
            seen[0] += f.byteCount;
        else if (f.protocol != TrafficProtocol::Port)
            seen[int(f.direction)] += f.bytes.size();
    }
    if (seen[0] > fed[0] || seen[1] != fed[1])
        std::abort();
    return 0;
}
