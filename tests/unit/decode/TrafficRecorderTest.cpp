// The tap in the port and the recorder behind it, on a real pty.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "decode/TrafficFormat.h"
#include "decode/TrafficRecorder.h"
#include "serial/AsyncSerialPort.h"
#include "support/PtyPair.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Notes when the observers got the reply, to compare with the tap's stamp.
class DeliveryClock : public ISerialPortObserver {
public:
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t) override
    {
        if (m_firstUs == 0)
            m_firstUs = LineStamp::Now().monotonicUs;
    }

    std::atomic<int64_t> m_firstUs{0};
};

std::vector<TrafficFrame> TakeUntil(CTrafficRecorder& recorder, size_t count)
{
    std::vector<TrafficFrame> rows;
    for (int i = 0; i < 300 && rows.size() < count; ++i) {
        const CTrafficRows taken = recorder.Take();
        for (size_t r = 0; r < taken.Size(); ++r)
            rows.push_back(taken.At(r));
        if (rows.size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return rows;
}

TEST(TrafficRecorder, StampsBytesWhereTheyMoveAndLeavesTheGroupingAlone)
{
    PtyPair pty;
    CTrafficRecorder recorder;
    std::atomic<int> readyCalls{0};
    recorder.SetReadyCallback([&] { ++readyCalls; });
    DeliveryClock delivery;
    CAsyncSerialPort port;
    port.AddObserver(&delivery);
    port.SetLineTap(&recorder);
    const int64_t beforeOpenUs = LineStamp::Now().monotonicUs;
    port.OpenDevice(pty.SlavePath(), {});

    const Bytes request = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0C, 0xFF};
    port.Write(request.data(), request.size());
    ASSERT_EQ(pty.Receive(request.size()), request);
    // The reply in two pieces, a few ms apart, as a slow line delivers it.
    const Bytes reply = {0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0C, 0x25, 0x80, 0x01, 0x02,
                         0x01, 0x00, 0xFE, 0x02, 0x01, 0x00, 0x10, 0x00, 0x00, 0xFF};
    pty.Send(Bytes(reply.begin(), reply.begin() + 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.Send(Bytes(reply.begin() + 5, reply.end()));

    const auto rows = TakeUntil(recorder, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "端口打开");
    EXPECT_NE(rows[0].fields.find(pty.SlavePath()), std::string::npos) << rows[0].fields;
    EXPECT_EQ(rows[1].name, "读取机芯参数");
    EXPECT_EQ(rows[1].direction, LineDirection::Sent);
    EXPECT_EQ(rows[2].name, "机芯参数应答");
    EXPECT_EQ(rows[2].bytes, reply);
    EXPECT_LE(rows[0].sinceOpenUs, rows[1].sinceOpenUs);
    EXPECT_LT(rows[1].sinceOpenUs, rows[2].sinceOpenUs);
    EXPECT_GE(readyCalls.load(), 1);

    // The observers still get the reply only after the line's quiet time; the row's stamp
    // is that of the first byte's read, before it.
    for (int i = 0; i < 200 && delivery.m_firstUs == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(delivery.m_firstUs.load(), 0);
    // The port opened after beforeOpenUs, so the read came at beforeOpenUs + since or later.
    EXPECT_GE(delivery.m_firstUs - (beforeOpenUs + rows[2].sinceOpenUs), CAsyncSerialPort::kIntervalMs * 1000);

    port.Close();
    const auto closing = TakeUntil(recorder, 1);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].name, "端口关闭");
}

// A far end that answers the instant a request arrives: the answer never shows before the
// request that caused it, and the times never go back.
TEST(TrafficRecorder, AnAnswerReadAtOnceNeverOvertakesItsRequest)
{
    PtyPair pty;
    CTrafficRecorder recorder;
    CAsyncSerialPort port;
    port.SetLineTap(&recorder);
    port.OpenDevice(pty.SlavePath(), {});
    constexpr int kRounds = 50;
    std::thread camera([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (pty.Receive(6).size() != 6)
                return;
            pty.Send({0x90, 0x41, 0xFF});
        }
    });
    const Bytes request = {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF};
    std::vector<TrafficFrame> rows;
    for (int i = 0; i < kRounds; ++i) {
        while (port.IsSending())
            std::this_thread::yield();
        port.Write(request.data(), request.size());
        // The next request waits for this answer's row.
        const size_t want = 2 + 2 * size_t(i) + 1;
        for (auto& f : TakeUntil(recorder, want - rows.size()))
            rows.push_back(std::move(f));
    }
    camera.join();
    port.Close();
    ASSERT_EQ(rows.size(), 1u + 2 * kRounds);
    for (int i = 0; i < kRounds; ++i) {
        const TrafficFrame& sent = rows[1 + 2 * size_t(i)];
        const TrafficFrame& answer = rows[2 + 2 * size_t(i)];
        EXPECT_EQ(sent.name, "变倍 望远") << "round " << i;
        EXPECT_EQ(answer.name, "ACK") << "round " << i;
        EXPECT_LE(sent.sinceOpenUs, answer.sinceOpenUs) << "round " << i;
    }
}

// One call until the rows are taken; a backlog past its cap drops the oldest rows and says
// how many.
TEST(TrafficRecorder, BoundedBacklogAndOneCallATake)
{
    CTrafficRecorder recorder(3);
    int readyCalls = 0;
    recorder.SetReadyCallback([&] { ++readyCalls; });
    recorder.OnLineOpened("/dev/pts/9", {}, LineStamp::Now());
    Bytes frames;
    for (int i = 0; i < 5; ++i)
        frames.insert(frames.end(),
                      {0xFF, 0x01, 0x00, 0x00, 0x00, static_cast<uint8_t>(i), static_cast<uint8_t>(1 + i)});
    recorder.OnLineBytes({LineDirection::Sent, frames.data(), frames.size(), LineStamp::Now(), true, frames.size()});
    EXPECT_EQ(readyCalls, 1);
    size_t dropped = 0;
    const CTrafficRows first = recorder.Take(&dropped);
    ASSERT_EQ(first.Size(), 3u);
    EXPECT_EQ(dropped, 3u) << "the opening row and two frames went";
    EXPECT_EQ(first.At(0).bytes, Bytes(frames.begin() + 14, frames.begin() + 21)) << "the newest stay";
    EXPECT_EQ(recorder.Take(&dropped).Size(), 0u);
    EXPECT_EQ(dropped, 0u);
    recorder.OnLineClosed(LineStamp::Now());
    EXPECT_EQ(readyCalls, 2) << "called again for rows after a take";
}

}  // namespace
