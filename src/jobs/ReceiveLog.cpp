/*
 * Formats each received block twice, as hex lines and as decoded text lines, and adds both to
 * bounded stores that views follow with a cursor. The writer formats under m_formatMutex alone and
 * takes m_mutex only to add the results, so readers, which take just m_mutex, wait only for that.
 * Positions count the bytes stored since the last Clear, not those still kept, so a cursor keeps
 * its meaning when the oldest lines go. A new generation makes older cursors start again.
 */
#include "jobs/ReceiveLog.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "jobs/TerminalSend.h"

CReceiveLog::CReceiveLog(size_t limit) : m_limit(std::max(limit, kMinimumLimit)) {}

namespace {

uint64_t LineBreaks(std::string_view text) { return static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

void CReceiveLog::Store::Add(const std::string& more, uint64_t breaks, size_t limit)
{
    text += more;
    lines += breaks;
    if (text.size() <= limit)
        return;
    // Lines are far shorter than a quarter of the limit, so a break follows the cut.
    const size_t cut = text.find('\n', text.size() - limit * 3 / 4);
    // With a limit of 16384 and 16400 bytes of text the search starts at 4112; a break found at
    // 4150 drops 4151 bytes and leaves 12249. Without a break the whole text goes.
    const size_t drop = cut == std::string::npos ? text.size() : cut + 1;
    const uint64_t dropped = LineBreaks(std::string_view(text).substr(0, drop));
    droppedLines += dropped;
    lines -= dropped;
    // Base grows by exactly what is erased, so base + text.size(), the end of the history, does
    // not move and cursors stay valid.
    base += drop;
    text.erase(0, drop);
}

// The marker is added only here and never stored, so it counts in neither positions nor line
// numbers.
std::string CReceiveLog::Store::Shown() const { return droppedLines > 0 ? kDroppedMarker + text : text; }

uint64_t CReceiveLog::HexLines(const uint8_t* data, size_t length, std::string& out)
{
    out.clear();
    uint64_t breaks = 0;
    while (length > 0) {
        // The column carries over between blocks: at column 10 a block of 20 bytes gives a run of
        // 6, a line break, then a run of 14.
        const size_t run = std::min(length, kHexBytesPerLine - m_hexColumn);
        AppendHexText(out, data, run);
        data += run;
        length -= run;
        m_hexColumn += run;
        if (m_hexColumn == kHexBytesPerLine) {
            out += '\n';
            ++breaks;
            m_hexColumn = 0;
        }
    }
    return breaks;
}

uint64_t CReceiveLog::TextLines(const std::string& utf8, std::string& out)
{
    out.clear();
    uint64_t breaks = 0;
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    // The next CR and LF at or after p (end when there is none), each looked for again only
    // once p has passed it.
    const auto next = [&](char c, const char* from) {
        const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* nextCr = next('\r', p);
    const char* nextLf = next('\n', p);
    while (p < end) {
        if (*p == '\r' || *p == '\n') {
            // CR LF, a lone CR and a lone LF each end one line, however the blocks split them.
            if (*p == '\r' || !m_afterCr) {
                out += '\n';
                ++breaks;
                m_textColumn = 0;
            }
            // Kept after the call, so an LF that opens the next block still belongs to this CR. An
            // LF clears it, so CR LF LF ends two lines.
            m_afterCr = *p == '\r';
            ++p;
            continue;
        }
        m_afterCr = false;
        if (nextCr < p)
            nextCr = next('\r', p);
        if (nextLf < p)
            nextLf = next('\n', p);
        const char* const runEnd = std::min(nextCr, nextLf);
        // The run up to the line end, broken between characters after kMaxTextLine bytes.
        while (p < runEnd) {
            if (m_textColumn >= kMaxTextLine) {
                // The cut at 1024 bytes may fall inside a character. Its continuation bytes
                // (10xxxxxx) are put on the full line first: a three-byte character starting at
                // column 1023 brings the line to 1026 bytes before the break.
                const char* next = p;
                while (next < runEnd && (static_cast<unsigned char>(*next) & 0xC0) == 0x80)
                    ++next;
                out.append(p, next);
                m_textColumn += static_cast<size_t>(next - p);
                p = next;
                // The break waits until another character follows, so a line of exactly 1024 bytes
                // gets no empty line behind it.
                if (p == runEnd)
                    break;
                out += '\n';
                ++breaks;
                m_textColumn = 0;
            }
            const size_t take = std::min(static_cast<size_t>(runEnd - p), kMaxTextLine - m_textColumn);
            out.append(p, take);
            m_textColumn += take;
            p += take;
        }
    }
    return breaks;
}

void CReceiveLog::Append(const uint8_t* data, size_t length)
{
    std::lock_guard format(m_formatMutex);
    const uint64_t hexBreaks = HexLines(data, length, m_hexBlock);
    // Decode appends to its output, while HexLines and TextLines clear theirs.
    m_decoded.clear();
    m_decoder.Decode(data, length, m_decoded);
    const uint64_t textBreaks = TextLines(m_decoded, m_textBlock);
    std::lock_guard lock(m_mutex);
    m_hex.Add(m_hexBlock, hexBreaks, m_limit);
    m_text.Add(m_textBlock, textBreaks, m_limit);
}

void CReceiveLog::Clear()
{
    std::lock_guard format(m_formatMutex);
    m_decoder.Reset();
    m_hexColumn = 0;
    m_textColumn = 0;
    m_afterCr = false;
    std::lock_guard lock(m_mutex);
    m_hex = Store{};
    m_text = Store{};
    // The new stores count from 0 again, so an old cursor's position could look valid; the changed
    // generation is what tells Read to replace the view's text.
    ++m_generation;
}

CReceiveLog::Change CReceiveLog::Read(Form form, Cursor& cursor, size_t catchUpLimit) const
{
    std::lock_guard lock(m_mutex);
    const Store& store = StoreOf(form);
    const uint64_t end = store.base + store.text.size();
    Change change;
    // Also true for a default cursor: its generation is 0 and the log's starts at 1.
    if (cursor.generation != m_generation) {
        change.reset = true;
        change.append = store.Shown();
        cursor = {m_generation, end, store.droppedLines, store.droppedLines > 0};
        return change;
    }
    // The first test must come first: it covers a cursor whose text has been trimmed away.
    if (cursor.end < store.base || end - cursor.end > catchUpLimit) {
        // Text the view never got is gone or too much to show in one turn: skip to the newest.
        size_t start = store.text.size() > catchUpLimit ? store.text.size() - catchUpLimit : 0;
        // Searching from start - 1 keeps the line at start whole when a break stands right before
        // it.
        if (start > 0)
            start = store.text.find('\n', start - 1) + 1;  // lines are far shorter than the limit
        const std::string_view shown = std::string_view(store.text).substr(start);
        // Breaks in the part left out, found by counting only the short part shown.
        const uint64_t skipped = store.lines - LineBreaks(shown);
        cursor = {m_generation, end, store.droppedLines + skipped, true};
        change.reset = true;
        change.append = kDroppedMarker;
        change.append += shown;
        return change;
    }
    if (store.droppedLines > cursor.firstLine) {
        // A view whose first line is 100, with the marker above it, loses 41 lines when
        // droppedLines reaches 140: 40 of text and the old marker, which prepend puts back. After
        // a skip firstLine may be ahead of droppedLines, and nothing is removed until a trim
        // passes it.
        change.removeLines = static_cast<size_t>(store.droppedLines - cursor.firstLine) + (cursor.marker ? 1 : 0);
        change.prepend = kDroppedMarker;
        cursor.firstLine = store.droppedLines;
        cursor.marker = true;
    }
    change.append = store.text.substr(static_cast<size_t>(cursor.end - store.base));
    cursor.end = end;
    return change;
}

std::string CReceiveLog::Text(Form form) const
{
    std::lock_guard lock(m_mutex);
    return StoreOf(form).Shown();
}
