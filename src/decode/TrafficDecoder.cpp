/*
 * Turns the bytes tapped from the two directions of a port into rows. Feed appends a chunk to its
 * direction's buffer, and Cut walks that buffer, asks MatchAt for frames and passes what it finds
 * through Emit or EmitRaw to the packed rows or to m_out. Emit also keeps the state that later
 * matches depend on: the last request's code, an awaited register value and the boot loader
 * exchange. Once that exchange has succeeded, sent chunks bypass the buffers and are only counted
 * as blocks, until Closed clears the state. Describe stands apart and names a finished row without
 * that state.
 */
#include "decode/TrafficDecoder.h"

#include <algorithm>
#include <optional>

#include "decode/FieldText.h"
#include "decode/HeadScan.h"
#include "decode/TrafficRows.h"

using decode::kAutoBaudByte;
using decode::Match;
using decode::MatchKind;

namespace {

// Which bytes a recogniser may take as a frame's first in the decoder's state (MatchAt finds
// nothing at the others); none when any byte may be.
std::optional<decode::HeadSet> HeadsFor(LineDirection direction, bool awaitIspValue, bool awaitAutoBaud)
{
    // Both flags concern received bytes, so the sent side is settled before them. A first byte
    // that MatchAt learns to accept must join the matching set too, or Cut's scan passes over it.
    if (direction == LineDirection::Sent)
        return decode::HeadSet::Sent;
    // The awaited value can be any byte, so no set can narrow the search and Cut asks MatchAt byte
    // by byte.
    if (awaitIspValue)
        return std::nullopt;
    return awaitAutoBaud ? decode::HeadSet::AutoBaudAnswer : decode::HeadSet::Received;
}

std::string SettingsText(const std::string& device, const platform::LineSettings& s)
{
    return decode::Format("设备=%s 设置=%u,%s", device.c_str(), s.baudRate, platform::FrameText(s).c_str());
}

}  // namespace

void CTrafficDecoder::Opened(const std::string& device, const platform::LineSettings& settings, LineStamp stamp)
{
    // Leftovers are flushed while m_openUs still holds the earlier opening, because Place measures
    // their times from it.
    FlushAll();
    m_openUs = stamp.monotonicUs;
    EmitEvent("端口打开", SettingsText(device, settings), stamp);
}

void CTrafficDecoder::Closed(LineStamp stamp)
{
    // Buffered bytes and an unfinished block become rows before the event, so they stand ahead of
    // the close. The state is cleared last because flushing can still set it.
    FlushAll();
    EndBlock();
    EmitEvent("端口关闭", {}, stamp);
    m_lastRequest = -1;
    m_awaitIspValue = m_awaitAutoBaud = m_download = false;
}

void CTrafficDecoder::Feed(const LineChunk& chunk)
{
    // This test stands before the one for empty chunks, so a write that begins with a zero-length
    // chunk still opens its block.
    if (chunk.direction == LineDirection::Sent && m_download) {
        FeedDownload(chunk);
        return;
    }
    if (chunk.length == 0)
        return;
    Stream& s = chunk.direction == LineDirection::Sent ? m_sent : m_received;
    Stream& other = chunk.direction == LineDirection::Sent ? m_received : m_sent;
    // A change of direction ends a run of raw bytes, so that rows keep the order of the line.
    if (!other.bytes.empty())
        Cut(other, false, true);
    // A silence ends the old bytes before the new ones are added, so a stale partial frame cannot
    // absorb them. With the last chunk at 0, one at 99,999 us continues it and one at 100,000 us
    // does not.
    if (!s.bytes.empty() && chunk.stamp.monotonicUs - s.last.monotonicUs >= kQuietUs)
        Cut(s, true);
    // The mark's offset is the buffer's length before the insert, so it must be pushed first: with
    // 10 bytes waiting, the chunk begins at offset 10.
    s.marks.push_back({s.bytes.size(), chunk.stamp, chunk.writeBegins, chunk.writeLength});
    s.bytes.insert(s.bytes.end(), chunk.data, chunk.data + chunk.length);
    s.last = chunk.stamp;
    Cut(s, false);
}

// Feed notices a silence only when the next chunk of that direction comes. Without this call, a
// partial frame at the end of the traffic would wait for that chunk or for the port to close.
void CTrafficDecoder::FlushQuiet(LineStamp now)
{
    for (Stream* s : {&m_sent, &m_received}) {
        if (!s->bytes.empty() && now.monotonicUs - s->last.monotonicUs >= kQuietUs)
            Cut(*s, true);
    }
}

void CTrafficDecoder::FlushAll()
{
    Cut(m_sent, true);
    Cut(m_received, true);
}

// Bytes before rawFrom are already in rows, those from rawFrom to i have been found to begin no
// frame, and those from i on are still to be examined. What is not cut stays in the buffer and is
// walked again from its start on the next call.
void CTrafficDecoder::Cut(Stream& s, bool final, bool endRaw)
{
    const size_t n = s.bytes.size();
    size_t i = 0;
    size_t rawFrom = 0;
    size_t keep = n;  // bytes from here on wait for more
    size_t mark = 0;
    size_t write = 0;  // the next mark after i that begins a write (none: the marks' end)
    bool waiting = false;
    // Whether to look for a possible head before asking the recognisers: not where a look
    // stopped, nor right after a frame (the next one most often follows at once).
    bool scan = true;
    TrafficFrame frame;  // filled by a recogniser only when it names a frame
    while (i < n) {
        while (mark < s.marks.size() && s.marks[mark].offset < i)
            ++mark;
        const Mark* writeStart =
            mark < s.marks.size() && s.marks[mark].offset == i && s.marks[mark].writeBegins ? &s.marks[mark] : nullptr;
        if (writeStart && i > rawFrom) {
            EmitRaw(s, rawFrom, i);  // a write is a unit of its own
            rawFrom = i;
        }
        // Asked anew on each pass, because Emit and EmitRaw change the flags as rows are cut.
        const std::optional<decode::HeadSet> heads = HeadsFor(s.direction, m_awaitIspValue, m_awaitAutoBaud);
        if (heads && scan) {
            // Raw bytes run on without a word to the recognisers, up to the next byte that may
            // begin a frame or the next write's start, in rows of kRawRowBytes.
            while (write < s.marks.size() && (s.marks[write].offset <= i || !s.marks[write].writeBegins))
                ++write;
            // Stopping at the next write's start brings the loop round there, so that the raw run
            // is split and MatchAt is given its writeStart.
            i = decode::NextHead(*heads, s.bytes, i, write < s.marks.size() ? s.marks[write].offset : n);
            // Only whole rows go now: of 150 raw bytes, 150 / 64 * 64 = 128 are cut and 22 stay to
            // be filled up. That leaves i - rawFrom below kRawRowBytes, which the equality test at
            // the end of the loop relies on.
            const size_t full = rawFrom + (i - rawFrom) / kRawRowBytes * kRawRowBytes;
            if (full > rawFrom) {
                EmitRaw(s, rawFrom, full);
                rawFrom = full;
            }
            // The byte found has yet to be tested, so the next pass goes on to MatchAt, after a
            // fresh look for a write that starts there.
            scan = false;
            continue;
        }
        scan = true;
        Match m = MatchAt(s, i, writeStart, final, frame);
        // With no more bytes to come, an incomplete candidate gives up its first byte as raw and
        // the search goes on at the next one, so a frame that begins inside it can still be found.
        if (m.kind == MatchKind::NeedMore && final)
            m.kind = MatchKind::None;
        if (m.kind == MatchKind::Frame) {
            if (i > rawFrom)
                EmitRaw(s, rawFrom, i);
            Emit(s, i, m.length, std::move(frame));
            // The frame was moved from; a fresh one keeps its remains out of the next match.
            frame = TrafficFrame();
            i += m.length;
            rawFrom = i;
            scan = false;
            continue;
        }
        if (m.kind == MatchKind::NeedMore) {
            // The raw bytes before it wait too: if the candidate fails, they run on.
            keep = rawFrom;
            waiting = true;
            break;
        }
        ++i;
        if (i - rawFrom == kRawRowBytes) {
            EmitRaw(s, rawFrom, i);
            rawFrom = i;
        }
    }
    if (!waiting) {
        if ((final || endRaw) && n > rawFrom)
            EmitRaw(s, rawFrom, n);
        // A raw tail shorter than a row stays buffered unless the caller ends it, so the next
        // chunk can lengthen it.
        keep = final || endRaw ? n : rawFrom;
    }
    if (keep == 0)
        return;
    // Drop what was cut; the mark in force at `keep` moves to its front.
    auto first = PieceAfter(s, keep);
    // With marks at 0, 40 and 90 and keep = 50, PieceAfter gives 90 and the step back gives 40.
    // The mark at 0 is erased, 40 becomes 0 and loses its write start, and 90 becomes 40.
    if (first != s.marks.begin())
        --first;
    s.marks.erase(s.marks.begin(), first);
    for (Mark& m : s.marks) {
        if (m.offset < keep) {
            m.offset = 0;
            m.writeBegins = false;  // its write began with bytes already cut
        } else {
            m.offset -= keep;
        }
    }
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    if (s.bytes.empty())
        s.marks.clear();
}

// The first byte picks the recogniser. Its answer is final for 0x5A, 0xFF and ':', while a VISCA
// head that comes to nothing falls through to the later tests. `writeStart` is null unless the
// byte at `at` begins a write.
Match CTrafficDecoder::MatchAt(Stream& s, size_t at, const Mark* writeStart, bool final, TrafficFrame& out)
{
    const std::span<const uint8_t> b(s.bytes.data() + at, s.bytes.size() - at);
    const bool sent = s.direction == LineDirection::Sent;
    switch (b[0]) {
    case 0x5A: return decode::MatchFramed(b, s.direction, final, m_lastRequest, out);
    case 0xFF: return decode::MatchPelco(b, sent && writeStart, out);
    case ':': return decode::MatchHitachi(b, s.direction, out);
    default: break;
    }
    // Sent heads run from 0x81 to 0x88; received ones are 0x90, 0xA0 and so on up to 0xF0.
    const bool viscaHead = sent ? b[0] >= 0x81 && b[0] <= 0x88 : b[0] >= 0x90 && (b[0] & 0x0F) == 0;
    if (viscaHead) {
        if (const Match m = decode::MatchVisca(b, s.direction, out); m.kind != MatchKind::None)
            return m;
    }
    // The value alone proves little, so it counts only as the whole of a one-byte write, not
    // inside a longer one.
    if (sent && b[0] == kAutoBaudByte && writeStart && writeStart->writeLength == 1) {
        out.protocol = TrafficProtocol::BootLoader;
        out.name = "波特率自适应";
        return decode::FrameOf(1);
    }
    if (!sent && b[0] == decode::kAutoBaudSync && m_awaitAutoBaud)
        return decode::MatchAutoBaudAnswer(b, final, out);
    if (!sent && m_awaitIspValue) {
        // The sensor register page takes the first byte after its read request as the value.
        out.protocol = TrafficProtocol::SensorRegister;
        out.name = "ISP寄存器值";
        out.fields = decode::Format("值=0x%02X", b[0]);
        return decode::FrameOf(1);
    }
    return {};
}

void CTrafficDecoder::Place(TrafficFrame& frame, LineStamp stamp) const
{
    frame.sinceOpenUs = stamp.monotonicUs - m_openUs;
    frame.wallUs = stamp.wallUs;
}

std::vector<CTrafficDecoder::Mark>::const_iterator CTrafficDecoder::PieceAfter(const Stream& s, size_t offset)
{
    // A piece that begins exactly at `offset` is not after it: with marks at 0 and 40, offset 40
    // gives the end, and StampBefore then returns the stamp of 40. The search needs ascending
    // offsets, which Feed provides by appending.
    return std::upper_bound(s.marks.begin(), s.marks.end(), offset,
                            [](size_t k, const Mark& m) { return k < m.offset; });
}

LineStamp CTrafficDecoder::StampBefore(const Stream& s, std::vector<Mark>::const_iterator piece)
{
    return piece == s.marks.begin() ? s.last : std::prev(piece)->stamp;
}

LineStamp CTrafficDecoder::StampAt(const Stream& s, size_t offset) { return StampBefore(s, PieceAfter(s, offset)); }

// The recogniser has set the protocol and the texts; direction, times and bytes are added here.
// The state must be updated before Put, which may move the frame away together with the bytes that
// `f` refers to.
void CTrafficDecoder::Emit(Stream& s, size_t at, size_t length, TrafficFrame&& frame)
{
    frame.direction = s.direction;
    Place(frame, StampAt(s, at));
    frame.bytes.assign(s.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       s.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    frame.byteCount = length;
    const auto& f = frame.bytes;
    if (s.direction == LineDirection::Sent) {
        if (frame.protocol == TrafficProtocol::Framed && f.size() >= 6)
            m_lastRequest = f[5];
        // Set anew by each sent frame, so a read request followed by another frame no longer waits
        // for its value.
        m_awaitIspValue = frame.protocol == TrafficProtocol::SensorRegister && f.size() >= 6 && f[5] == 0x01;
        if (frame.protocol == TrafficProtocol::BootLoader)
            m_awaitAutoBaud = true;
    } else {
        m_awaitIspValue = false;
        if (frame.protocol == TrafficProtocol::BootLoader) {
            m_awaitAutoBaud = false;
            // A faulty answer ends the wait but leaves sent bytes to the recognisers. Counting
            // from 0 here makes the first block number 1.
            if (frame.problem.empty()) {
                m_download = true;
                m_blocks = 0;
            }
        }
    }
    Put(std::move(frame));
}

void CTrafficDecoder::Put(TrafficFrame&& frame)
{
    if (m_rows)
        m_rows->Push(frame);
    else
        m_out.push_back(std::move(frame));
}

void CTrafficDecoder::EmitRaw(Stream& s, size_t from, size_t to)
{
    // Raw bytes use up the wait for a register value, as a received frame does in Emit.
    if (s.direction == LineDirection::Received)
        m_awaitIspValue = false;
    // A row is at the time of the piece its first byte came in: the rows that begin in one
    // piece go together.
    while (from < to) {
        const auto next = PieceAfter(s, from);
        const size_t pieceEnd = next == s.marks.end() ? to : std::min(to, next->offset);
        // Rounded up to whole rows, since a row belongs to the piece of its first byte. With
        // pieces at 0 and 70 and 192 bytes to cut, the first pass gives 0 to 128 at the first
        // piece's time and the second gives 128 to 192 at the other's.
        const size_t end = std::min(to, from + (pieceEnd - from + kRawRowBytes - 1) / kRawRowBytes * kRawRowBytes);
        PutRaw(s, StampBefore(s, next), from, end);
        from = end;
    }
}

void CTrafficDecoder::PutRaw(const Stream& s, LineStamp stamp, size_t from, size_t to)
{
    if (m_rows) {
        m_rows->PushRaw(s.direction, stamp.monotonicUs - m_openUs, stamp.wallUs,
                        std::span(s.bytes).subspan(from, to - from), kRawRowBytes);
        return;
    }
    // Must cut at the same places as PushRaw does, so that both outputs hold the same rows.
    for (; from < to; from += kRawRowBytes) {
        const size_t end = std::min(to, from + kRawRowBytes);
        TrafficFrame frame;
        frame.direction = s.direction;
        frame.protocol = TrafficProtocol::Raw;
        frame.name = "原始数据";
        Place(frame, stamp);
        frame.bytes.assign(s.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           s.bytes.begin() + static_cast<std::ptrdiff_t>(end));
        frame.byteCount = end - from;
        m_out.push_back(std::move(frame));
    }
}

void CTrafficDecoder::EmitEvent(const char* name, std::string fields, LineStamp stamp)
{
    TrafficFrame frame;
    frame.protocol = TrafficProtocol::Port;
    frame.name = name;
    frame.fields = std::move(fields);
    Place(frame, stamp);
    Put(std::move(frame));
}

// Adds up sizes and keeps no bytes. A write of 1000 bytes that comes in chunks of 600 and 400
// opens a block expecting 1000, which ends when `sent` reaches that.
void CTrafficDecoder::FeedDownload(const LineChunk& chunk)
{
    if (chunk.writeBegins) {
        // A block still open here got fewer bytes than its write announced; EndBlock reports that
        // before the new one replaces it.
        EndBlock();
        m_block = {true, chunk.writeLength, 0, chunk.stamp};
        ++m_blocks;
    }
    // Bytes whose write was not seen to begin during the download belong to no block.
    if (!m_block.open)
        return;
    m_block.sent += chunk.length;
    if (m_block.sent >= m_block.expected)
        EndBlock();
}

// Does nothing without an open block, so callers need not check. The row carries the time of the
// block's first chunk and the count really sent, while its fields show the announced size.
void CTrafficDecoder::EndBlock()
{
    if (!m_block.open)
        return;
    TrafficFrame frame;
    frame.direction = LineDirection::Sent;
    frame.protocol = TrafficProtocol::Download;
    frame.name = "下载数据块";
    frame.fields = decode::Format("序号=%zu 大小=%zu字节", m_blocks, m_block.expected);
    if (m_block.sent < m_block.expected)
        frame.problem = decode::Format("只发出 %zu 字节", m_block.sent);
    frame.byteCount = m_block.sent;
    Place(frame, m_block.stamp);
    Put(std::move(frame));
    m_block = {};
}

// Runs the recogniser of the row's protocol over its bytes and succeeds only if one frame covers
// them all. MatchFramed gets -1 in place of a last request, so a text that depended on the request
// may come out differently; CTrafficRows compares the texts before it relies on this.
bool CTrafficDecoder::Describe(TrafficFrame& frame)
{
    const std::span<const uint8_t> b(frame.bytes);
    const LineDirection direction = frame.direction;
    const bool sent = direction == LineDirection::Sent;
    frame.name.clear();
    frame.fields.clear();
    frame.problem.clear();
    frame.byteCount = b.size();
    if (b.empty() && frame.protocol != TrafficProtocol::Raw)
        return false;
    Match m;
    switch (frame.protocol) {
    case TrafficProtocol::Raw: frame.name = "原始数据"; return true;
    case TrafficProtocol::SensorRegister:
        if (!sent && b.size() == 1) {
            frame.name = "ISP寄存器值";
            frame.fields = decode::Format("值=0x%02X", b[0]);
            return true;
        }
        [[fallthrough]];
    case TrafficProtocol::Framed: m = decode::MatchFramed(b, direction, true, -1, frame); break;
    case TrafficProtocol::PelcoD:
    case TrafficProtocol::CustomFreeze:
        // A frame whose sum is wrong was taken at the start of a write.
        m = decode::MatchPelco(b, true, frame);
        break;
    case TrafficProtocol::Visca: m = decode::MatchVisca(b, direction, frame); break;
    case TrafficProtocol::Hitachi: m = decode::MatchHitachi(b, direction, frame); break;
    case TrafficProtocol::BootLoader:
        if (sent && b.size() == 1 && b[0] == kAutoBaudByte) {
            frame.name = "波特率自适应";
            return true;
        }
        m = sent ? Match{} : decode::MatchAutoBaudAnswer(b, true, frame);
        break;
    case TrafficProtocol::Port:
    case TrafficProtocol::Download: return false;
    }
    return m.kind == MatchKind::Frame && m.length == b.size();
}
