/*
 * Plays the receiving side of a serial boot. Once Recognise accepts the handshake byte, Handle
 * sends the configured answer, clears the counters and asks the dispatcher for stream mode.
 * StreamBytes then updates length and CRC and passes the same bytes to ParseBlocks; the state
 * lives in members, so a stream may be cut into chunks at any point. EndStream turns that state
 * into log lines.
 */
#include "BootLoader.h"

#include "../Hex.h"
#include "../ReplyQueue.h"
#include "../SimLog.h"

#include <array>
#include <vector>

namespace camsim {

namespace {

constexpr uint8_t kAutoBaud = 0x40;
// BF, the UART divisor the DSP measured (low byte first), 00.
constexpr uint8_t kDivisorLow = 0x6C;
constexpr uint8_t kDivisorHigh = 0x00;

constexpr uint16_t kFlagZeroFill = 0x0001;
constexpr uint16_t kFlagFinal = 0x8000;

// Entry n is the effect of byte n on the reflected CRC-32 after eight shifts. For n = 128 seven
// shifts leave 1, and the eighth drops that bit and yields 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

uint32_t Little32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

CBootLoader::CBootLoader(CReplyQueue& replies, CSimLog& log, BootAnswer answer)
    : m_replies(replies), m_log(log), m_answer(answer)
{
}

Match CBootLoader::Recognise(std::span<const uint8_t> bytes, SimClock::duration idle) const
{
    // front() requires at least one byte from the caller.
    if (bytes.front() != kAutoBaud || bytes.size() > 1)
        return {};
    // Until the line has been quiet long enough, another byte may still follow and turn the match
    // into No.
    if (idle < CByteDispatcher::kQuiet)
        return {MatchKind::NeedMore};
    return {MatchKind::Frame, 1};
}

After CBootLoader::Handle(std::span<const uint8_t>, TimePoint now)
{
    std::vector<uint8_t> answer;
    const char* how = "";
    switch (m_answer) {
    case BootAnswer::Ok:
        answer = {0xBF, kDivisorLow, kDivisorHigh, 0x00};
        how = "ok";
        break;
    case BootAnswer::Wrong:
        answer = {0xBF, kDivisorLow, kDivisorHigh, 0x01};
        how = "wrong (--boot wrong)";
        break;
    case BootAnswer::Prefixed:
        answer = {0x11, 0x22, 0xBF, kDivisorLow, kDivisorHigh, 0x00};
        how = "ok after stray bytes (--boot prefixed)";
        break;
    case BootAnswer::Short:
        answer = {0xBF, kDivisorLow};
        how = "short (--boot short)";
        break;
    case BootAnswer::Silent: how = "none (--boot silent)"; break;
    }
    // Logged before the send, which moves the answer away.
    m_log.Line(Format("boot handshake [40] answer %s", how) + (answer.empty() ? "" : " [" + HexBytes(answer) + "]"));
    if (answer.empty())
        return After::Continue;  // a DSP that did not detect the rate does not wait for a stream
    m_replies.Send(std::move(answer), now);

    // Every handshake starts a fresh stream, so nothing of an earlier one may remain. The wrong
    // and short answers come through here as well and still take in a stream.
    m_length = 0;
    m_crc = 0xFFFFFFFFu;
    m_headerFill = 0;
    m_payloadLeft = 0;
    m_blocks = 0;
    m_sawFinal = false;
    m_blocksValid = true;
    return After::BootStream;
}

void CBootLoader::StreamBytes(std::span<const uint8_t> bytes)
{
    m_length += bytes.size();
    for (const uint8_t b : bytes)
        m_crc = kCrcTable[(m_crc ^ b) & 0xFF] ^ (m_crc >> 8);
    ParseBlocks(bytes);
}

void CBootLoader::ParseBlocks(std::span<const uint8_t> bytes)
{
    size_t i = 0;
    while (i < bytes.size() && m_blocksValid) {
        // Checked before the final flag, because the final block may carry a payload too. With 100
        // bytes due and 30 in this chunk, 70 stay in m_payloadLeft for the next call.
        if (m_payloadLeft > 0) {
            const uint64_t take = std::min<uint64_t>(m_payloadLeft, bytes.size() - i);
            m_payloadLeft -= take;
            i += static_cast<size_t>(take);
            continue;
        }
        if (m_sawFinal) {
            // Ends parsing for the rest of the stream, while StreamBytes goes on counting and
            // summing.
            m_blocksValid = false;  // nothing may follow the final block
            break;
        }
        m_header[m_headerFill++] = bytes[i++];
        if (m_headerFill < sizeof m_header)
            continue;
        m_headerFill = 0;
        const uint32_t count = Little32(m_header + 4);
        // Low byte first: 00 80 gives 0x8000, the final flag. If such a header has a count of 4,
        // the stream must end after 14 bytes, and a 15th makes it invalid.
        const auto flags = uint16_t(m_header[8] | m_header[9] << 8);
        ++m_blocks;
        m_sawFinal = (flags & kFlagFinal) != 0;
        // A zero-fill block has a count but no payload in the stream, so the next header follows
        // directly.
        m_payloadLeft = (flags & kFlagZeroFill) ? 0 : count;
    }
}

void CBootLoader::EndStream(const char* reason)
{
    if (m_length == 0) {
        m_log.Line(Format("boot no stream (%s)", reason));
        return;
    }
    // A block count is reported only for a stream that stops exactly at the end of its final
    // block; otherwise "-" stands in its place.
    const bool parsed = m_blocksValid && m_sawFinal && m_payloadLeft == 0 && m_headerFill == 0;
    const std::string blocks = parsed ? Format("%llu", static_cast<unsigned long long>(m_blocks)) : "-";
    // The last XOR completes the CRC-32. The nine ASCII bytes 123456789 log checksum 0xcbf43926
    // and blocks "-", as they do not fill one header.
    m_log.Line(Format("boot stream %llu bytes checksum 0x%08x blocks %s", static_cast<unsigned long long>(m_length),
                      m_crc ^ 0xFFFFFFFFu, blocks.c_str()));
    m_log.Line(Format("boot stream ended (%s)", reason));
}

}  // namespace camsim
