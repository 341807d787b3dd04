#include "decode/TrafficRows.h"

#include <algorithm>
#include <limits>

#include "decode/TrafficDecoder.h"

namespace {

constexpr size_t kPageRows = 1024;
constexpr size_t kPageBytes = std::numeric_limits<uint16_t>::max();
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
    TrafficFrame rebuilt;
    rebuilt.protocol = frame.protocol;
    rebuilt.direction = frame.direction;
    rebuilt.bytes = frame.bytes;
    return CTrafficDecoder::Describe(rebuilt) && SameTexts(rebuilt, frame);
}

}  // namespace

bool CTrafficRows::Fits(const Page& page, const TrafficFrame& frame)
{
    if (page.Rows() >= kPageRows || page.bytes.size() + frame.bytes.size() > kPageBytes)
        return false;
    const int64_t us = frame.sinceOpenUs - page.firstUs;
    if (us < 0 || us > std::numeric_limits<uint32_t>::max())
        return false;
    const int64_t skew = frame.wallUs - page.firstWallUs - us;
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

void CTrafficRows::Push(const TrafficFrame& frame)
{
    if (frame.bytes.size() > kPageBytes)
        return;  // the decoder cuts no row near this long
    if (m_pages.empty() || !Fits(m_pages.back(), frame)) {
        if (!m_pages.empty())
            Seal(m_pages.back());
        Page& page = m_pages.emplace_back();
        page.first = m_firstRow + m_size;
        page.firstUs = frame.sinceOpenUs;
        page.firstWallUs = frame.wallUs;
        page.us.reserve(kPageRows);
        page.wallSkew.reserve(kPageRows);
        page.end.reserve(kPageRows);
        page.kind.reserve(kPageRows);
        page.bytes.reserve(kPageBytes);
    }
    Page& page = m_pages.back();
    const bool keepTexts = !RebuildsTexts(frame);
    const int64_t us = frame.sinceOpenUs - page.firstUs;
    page.us.push_back(static_cast<uint32_t>(us));
    page.wallSkew.push_back(static_cast<int16_t>(frame.wallUs - page.firstWallUs - us));
    page.bytes.insert(page.bytes.end(), frame.bytes.begin(), frame.bytes.end());
    page.end.push_back(static_cast<uint16_t>(page.bytes.size()));
    page.kind.push_back(static_cast<uint8_t>(static_cast<uint8_t>(frame.protocol) |
                                             (frame.direction == LineDirection::Received ? kReceivedBit : 0) |
                                             (keepTexts ? kTextsBit : 0)));
    if (keepTexts)
        page.texts.emplace_back(static_cast<uint16_t>(page.Rows() - 1),
                                Texts{frame.name, frame.fields, frame.problem, frame.byteCount});
    ++m_size;
}

void CTrafficRows::DropFront(size_t count)
{
    count = std::min(count, m_size);
    m_firstRow += count;
    m_size -= count;
    while (!m_pages.empty() && (m_size == 0 || m_pages.front().first + m_pages.front().Rows() <= m_firstRow))
        m_pages.pop_front();
}

void CTrafficRows::Clear() { DropFront(m_size); }

std::pair<const CTrafficRows::Page*, size_t> CTrafficRows::Find(size_t row) const
{
    const size_t number = m_firstRow + row;
    const auto it = std::upper_bound(m_pages.begin(), m_pages.end(), number,
                                     [](size_t n, const Page& p) { return n < p.first; });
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

TrafficFrame CTrafficRows::At(size_t row) const
{
    const auto [page, i] = Find(row);
    const uint8_t kind = page->kind[i];
    TrafficFrame frame;
    frame.protocol = static_cast<TrafficProtocol>(kind & kProtocolMask);
    frame.direction = kind & kReceivedBit ? LineDirection::Received : LineDirection::Sent;
    frame.sinceOpenUs = page->firstUs + page->us[i];
    frame.wallUs = page->firstWallUs + page->us[i] + page->wallSkew[i];
    const size_t begin = i == 0 ? 0 : page->end[i - 1];
    frame.bytes.assign(page->bytes.begin() + static_cast<std::ptrdiff_t>(begin), page->bytes.begin() + page->end[i]);
    frame.byteCount = frame.bytes.size();
    if (kind & kTextsBit) {
        const auto it = std::lower_bound(page->texts.begin(), page->texts.end(), i,
                                         [](const auto& entry, size_t n) { return entry.first < n; });
        frame.name = it->second.name;
        frame.fields = it->second.fields;
        frame.problem = it->second.problem;
        frame.byteCount = it->second.byteCount;
    } else {
        CTrafficDecoder::Describe(frame);
    }
    return frame;
}
