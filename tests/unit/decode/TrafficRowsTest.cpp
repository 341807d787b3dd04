// The packed rows: rows spliced in from batches, as the monitor takes them from the recorder,
// read back as they were pushed, across pages, dropped fronts and the values that start a
// new page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/TrafficFormat.h"
#include "decode/TrafficRows.h"
#include "support/CaseName.h"

namespace {

using Bytes = std::vector<uint8_t>;

TrafficFrame Raw(LineDirection direction, int64_t us, int64_t wallUs, size_t length, uint8_t fill)
{
    TrafficFrame f;
    f.direction = direction;
    f.protocol = TrafficProtocol::Raw;
    f.name = "原始数据";
    f.sinceOpenUs = us;
    f.wallUs = wallUs;
    f.bytes = Bytes(length, fill);
    f.byteCount = length;
    return f;
}

// Rows of every length a raw row has, among them rows that keep their texts (a port event,
// a reply named by its request) and times that need a new page (a reopened port, a wall
// clock stepped, a long quiet).
std::vector<TrafficFrame> Stream()
{
    std::vector<TrafficFrame> rows;
    int64_t us = 0;
    int64_t wall = 1'700'000'000'000'000;
    for (int i = 0; i < 5000; ++i) {
        us += i % 7 == 0 ? 0 : 40;  // rows of one read share its stamp
        if (i == 1200)
            us = 5;  // reopened: the times start again
        if (i == 2500)
            wall += 3'600'000'000;  // the wall clock set forward
        if (i == 3700)
            us += 80LL * 60 * 1'000'000;  // longer than a page's times span
        const auto direction = i % 3 == 0 ? LineDirection::Sent : LineDirection::Received;
        if (i % 97 == 0) {
            TrafficFrame event;
            event.protocol = TrafficProtocol::Port;
            event.name = "端口打开";
            event.fields = "设备=/dev/pts/9";
            event.sinceOpenUs = us;
            event.wallUs = wall + us;
            rows.push_back(event);
        } else if (i % 501 == 0) {
            TrafficFrame reply;
            reply.direction = LineDirection::Received;
            reply.protocol = TrafficProtocol::Framed;
            reply.name = "聚焦值应答";
            reply.fields = "值=1";
            reply.bytes = {0x5A, 0xA5, 0x00, 0x04, 0x08, 0x00, 0x00, 0x01, 0xFF};
            reply.byteCount = reply.bytes.size();
            reply.sinceOpenUs = us;
            reply.wallUs = wall + us;
            rows.push_back(reply);
        } else {
            rows.push_back(Raw(direction, us, wall + us + i % 3, 1 + i % 64, static_cast<uint8_t>(i)));
        }
    }
    return rows;
}

std::string Text(const TrafficFrame& f)
{
    return TrafficLine(f) + " | " + std::to_string(f.sinceOpenUs) + " " + std::to_string(f.wallUs) + " " +
           std::to_string(f.byteCount) + " " + f.problem;
}

TEST(TrafficRows, SplicedBatchesReadAsTheRowsPushed)
{
    const std::vector<TrafficFrame> stream = Stream();
    std::vector<TrafficFrame> expected;
    CTrafficRows spliced;
    // Batches of one row, of a few, of more than a page; one whose oldest rows went, as a
    // recorder's capped backlog loses them.
    const size_t kBatches[] = {1, 3, 700, 1, 1500, 40, 2, 1024, 900, 1, 200};
    size_t at = 0;
    for (size_t b = 0; at < stream.size(); ++b) {
        const size_t count = std::min(kBatches[b % std::size(kBatches)], stream.size() - at);
        const size_t lost = b == 4 ? 30 : 0;
        CTrafficRows batch;
        for (size_t i = at; i < at + count; ++i) {
            const TrafficFrame& f = stream[i];
            if (f.protocol == TrafficProtocol::Raw)
                batch.PushRaw(f.direction, f.sinceOpenUs, f.wallUs, f.bytes, f.bytes.size());
            else
                batch.Push(f);
            if (i >= at + lost)
                expected.push_back(f);
        }
        batch.DropFront(lost);
        spliced.Splice(std::move(batch));
        EXPECT_EQ(batch.Size(), 0u);
        at += count;
        if (b == 5) {
            // The cap takes the oldest, part of a page among them.
            spliced.DropFront(1700);
            expected.erase(expected.begin(), expected.begin() + 1700);
        }
    }
    ASSERT_EQ(spliced.Size(), expected.size());
    for (size_t row = 0; row < spliced.Size(); ++row) {
        ASSERT_EQ(Text(spliced.At(row)), Text(expected[row])) << "row " << row;
        ASSERT_EQ(spliced.Protocol(row), expected[row].protocol) << "row " << row;
        ASSERT_EQ(spliced.Direction(row), expected[row].direction) << "row " << row;
    }
    // Rows after a clear come in from the first again.
    spliced.Clear();
    CTrafficRows last;
    last.Push(stream[1]);
    spliced.Splice(std::move(last));
    ASSERT_EQ(spliced.Size(), 1u);
    EXPECT_EQ(Text(spliced.At(0)), Text(stream[1]));
}

struct RunCase {
    const char* name;
    size_t before;     // raw rows of 40 bytes already on the page
    size_t length;     // bytes in the run
    size_t rowBytes;   // asked for
    size_t rowLength;  // the rows' length as cut
    int64_t us;        // the run's time
};

// clang-format off
const RunCase kRuns[] = {
    {"ShortLastRow",                  0,   150,          64, 64, 10},
    {"FullRowsFillAPageByItsBytes",   0,   3000 * 64,    64, 64, 10},
    {"OntoAPartPage",                 700, 900 * 64 + 5, 64, 64, 10},
    {"RowsOfOneFillAPageByItsRows",   3,   2500,         1,  1,  10},
    {"TimeTooFarForThePage",          5,   200,          64, 64, 10'000'000'000},
    {"NoBytesNoRows",                 5,   0,            64, 64, 10},
    {"NoRowLengthCutsSingleBytes",    0,   5,            0,  1,  10},
};
// clang-format on

class RawRuns : public testing::TestWithParam<RunCase> {};

// A run of raw bytes pushed at once reads back as rows of the asked length, each at the run's
// time, over page bounds by rows, by bytes and by time.
TEST_P(RawRuns, ReadBackAsRowsOfTheirLength)
{
    const RunCase& c = GetParam();
    CTrafficRows rows;
    std::vector<TrafficFrame> expected;
    for (size_t i = 0; i < c.before; ++i) {
        expected.push_back(Raw(LineDirection::Sent, 5, 1'000 + 5, 40, uint8_t(i)));
        rows.PushRaw(LineDirection::Sent, 5, 1'000 + 5, expected.back().bytes, 64);
    }
    Bytes run(c.length);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = uint8_t(i * 7 + i / 256);
    rows.PushRaw(LineDirection::Received, c.us, 1'000 + c.us + 3, run, c.rowBytes);
    for (size_t at = 0; at < run.size(); at += c.rowLength) {
        TrafficFrame f = Raw(LineDirection::Received, c.us, 1'000 + c.us + 3, 0, 0);
        f.bytes.assign(run.begin() + static_cast<std::ptrdiff_t>(at),
                       run.begin() + static_cast<std::ptrdiff_t>(std::min(run.size(), at + c.rowLength)));
        f.byteCount = f.bytes.size();
        expected.push_back(f);
    }
    ASSERT_EQ(rows.Size(), expected.size());
    for (size_t row = 0; row < rows.Size(); ++row) {
        const TrafficFrame f = rows.At(row);
        ASSERT_EQ(Text(f), Text(expected[row])) << "row " << row;
        ASSERT_EQ(f.bytes, expected[row].bytes) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(TrafficRows, RawRuns, testing::ValuesIn(kRuns), CaseName());

}  // namespace
