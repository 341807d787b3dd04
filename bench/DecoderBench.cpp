// The traffic decoder's throughput in bytes per second, fed in the 4096-byte pieces a
// worker reads: a mixed stream of every protocol's frames with stray bytes between them,
// a terminal flood of random bytes (as frames, and packed as the console keeps them), and
// a boot stream download.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "decode/TrafficDecoder.h"
#include "decode/TrafficRows.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds byte streams of about 1 MB before timing starts, then times a decoder as it takes them
// in. Each benchmark iteration makes a new decoder, so no parsing state carries over from the last
// one. Only the clock value runs on across iterations, which the benchmarks hand to the shared
// feeding loop by reference. The fixed frames here are the raw material of the mixed streams; the
// other benchmarks use random bytes.
const Bytes kSentFrames[] = {
    {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0C, 0xFF},
    {0x5A, 0xA5, 0x00, 0x06, 0x08, 0x01, 0x01, 0xF4, 0x00, 0x64, 0xFF},
    {0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21},
    {0xFF, 0x01, 0x00, 0x07, 0x00, 0x35, 0x3D},
    {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF},
    {':', 'W', 'F', 'C', 'B', 'B', '9', '9'},
    {0x5A, 0xA5, 0x00, 0x06, 0x00, 0x00, 0x30, 0x30, 0x08, 0x80, 0xFF},
};
// clang-format off
const Bytes kReceivedFrames[] = {
    {0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0C, 0x25, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x2C, 0x00, 0x00,
     0xFF},
    {0x5A, 0xA5, 0x00, 0x03, 0x08, 0x01, 0x00, 0xFF},
    {0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF},
    {':', 'R', 'F', 'F', 'E', '7', '0', '0'},
};
// clang-format on

// About 1 MB a direction: frames with a few stray bytes between some of them.
Bytes MixedStream(const Bytes* frames, size_t count, uint32_t seed)
{
    // The fixed seed gives the same stream on every run, so figures from two runs compare the same
    // work.
    std::mt19937 random(seed);
    Bytes out;
    // Size is checked only between frames, so the stream ends on a whole frame or its stray bytes
    // and may pass 1,048,576 by a few bytes.
    while (out.size() < (1u << 20)) {
        const Bytes& f = frames[random() % count];
        out.insert(out.end(), f.begin(), f.end());
        // About one frame in four draws a stray run of 0 to 5 bytes, so some draws add nothing.
        if (random() % 4 == 0)
            for (uint32_t i = random() % 6; i > 0; --i)
                out.push_back(uint8_t(random()));
    }
    return out;
}

Bytes RandomStream()
{
    std::mt19937 random(7);
    Bytes out(1u << 20);
    for (uint8_t& b : out)
        b = uint8_t(random());
    return out;
}

void Feed(CTrafficDecoder& decoder, LineDirection direction, const Bytes& stream, int64_t& us, bool writes)
{
    constexpr size_t kPiece = 4096;
    for (size_t at = 0; at < stream.size(); at += kPiece) {
        // The last piece may be short: a stream of 1,048,580 bytes gives 256 full pieces and one
        // of 4.
        const size_t n = std::min(kPiece, stream.size() - at);
        decoder.Feed({direction, stream.data() + at, n, {us, us}, writes, n});
        // Time moves on by 10 per piece, so a random stream of 256 pieces advances the caller's
        // clock by 2560 and later feeds never go back in time.
        us += 10;
        // Emptied after each piece, so the decoder's own output doesn't pile up over the whole
        // stream.
        decoder.Output().clear();
    }
}

void BM_MixedProtocols(benchmark::State& state)
{
    const Bytes sent = MixedStream(kSentFrames, std::size(kSentFrames), 1);
    const Bytes received = MixedStream(kReceivedFrames, std::size(kReceivedFrames), 2);
    int64_t us = 0;
    for (auto _ : state) {
        CTrafficDecoder decoder;
        Feed(decoder, LineDirection::Sent, sent, us, false);
        Feed(decoder, LineDirection::Received, received, us, false);
        decoder.FlushAll();
        benchmark::DoNotOptimize(decoder.Output().size());
    }
    // Both directions count, since each iteration decodes both streams.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sent.size() + received.size()));
}
BENCHMARK(BM_MixedProtocols)->Unit(benchmark::kMillisecond);

void BM_RandomBytes(benchmark::State& state)
{
    const Bytes stream = RandomStream();
    int64_t us = 0;
    for (auto _ : state) {
        CTrafficDecoder decoder;
        Feed(decoder, LineDirection::Received, stream, us, false);
        decoder.FlushAll();
        benchmark::DoNotOptimize(decoder.Output().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_RandomBytes)->Unit(benchmark::kMillisecond);

void BM_RandomBytesPacked(benchmark::State& state)
{
    const Bytes stream = RandomStream();
    int64_t us = 0;
    for (auto _ : state) {
        // Declared before the decoder, so it is destroyed after it and the pointer given to
        // SetOutput stays valid for the decoder's whole life.
        CTrafficRows rows;
        CTrafficDecoder decoder;
        decoder.SetOutput(&rows);
        Feed(decoder, LineDirection::Received, stream, us, false);
        decoder.FlushAll();
        benchmark::DoNotOptimize(rows.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_RandomBytesPacked)->Unit(benchmark::kMillisecond);

void BM_Download(benchmark::State& state)
{
    const Bytes stream = RandomStream();
    int64_t us = 0;
    for (auto _ : state) {
        CTrafficDecoder decoder;
        const uint8_t handshake = 0x40;
        const Bytes answer = {0xBF, 0x6C, 0x00, 0x00};
        // The handshake byte and its four-byte answer must go in before the image, in the order
        // they pass on the line.
        decoder.Feed({LineDirection::Sent, &handshake, 1, {us, us}, true, 1});
        decoder.Feed({LineDirection::Received, answer.data(), answer.size(), {us, us}, false, 0});
        Feed(decoder, LineDirection::Sent, stream, us, true);
        benchmark::DoNotOptimize(decoder.Output().size());
    }
    // The five handshake and answer bytes are left out of the count.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
