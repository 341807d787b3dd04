// The kept traffic rows, packed: each row's bytes, times, direction and protocol in pages of
// small columns, about nine bytes a row beside its bytes. A row's texts are built again from
// its bytes when it is read; only the rows whose texts the bytes alone do not give (port
// events, download blocks, a reply named by the request before it) keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "decode/TrafficFrame.h"

class CTrafficRows {
public:
    void Push(const TrafficFrame& frame);
    // Bytes no protocol claims, in rows of `rowBytes` (the last one shorter) at the same
    // time, named as the decoder names them, with no frame made for them: the bulk of a flood.
    void PushRaw(LineDirection direction, int64_t sinceOpenUs, int64_t wallUs, std::span<const uint8_t> bytes,
                 size_t rowBytes);
    // Moves the rows of `later` in after these: its pages as they are, a part page onto the
    // last one here. `later` is left empty.
    void Splice(CTrafficRows&& later);
    // Drops the oldest `count` rows (all of them when there are fewer).
    void DropFront(size_t count);
    void Clear();

    size_t Size() const { return m_size; }
    // Row 0 is the oldest kept.
    TrafficFrame At(size_t row) const;
    TrafficProtocol Protocol(size_t row) const;
    LineDirection Direction(size_t row) const;

private:
    struct Texts {
        std::string name;
        std::string fields;
        std::string problem;
        size_t byteCount = 0;
    };
    struct Page {
        size_t first = 0;  // number of the page's first row, counted from the first row ever pushed
        int64_t firstUs = 0;
        int64_t firstWallUs = 0;
        std::vector<uint32_t> us;       // since firstUs
        std::vector<int16_t> wallSkew;  // the wall clock's step beside the line's, µs
        std::vector<uint16_t> end;      // where the row's bytes end in `bytes`
        std::vector<uint8_t> kind;      // protocol, direction, whether it keeps texts
        std::vector<uint8_t> bytes;
        std::vector<std::pair<uint16_t, Texts>> texts;  // by row in the page

        size_t Rows() const { return kind.size(); }
    };

    struct Row {
        int64_t sinceOpenUs = 0;
        int64_t wallUs = 0;
        uint8_t kind = 0;  // protocol and direction
        std::span<const uint8_t> bytes;
        const Texts* texts = nullptr;  // only for the rows whose bytes do not give them
    };

    void Add(const Row& row);
    // Appends the rows of `page` from `from` on to `last` when they all fit it (taking their
    // texts); false, with nothing changed, when they do not.
    static bool Merge(Page& last, Page& page, size_t from);
    static Row RowOf(const Page& page, size_t i);
    static const Texts& TextsOf(const Page& page, size_t i);
    static bool Fits(const Page& page, const Row& row);
    static void Seal(Page& page);
    static void Reserve(Page& page);
    std::pair<const Page*, size_t> Find(size_t row) const;

    std::deque<Page> m_pages;
    size_t m_firstRow = 0;  // number of the oldest kept row, counted as Page::first is
    size_t m_size = 0;
};
