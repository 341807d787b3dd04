// The DSP boot loader in camsim: its baud-detection answers and the boot stream report that
// download tests compare with the file they sent.
#include "SimLine.h"
#include "support/CamSimProcess.h"
#include "support/CaseName.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Exercises the simulated DSP boot loader over its line. Each test sends the lone byte 40, then
// either inspects the answer or goes on to the boot stream. Streams are built locally from block
// headers and byte patterns, and StreamLine works out the report that camsim should log for those
// same bytes. The line is in turn kept open until it goes quiet or closed early, to check how a
// stream ends.
uint32_t Crc32(const Bytes& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
        // Bitwise reflected CRC: 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in without a branch.
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes a 10-byte little-endian header (address, count, flags) and then, if asked, count pattern
// bytes. Without the payload the header still carries the full count, so 4096 zero-filled bytes
// take just 10 bytes of stream.
void AppendBlock(Bytes& stream, uint32_t address, uint32_t count, uint16_t flags, bool withPayload)
{
    for (const uint32_t word : {address, count})
        for (int shift = 0; shift < 32; shift += 8)
            stream.push_back(uint8_t(word >> shift));
    stream.push_back(uint8_t(flags));
    stream.push_back(uint8_t(flags >> 8));
    for (uint32_t i = 0; withPayload && i < count; ++i)
        stream.push_back(uint8_t(i * 7 + 1));
}

// Must match camsim's log wording exactly, since WaitForLog looks for this text. The blocks
// argument is a string because a stream may be reported with "-" in place of a count.
std::string StreamLine(const Bytes& stream, const char* blocks)
{
    char line[128];
    std::snprintf(line, sizeof line, "boot stream %zu bytes checksum 0x%08x blocks %s", stream.size(), Crc32(stream),
                  blocks);
    return line;
}

struct HandshakeCase {
    const char* name;
    const char* boot;
    const char* answer;
};

const HandshakeCase kHandshakeCases[] = {
    {"OkEndsInZero", "ok", "BF 6C 00 00"},
    {"WrongLastByte", "wrong", "BF 6C 00 01"},
    {"StrayBytesBeforeTheSyncByte", "prefixed", "11 22 BF 6C 00 00"},
    {"ShortAnswer", "short", "BF 6C"},
    {"Silent", "silent", ""},
};

class CamSimBootHandshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(CamSimBootHandshake, AnswersTheLoneDetectionByte)
{
    CamSimProcess sim({"--boot", GetParam().boot});
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("40"));
    EXPECT_TRUE(sim.WaitForLog("boot handshake [40] answer", 5000)) << sim.LogText();
    // Collects whatever arrives in the window instead of a fixed count, so short, prefixed and
    // empty answers can all be compared in full.
    EXPECT_EQ(HexText(line.ReceiveFor(300)), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Boot, CamSimBootHandshake, testing::ValuesIn(kHandshakeCases), CaseName());

TEST(CamSimBoot, DetectionByteFollowedByMoreIsNoHandshake)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("40 00"));  // the terminal's text "@" with its terminating zero
    EXPECT_TRUE(sim.WaitForLog("unknown 40 00", 5000)) << sim.LogText();
    EXPECT_TRUE(line.ReceiveFor(200).empty());
}

struct StreamCase {
    const char* name;
    Bytes stream;
    const char* blocks;
};

// Three chained blocks of 10 + 100, 10 and 10 + 9000 bytes, 9130 in all. The test therefore sends
// it as writes of 4096, 4096 and 938 bytes, and block boundaries don't line up with writes.
Bytes LoaderFile()
{
    Bytes file;
    AppendBlock(file, 0xFF800000, 100, 0x0000, true);
    AppendBlock(file, 0xFF900000, 4096, 0x0001, false);  // zero fill: no payload on the line
    AppendBlock(file, 0xFFA00000, 9000, 0x8000, true);   // final
    return file;
}

Bytes Pattern(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t((i * 31 + 7) & 0xFF);
    return bytes;
}

Bytes WithTrailer(Bytes stream)
{
    stream.push_back(0x00);
    return stream;
}

// One byte after the final block is enough to turn the expected "3" into "-", while length and
// checksum still cover that byte.
const StreamCase kStreamCases[] = {
    {"LoaderBlocksCounted", LoaderFile(), "3"},
    {"TwoFullWriteBlocks", Pattern(8192), "-"},
    {"FullAndPartialWriteBlock", Pattern(5000), "-"},
    {"ShortFile", Pattern(100), "-"},
    {"BytesAfterTheFinalBlock", WithTrailer(LoaderFile()), "-"},
};

class CamSimBootStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CamSimBootStream, ReportsLengthChecksumAndBlocks)
{
    CamSimProcess sim;
    SimLine line(sim.DevicePath());
    line.Send(HexBytes("40"));
    // The answer must be in before the stream starts; bytes sent straight behind the 40 would make
    // it no handshake.
    ASSERT_EQ(line.Receive(4).size(), 4u);
    const Bytes& stream = GetParam().stream;
    for (size_t at = 0; at < stream.size(); at += 4096)
        line.Send(Bytes(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + 4096))));
    EXPECT_TRUE(sim.WaitForLog(StreamLine(stream, GetParam().blocks), 10000)) << sim.LogText();
    EXPECT_TRUE(sim.WaitForLog("boot stream ended (line quiet)", 5000)) << sim.LogText();
}

INSTANTIATE_TEST_SUITE_P(Boot, CamSimBootStream, testing::ValuesIn(kStreamCases), CaseName());

TEST(CamSimBoot, StreamEndsWhenThePortClosesAndTheNextSessionIsServed)
{
    CamSimProcess sim;
    {
        SimLine line(sim.DevicePath());
        line.Send(HexBytes("40"));
        ASSERT_EQ(line.Receive(4).size(), 4u);
        line.Send(Pattern(100));
    }
    // The inner scope has closed the port, so the report has to come without further bytes. The
    // 20-byte reply below then shows that the simulator is back to serving framed requests.
    EXPECT_TRUE(sim.WaitForLog(StreamLine(Pattern(100), "-"), 5000)) << sim.LogText();
    SimLine line(sim.DevicePath());
    EXPECT_EQ(line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20).size(), 20u) << sim.LogText();
}

TEST(CamSimBoot, CancelledDownloadDoesNotSwallowTheNextRequest)
{
    CamSimProcess sim;
    {
        SimLine line(sim.DevicePath());
        line.Send(HexBytes("40"));
        ASSERT_EQ(line.Receive(4).size(), 4u);
    }
    // Waiting for this log line before reopening makes sure the close was noticed, so the next
    // request can't be taken for the start of a stream.
    EXPECT_TRUE(sim.WaitForLog("boot no stream (port closed)", 5000)) << sim.LogText();
    SimLine line(sim.DevicePath());
    EXPECT_EQ(line.Transact(HexBytes("5A A5 00 02 08 0C FF"), 20).size(), 20u) << sim.LogText();
}

}  // namespace
