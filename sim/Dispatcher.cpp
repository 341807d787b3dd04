/*
 * Buffers incoming bytes and offers them to the modules in list order; the first to report a whole
 * frame handles it, and bytes nobody claims are gathered for the log. When a handler answers
 * BootStream, later bytes go unparsed to the boot stream until a time-out or Reset ends it. The
 * class has no timer, so its owner must call Tick when NextDeadline falls due.
 */
#include "Dispatcher.h"

#include "Hex.h"
#include "SimLog.h"

namespace camsim {

namespace {

constexpr size_t kUnknownGroup = 32;

}  // namespace

CByteDispatcher::CByteDispatcher(CSimLog& log, std::vector<IProtocolModule*> modules, IBootStream& boot)
    : m_log(log), m_modules(std::move(modules)), m_boot(boot)
{
}

void CByteDispatcher::Feed(std::span<const uint8_t> bytes, TimePoint now)
{
    if (bytes.empty())
        return;
    // Set before Parse, which then sees no idle time and keeps a possible frame waiting.
    m_lastByte = now;
    if (m_inBootStream) {
        m_boot.StreamBytes(bytes);
        m_bootHasBytes = true;
        return;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    Parse(now);
}

void CByteDispatcher::Parse(TimePoint now)
{
    const auto idle = now - m_lastByte;
    size_t at = 0;  // consumed bytes are dropped once at the end, not one by one
    while (at < m_buffer.size()) {
        const std::span<const uint8_t> rest(m_buffer.data() + at, m_buffer.size() - at);
        IProtocolModule* owner = nullptr;
        size_t length = 0;
        bool mayBeFrame = false;
        for (IProtocolModule* module : m_modules) {
            const Match match = module->Recognise(rest, idle);
            if (match.kind == MatchKind::Frame) {
                owner = module;
                length = match.length;
                break;
            }
            mayBeFrame = mayBeFrame || match.kind == MatchKind::NeedMore;
        }
        if (owner) {
            // Logs the bytes skipped before this frame first, so the log keeps the order of the
            // line.
            FlushUnknown();
            at += length;
            if (owner->Handle(rest.first(length), now) == After::BootStream) {
                m_inBootStream = true;
                // Bytes already buffered behind the handshake belong to the stream; with none, the
                // longer first-byte wait applies.
                m_bootHasBytes = at < m_buffer.size();
                m_bootSince = now;
                if (m_bootHasBytes)
                    m_boot.StreamBytes(std::span<const uint8_t>(m_buffer).subspan(at));
                m_buffer.clear();
                return;
            }
            continue;
        }
        // After the time-out only one byte is dropped, so a real frame behind a false start is
        // still found.
        if (mayBeFrame && idle < kFrameTimeout)
            break;
        // Nobody's frame starts here (or it never finished): skip one byte and look again.
        AddUnknown(m_buffer[at++]);
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(at));
    if (m_buffer.empty() && idle >= kQuiet)
        FlushUnknown();
}

void CByteDispatcher::Tick(TimePoint now)
{
    if (!m_inBootStream) {
        Parse(now);
        return;
    }
    if (m_bootHasBytes && now - m_lastByte >= kBootSilence) {
        m_inBootStream = false;
        m_boot.EndStream("line quiet");
    } else if (!m_bootHasBytes && now - m_bootSince >= kBootFirstByte) {
        m_inBootStream = false;
        m_boot.EndStream("timed out");
    }
}

std::optional<TimePoint> CByteDispatcher::NextDeadline(TimePoint now) const
{
    if (m_inBootStream)
        return m_bootHasBytes ? m_lastByte + kBootSilence : m_bootSince + kBootFirstByte;
    if (m_buffer.empty() && m_unknown.empty())
        return std::nullopt;
    // With the last byte at 1000 ms, the first deadline is 1030 for a lone byte, then 1500 for an
    // unfinished frame.
    if (now < m_lastByte + kQuiet)
        return m_lastByte + kQuiet;
    if (!m_buffer.empty())
        return m_lastByte + kFrameTimeout;
    return now;
}

void CByteDispatcher::Reset()
{
    if (m_inBootStream) {
        m_inBootStream = false;
        m_boot.EndStream("port closed");
    }
    for (const uint8_t byte : m_buffer)
        AddUnknown(byte);
    m_buffer.clear();
    FlushUnknown();
}

void CByteDispatcher::AddUnknown(uint8_t byte)
{
    m_unknown.push_back(byte);
    // 40 unknown bytes in a row are logged as 32 and then 8.
    if (m_unknown.size() >= kUnknownGroup)
        FlushUnknown();
}

void CByteDispatcher::FlushUnknown()
{
    if (m_unknown.empty())
        return;
    m_log.Line("unknown " + HexBytes(m_unknown));
    m_unknown.clear();
}

}  // namespace camsim
