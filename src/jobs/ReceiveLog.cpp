#include "jobs/ReceiveLog.h"

#include <algorithm>

#include "jobs/TerminalSend.h"

CReceiveLog::CReceiveLog(size_t limit) : m_limit(std::max(limit, kMinimumLimit)) {}

void CReceiveLog::Store::Add(const std::string& more, size_t limit)
{
    text += more;
    if (text.size() <= limit)
        return;
    // Lines are far shorter than a quarter of the limit, so a break follows the cut.
    const size_t cut = text.find('\n', text.size() - limit * 3 / 4);
    const size_t drop = cut == std::string::npos ? text.size() : cut + 1;
    droppedLines += static_cast<uint64_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(drop), '\n'));
    base += drop;
    text.erase(0, drop);
}

std::string CReceiveLog::Store::Shown() const { return droppedLines > 0 ? kDroppedMarker + text : text; }

std::string CReceiveLog::HexLines(const uint8_t* data, size_t length)
{
    std::string out;
    out.reserve(length * 3 + length / kHexBytesPerLine + 1);
    while (length > 0) {
        const size_t run = std::min(length, kHexBytesPerLine - m_hexColumn);
        AppendHexText(out, data, run);
        data += run;
        length -= run;
        m_hexColumn += run;
        if (m_hexColumn == kHexBytesPerLine) {
            out += '\n';
            m_hexColumn = 0;
        }
    }
    return out;
}

std::string CReceiveLog::TextLines(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / kMaxTextLine + 1);
    for (const char c : utf8) {
        // CR LF, a lone CR and a lone LF each end one line, however the blocks split them.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            out += '\n';
            m_textColumn = 0;
            continue;
        }
        const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (startsCharacter && m_textColumn >= kMaxTextLine) {
            out += '\n';
            m_textColumn = 0;
        }
        out += c;
        ++m_textColumn;
    }
    return out;
}

void CReceiveLog::Append(const uint8_t* data, size_t length)
{
    std::lock_guard format(m_formatMutex);
    const std::string hex = HexLines(data, length);
    const std::string text = TextLines(m_decoder.Decode(data, length));
    std::lock_guard lock(m_mutex);
    m_hex.Add(hex, m_limit);
    m_text.Add(text, m_limit);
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
    ++m_generation;
}

CReceiveLog::Change CReceiveLog::Read(Form form, Cursor& cursor, size_t catchUpLimit) const
{
    std::lock_guard lock(m_mutex);
    const Store& store = StoreOf(form);
    const uint64_t end = store.base + store.text.size();
    Change change;
    if (cursor.generation != m_generation) {
        change.reset = true;
        change.append = store.Shown();
        cursor = {m_generation, end, store.droppedLines, store.droppedLines > 0};
        return change;
    }
    if (cursor.end < store.base || end - cursor.end > catchUpLimit) {
        // Text the view never got is gone or too much to show in one turn: skip to the newest.
        size_t start = store.text.size() > catchUpLimit ? store.text.size() - catchUpLimit : 0;
        if (start > 0)
            start = store.text.find('\n', start - 1) + 1;  // lines are far shorter than the limit
        const auto skipped = std::count(store.text.begin(), store.text.begin() + static_cast<ptrdiff_t>(start), '\n');
        cursor = {m_generation, end, store.droppedLines + static_cast<uint64_t>(skipped), true};
        change.reset = true;
        change.append = kDroppedMarker + store.text.substr(start);
        return change;
    }
    if (store.droppedLines > cursor.firstLine) {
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
