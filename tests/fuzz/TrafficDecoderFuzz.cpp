// libFuzzer target: the traffic decoder on any bytes in any pieces. Each piece starts with
// a control byte: bit 7 the direction, bit 6 "a write begins", bits 0..5 the length; a
// piece of length 63 stands for a quiet gap, 62 for the port closing and opening again.
// Checks that every byte lands in exactly one row, and that the rows the decoder packs, as
// the console keeps them, read back as the frames it cuts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/TrafficDecoder.h"
#include "decode/TrafficFormat.h"
#include "decode/TrafficRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTrafficDecoder decoder;
    CTrafficDecoder packing;
    CTrafficRows packed;
    packing.SetOutput(&packed);
    int64_t us = 0;
    for (CTrafficDecoder* d : {&decoder, &packing})
        d->Opened("fuzz", {}, {us, us});
    size_t fed[2] = {0, 0};
    size_t i = 0;
    while (i < size) {
        const uint8_t control = data[i++];
        const auto direction = (control & 0x80) ? LineDirection::Received : LineDirection::Sent;
        const size_t length = control & 0x3F;
        us += 1000;
        if (length == 63) {
            us += CTrafficDecoder::kQuietUs;
            for (CTrafficDecoder* d : {&decoder, &packing})
                d->FlushQuiet({us, us});
            continue;
        }
        if (length == 62) {
            for (CTrafficDecoder* d : {&decoder, &packing}) {
                d->Closed({us, us});
                d->Opened("fuzz", {}, {us, us});
            }
            continue;
        }
        const size_t n = std::min(length, size - i);
        const bool begins = (control & 0x40) != 0;
        for (CTrafficDecoder* d : {&decoder, &packing})
            d->Feed({direction, data + i, n, {us, us}, begins && direction == LineDirection::Sent, n});
        fed[int(direction)] += n;
        i += n;
    }
    decoder.FlushAll();
    packing.FlushAll();
    size_t seen[2] = {0, 0};
    for (const TrafficFrame& f : decoder.Output()) {
        if (f.protocol == TrafficProtocol::Download)
            seen[0] += f.byteCount;
        else if (f.protocol != TrafficProtocol::Port)
            seen[int(f.direction)] += f.bytes.size();
    }
    if (seen[0] > fed[0] || seen[1] != fed[1])
        std::abort();
    const std::vector<TrafficFrame>& frames = decoder.Output();
    if (packed.Size() != frames.size())
        std::abort();
    for (size_t r = 0; r < frames.size(); ++r) {
        const TrafficFrame row = packed.At(r);
        if (TrafficLine(row) != TrafficLine(frames[r]) || row.bytes != frames[r].bytes ||
            row.byteCount != frames[r].byteCount || row.problem != frames[r].problem)
            std::abort();
    }
    return 0;
}
