// The kept traffic rows, packed: each row's bytes, times, direction and protocol in pages of
// small columns, about nine bytes a row beside its bytes. A row's texts are built again from
// its bytes when it is read; only the rows whose texts the bytes alone do not give (port
// events, download blocks, a reply named by the request before it) keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "decode/TrafficFrame.h"

class CTrafficRows {
public:
    void Push(const TrafficFrame& frame);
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

    static bool Fits(const Page& page, const TrafficFrame& frame);
    static void Seal(Page& page);
    std::pair<const Page*, size_t> Find(size_t row) const;

    std::deque<Page> m_pages;
    size_t m_firstRow = 0;  // number of the oldest kept row, counted as Page::first is
    size_t m_size = 0;
};
