/*
 * Stores traffic rows packed in pages of parallel columns, with times relative to the page's first
 * row and texts kept only where CTrafficDecoder::Describe cannot give them back from the bytes.
 * New rows go onto the last page or, where they do not fit, open another. Rows are found by
 * running numbers that dropping does not change, so pages must follow one another without a gap.
 * At reverses the packing and builds a whole frame.
 */
#include "decode/TrafficRows.h"

#include <algorithm>
#include <limits>

#include "decode/TrafficDecoder.h"

namespace {

constexpr size_t kPageRows = 1024;
// The ends of rows are kept as uint16_t, so a page can address no more than 65,535 bytes.
constexpr size_t kPageBytes = std::numeric_limits<uint16_t>::max();
// A row's kind byte has the protocol in its low four bits and these two flags above them: a
// received row of protocol 3 with texts of its own is 0x33. The assert below fails once a protocol
// needs a fifth bit.
constexpr uint8_t kReceivedBit = 0x10;
constexpr uint8_t kTextsBit = 0x20;
constexpr uint8_t kProtocolMask = 0x0F;
static_assert(kTrafficProtocolCount <= kProtocolMask + 1);

bool SameTexts(const TrafficFrame& a, const TrafficFrame& b)
{
    return a.protocol == b.protocol && a.name == b.name && a.fields == b.fields && a.problem == b.problem &&
           a.byteCount == b.byteCount;
}

// Whether the row's texts come back from its bytes; the common raw row is told at once.
bool RebuildsTexts(const TrafficFrame& frame)
{
    if (frame.protocol == TrafficProtocol::Raw)
        return frame.name == "原始数据" && frame.fields.empty() && frame.problem.empty() &&
               frame.byteCount == frame.bytes.size();
    // Describe is run just as At will run it, and the texts may be left out only if they come back
    // equal. Port events and download blocks fail here and keep theirs.
    TrafficFrame rebuilt;
    rebuilt.protocol = frame.protocol;
    rebuilt.direction = frame.direction;
    rebuilt.bytes = frame.bytes;
    return CTrafficDecoder::Describe(rebuilt) && SameTexts(rebuilt, frame);
}

uint8_t KindOf(TrafficProtocol protocol, LineDirection direction)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(protocol) |
                                (direction == LineDirection::Received ? kReceivedBit : 0));
}

}  // namespace

bool CTrafficRows::Fits(const Page& page, const Row& row)
{
    if (page.Rows() >= kPageRows || page.bytes.size() + row.bytes.size() > kPageBytes)
        return false;
    // The column holds about 71 minutes of microseconds. A time before the page's first, as after
    // the port is opened again, cannot be held either and needs a new page.
    const int64_t us = row.sinceOpenUs - page.firstUs;
    if (us < 0 || us > std::numeric_limits<uint32_t>::max())
        return false;
    // The wall clock is stored as its departure from the monotonic one, up to about 32 ms either
    // way. With a page that begins at 1,000 and 5,000 us, a row at 1,300 and 5,310 has us = 300
    // and skew = 10. A larger jump of the clock opens a new page.
    const int64_t skew = row.wallUs - page.firstWallUs - us;
    return skew >= std::numeric_limits<int16_t>::min() && skew <= std::numeric_limits<int16_t>::max();
}

void CTrafficRows::Seal(Page& page)
{
    page.us.shrink_to_fit();
    page.wallSkew.shrink_to_fit();
    page.end.shrink_to_fit();
    page.kind.shrink_to_fit();
    page.bytes.shrink_to_fit();
    page.texts.shrink_to_fit();
}

void CTrafficRows::Reserve(Page& page)
{
    page.us.reserve(kPageRows);
    page.wallSkew.reserve(kPageRows);
    page.end.reserve(kPageRows);
    page.kind.reserve(kPageRows);
    page.bytes.reserve(kPageBytes);
}

// The row only borrows the frame's bytes and the local texts; Add copies both before this returns.
void CTrafficRows::Push(const TrafficFrame& frame)
{
    Row row{frame.sinceOpenUs, frame.wallUs, KindOf(frame.protocol, frame.direction), frame.bytes};
    if (RebuildsTexts(frame)) {
        Add(row);
        return;
    }
    const Texts texts{frame.name, frame.fields, frame.problem, frame.byteCount};
    row.texts = &texts;
    Add(row);
}

void CTrafficRows::PushRaw(LineDirection direction, int64_t sinceOpenUs, int64_t wallUs, std::span<const uint8_t> bytes,
                           size_t rowBytes)
{
    const uint8_t kind = KindOf(TrafficProtocol::Raw, direction);
    // Zero would divide by zero below, and a row longer than a page would be refused by Add, whose
    // row the code below expects in the last page.
    rowBytes = std::clamp<size_t>(rowBytes, 1, kPageBytes);
    size_t at = 0;
    // With 200 bytes and rows of 64, Add places the first 64, the bulk step copies two more rows,
    // and the next pass adds the last 8. When the page is full the bulk step copies nothing, and
    // the next Add opens a new page.
    while (at < bytes.size()) {
        const size_t first = std::min(rowBytes, bytes.size() - at);
        Add({sinceOpenUs, wallUs, kind, bytes.subspan(at, first), nullptr});
        at += first;
        if (at == bytes.size())
            break;
        // The full rows after it share its page while they fit: the same times, the room
        // already reserved.
        Page& page = m_pages.back();
        const size_t rows = std::min(
            {(bytes.size() - at) / rowBytes, kPageRows - page.Rows(), (kPageBytes - page.bytes.size()) / rowBytes});
        page.us.insert(page.us.end(), rows, page.us.back());
        page.wallSkew.insert(page.wallSkew.end(), rows, page.wallSkew.back());
        page.kind.insert(page.kind.end(), rows, kind);
        // Computed from the byte count before the insert below: with 64 bytes in the page, two
        // rows of 64 end at 128 and 192.
        for (size_t r = 1; r <= rows; ++r)
            page.end.push_back(static_cast<uint16_t>(page.bytes.size() + r * rowBytes));
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        page.bytes.insert(page.bytes.end(), from, from + static_cast<std::ptrdiff_t>(rows * rowBytes));
        at += rows * rowBytes;
        m_size += rows;
    }
}

void CTrafficRows::Add(const Row& row)
{
    if (row.bytes.size() > kPageBytes)
        return;  // the decoder cuts no row near this long
    if (m_pages.empty() || !Fits(m_pages.back(), row)) {
        if (!m_pages.empty())
            Seal(m_pages.back());
        Page& page = m_pages.emplace_back();
        // Counts the dropped rows too, so the number stays valid when rows leave the front.
        page.first = m_firstRow + m_size;
        page.firstUs = row.sinceOpenUs;
        page.firstWallUs = row.wallUs;
    }
    Page& page = m_pages.back();
    // Room first (a page spliced in may have been sealed), so that nothing below allocates
    // and the columns never part on a failure.
    Reserve(page);
    // Copying the texts can still allocate, so it comes before the columns grow, and while Rows()
    // is still this row's index.
    if (row.texts)
        page.texts.emplace_back(static_cast<uint16_t>(page.Rows()), *row.texts);
    const int64_t us = row.sinceOpenUs - page.firstUs;
    page.us.push_back(static_cast<uint32_t>(us));
    page.wallSkew.push_back(static_cast<int16_t>(row.wallUs - page.firstWallUs - us));
    page.bytes.insert(page.bytes.end(), row.bytes.begin(), row.bytes.end());
    page.end.push_back(static_cast<uint16_t>(page.bytes.size()));
    page.kind.push_back(static_cast<uint8_t>(row.kind | (row.texts ? kTextsBit : 0)));
    ++m_size;
}

void CTrafficRows::Splice(CTrafficRows&& later)
{
    for (Page& page : later.m_pages) {
        // Rows dropped from the front of `later` may still lie in its first page: with m_firstRow
        // = 1030 and page.first = 1024, the first 6 are skipped.
        const size_t from = later.m_firstRow > page.first ? later.m_firstRow - page.first : 0;
        // A part page, as a take between two reads leaves one, goes onto the last page.
        if (!m_pages.empty() && Merge(m_pages.back(), page, from)) {
            m_size += page.Rows() - from;
            continue;
        }
        if (from == 0) {
            if (!m_pages.empty())
                Seal(m_pages.back());
            page.first = m_firstRow + m_size;
            m_size += page.Rows();
            m_pages.push_back(std::move(page));
            continue;
        }
        // A page with dropped rows cannot be moved whole, since its numbers would overlap those
        // already here; the live rows are copied one by one.
        for (size_t i = from; i < page.Rows(); ++i)
            Add(RowOf(page, i));
    }
    later.m_pages.clear();
    later.m_firstRow = later.m_size = 0;
}

bool CTrafficRows::Merge(Page& last, Page& page, size_t from)
{
    const size_t begin = from == 0 ? 0 : page.end[from - 1];
    if (last.Rows() + page.Rows() - from > kPageRows || last.bytes.size() + page.bytes.size() - begin > kPageBytes)
        return false;
    // The rows' times against the last page's first: each must fit its column.
    const int64_t usShift = page.firstUs - last.firstUs;
    // Moves each row's times to the base of the last page. If page begins 4,000 us later by the
    // monotonic clock and 4,010 by the wall clock, a row with us = 20 and skew = 0 becomes 4,020
    // and 10. The loop checks the rows before anything is changed, so a refusal leaves both pages
    // whole for Splice.
    const int64_t skewShift = page.firstWallUs - last.firstWallUs - usShift;
    for (size_t i = from; i < page.Rows(); ++i) {
        const int64_t us = page.us[i] + usShift;
        const int64_t skew = page.wallSkew[i] + skewShift;
        if (us < 0 || us > std::numeric_limits<uint32_t>::max() || skew < std::numeric_limits<int16_t>::min() ||
            skew > std::numeric_limits<int16_t>::max())
            return false;
    }
    // Room first, so that nothing below allocates and the columns never part on a failure.
    Reserve(last);
    last.texts.reserve(last.texts.size() + page.texts.size());
    // Taken before the columns grow. Texts are appended with rising row indexes, which the binary
    // search in TextsOf needs.
    const size_t firstRow = last.Rows();
    for (auto& [i, texts] : page.texts)
        if (i >= from)
            last.texts.emplace_back(static_cast<uint16_t>(firstRow + i - from), std::move(texts));
    const size_t byteBase = last.bytes.size();
    for (size_t i = from; i < page.Rows(); ++i) {
        last.us.push_back(static_cast<uint32_t>(page.us[i] + usShift));
        last.wallSkew.push_back(static_cast<int16_t>(page.wallSkew[i] + skewShift));
        // With 100 bytes in the last page and begin = 40, a row that ended at 50 now ends at 110.
        last.end.push_back(static_cast<uint16_t>(byteBase + page.end[i] - begin));
    }
    last.kind.insert(last.kind.end(), page.kind.begin() + static_cast<std::ptrdiff_t>(from), page.kind.end());
    last.bytes.insert(last.bytes.end(), page.bytes.begin() + static_cast<std::ptrdiff_t>(begin), page.bytes.end());
    return true;
}

void CTrafficRows::DropFront(size_t count)
{
    count = std::min(count, m_size);
    m_firstRow += count;
    m_size -= count;
    // Memory is freed by whole pages only. After dropping 1500 rows from pages of 1024, the first
    // page goes and the second stays, its first 476 rows out of reach.
    while (!m_pages.empty() && (m_size == 0 || m_pages.front().first + m_pages.front().Rows() <= m_firstRow))
        m_pages.pop_front();
}

void CTrafficRows::Clear() { DropFront(m_size); }

std::pair<const CTrafficRows::Page*, size_t> CTrafficRows::Find(size_t row) const
{
    // `row` must be below the number of rows held; nothing here checks it. With m_firstRow = 1500,
    // row 0 has number 1500, and in a page whose first is 1024 that is index 476.
    const size_t number = m_firstRow + row;
    const auto it =
        std::upper_bound(m_pages.begin(), m_pages.end(), number, [](size_t n, const Page& p) { return n < p.first; });
    const Page& page = *std::prev(it);
    return {&page, number - page.first};
}

TrafficProtocol CTrafficRows::Protocol(size_t row) const
{
    const auto [page, i] = Find(row);
    return static_cast<TrafficProtocol>(page->kind[i] & kProtocolMask);
}

LineDirection CTrafficRows::Direction(size_t row) const
{
    const auto [page, i] = Find(row);
    return page->kind[i] & kReceivedBit ? LineDirection::Received : LineDirection::Sent;
}

// Call it only for a row with kTextsBit set: the search result is used without a check that it was
// found.
const CTrafficRows::Texts& CTrafficRows::TextsOf(const Page& page, size_t i)
{
    return std::lower_bound(page.texts.begin(), page.texts.end(), i,
                            [](const auto& entry, size_t n) { return entry.first < n; })
        ->second;
}

// The inverse of what Add stores. The result points into the page, so it must be used before the
// page changes.
CTrafficRows::Row CTrafficRows::RowOf(const Page& page, size_t i)
{
    const size_t begin = i == 0 ? 0 : page.end[i - 1];
    const uint8_t kind = page.kind[i];
    return {page.firstUs + page.us[i], page.firstWallUs + page.us[i] + page.wallSkew[i],
            static_cast<uint8_t>(kind & ~kTextsBit), std::span(page.bytes).subspan(begin, page.end[i] - begin),
            kind & kTextsBit ? &TextsOf(page, i) : nullptr};
}

TrafficFrame CTrafficRows::At(size_t row) const
{
    const auto [page, i] = Find(row);
    const Row r = RowOf(*page, i);
    TrafficFrame frame;
    frame.protocol = static_cast<TrafficProtocol>(r.kind & kProtocolMask);
    frame.direction = r.kind & kReceivedBit ? LineDirection::Received : LineDirection::Sent;
    frame.sinceOpenUs = r.sinceOpenUs;
    frame.wallUs = r.wallUs;
    frame.bytes.assign(r.bytes.begin(), r.bytes.end());
    if (r.texts) {
        frame.name = r.texts->name;
        frame.fields = r.texts->fields;
        frame.problem = r.texts->problem;
        frame.byteCount = r.texts->byteCount;
    } else {
        // The result can be ignored: Push left the texts out only after Describe had reproduced
        // them, and raw rows succeed in it regardless of their bytes.
        CTrafficDecoder::Describe(frame);
    }
    return frame;
}
