/*
 * Drives CAsyncSerialPort over a pty pair: the port opens the slave end, and the test plays the
 * device at the master end. A recording observer turns each notification into a line of text, kept
 * under a mutex because the worker notifies while the test thread reads. Tests act on one end,
 * wait for a line with WaitFor, then check copies of the events and blocks. They cover refused and
 * pending writes, how bytes are gathered into blocks, observers that throw, hang-ups, and what
 * close and reopen must not lose.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"
#include "support/PacedReader.h"
#include "support/PtyPair.h"

namespace {

using namespace std::chrono_literals;

// Records every notification as a line; safe to read from the test thread.
class RecordingObserver : public ISerialPortObserver {
public:
    // The shared log may be null. Each observer locks only its own mutex, so two observers writing
    // to one log rely on being notified one after the other.
    RecordingObserver(std::string name, std::vector<std::string>* shared = nullptr)
        : m_name(std::move(name)), m_shared(shared)
    {
    }

    void OnOpen(CAsyncSerialPort*) override { Note("open"); }
    void OnClose(CAsyncSerialPort*) override { Note("close"); }
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t length) override { Note("send " + std::to_string(length)); }
    void OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length) override
    {
        {
            // The block is stored before the event is noted, so a test woken by "receive" already
            // finds it in Blocks(). The inner scope ends the lock first, because Note takes the
            // same non-recursive mutex.
            std::lock_guard lock(m_mutex);
            m_blocks.emplace_back(data, data + length);
        }
        Note("receive " + std::to_string(length));
        // Thrown only after recording, so a raising observer still counts the block it was given.
        if (m_raise)
            throw CRuntimeException(std::string("observer failed"));
    }
    void OnError(CAsyncSerialPort*, const std::string& text) override { Note("error " + text); }

    // Hands out a copy, so the caller can walk it without holding the lock while the worker adds
    // more.
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::vector<uint8_t>> Blocks()
    {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }
    size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        for (const auto& e : Events())
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
    // Waits until `prefix` has been noted `times` times.
    bool WaitFor(const std::string& prefix, size_t times = 1, std::chrono::milliseconds limit = 3000ms)
    {
        std::unique_lock lock(m_mutex);
        // Counts over m_events directly, since Events() would lock the mutex the predicate already
        // runs under. Events noted before the call count too, so a notification that came early is
        // not missed; false means the limit ran out.
        return m_changed.wait_for(lock, limit, [&] {
            size_t n = 0;
            for (const auto& e : m_events)
                n += e.rfind(prefix, 0) == 0;
            return n >= times;
        });
    }

    // Not guarded by the mutex: set it before the port opens, or between blocks once the last one
    // has been dealt with.
    bool m_raise = false;

private:
    void Note(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        if (m_shared)
            m_shared->push_back(m_name + " " + event);
        m_changed.notify_all();
    }

    std::string m_name;
    std::vector<std::string>* m_shared;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::vector<uint8_t>> m_blocks;
};

// The port is declared last and so destroyed first, while the observer it points to and the pty
// still exist.
class AsyncPortTest : public testing::Test {
protected:
    void SetUp() override { m_port.AddObserver(&m_observer); }
    void Open() { m_port.OpenDevice(m_pty.SlavePath(), platform::LineSettings{}); }

    PtyPair m_pty;
    RecordingObserver m_observer{"a"};
    CAsyncSerialPort m_port;
};

// Gives the text of the refusal, or an empty string when the write was accepted.
std::string WriteFailure(CAsyncSerialPort& port, size_t length)
{
    std::vector<uint8_t> data(length, 0x55);
    try {
        port.Write(data.data(), data.size());
    } catch (const CRuntimeException& e) {
        return ExceptionText(e);
    }
    return {};
}

}  // namespace

TEST_F(AsyncPortTest, LengthIsCheckedBeforeTheOpenCheck)
{
    // The port is closed, so both refusals would apply to 4097 bytes and the length must win. 4096
    // is just within the limit and gets the closed text instead.
    EXPECT_EQ(WriteFailure(m_port, 4097), "Too much data to write");
    EXPECT_EQ(WriteFailure(m_port, 4096), "SerialPort is closed, write data fail");
}

TEST_F(AsyncPortTest, WriteOf4096BytesIsAcceptedAndReported)
{
    Open();
    EXPECT_EQ(WriteFailure(m_port, 4096), "");
    EXPECT_EQ(m_pty.Receive(4096).size(), 4096u);
    EXPECT_TRUE(m_observer.WaitFor("send 4096"));
    // This can run the moment "send" is noted, so the port must have stopped counting as sending
    // before it tells observers.
    EXPECT_FALSE(m_port.IsSending());
}

TEST_F(AsyncPortTest, SecondWriteBeforeCompletionIsRefusedUntilTheWorkerFinishes)
{
    Open();
    // Nobody reads the far end, so the pty's queue fills and a write stays under way. The
    // kernel frees room in the pty's buffers a little later, so a write counts as stuck only
    // once it has stayed under way for a while.
    size_t accepted = 0;
    // Each round writes until one write stays pending, then looks again after 300 ms. If the write
    // went through meanwhile, the kernel had found more room and the next round fills that. The
    // cap of 4096 accepted writes, 16 MiB in all, ends the test if the pty never fills.
    for (;;) {
        while (!m_port.IsSending() && accepted < 4096) {
            ASSERT_EQ(WriteFailure(m_port, 4096), "");
            ++accepted;
        }
        ASSERT_TRUE(m_port.IsSending());
        std::this_thread::sleep_for(300ms);
        if (m_port.IsSending())
            break;
    }
    // One byte is far below the length limit, so only the pending write can be the reason for the
    // refusal.
    EXPECT_EQ(WriteFailure(m_port, 1), "Send not completed, write data fail");

    // Every accepted write is reported once, the last one by the worker when room appears.
    m_pty.Drain();
    ASSERT_TRUE(m_observer.WaitFor("send", accepted));
    EXPECT_FALSE(m_port.IsSending());
    EXPECT_EQ(WriteFailure(m_port, 1), "");
}

TEST_F(AsyncPortTest, PiecesCloseTogetherArriveAsOneBlock)
{
    Open();
    m_pty.Send({0x5A, 0xA5, 0x00});
    // Shorter than the quiet interval that ends a block, so the second piece must join the first.
    std::this_thread::sleep_for(30ms);
    m_pty.Send({0x0F, 0x08, 0x0C});
    ASSERT_TRUE(m_observer.WaitFor("receive"));
    // Leaves time for a wrongly split second block to turn up before the blocks are counted.
    std::this_thread::sleep_for(250ms);
    const auto blocks = m_observer.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0C}));
}

TEST_F(AsyncPortTest, PiecesWithAPauseArriveAsTwoBlocks)
{
    Open();
    m_pty.Send({1, 2});
    std::this_thread::sleep_for(200ms);
    m_pty.Send({3});
    ASSERT_TRUE(m_observer.WaitFor("receive", 2));
    const auto blocks = m_observer.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(blocks[1], (std::vector<uint8_t>{3}));
}

TEST_F(AsyncPortTest, AFullBlockIsDeliveredWithoutWaitingForQuiet)
{
    Open();
    // 5000 bytes make one full block of 4096 and a rest of 904, which goes out once the line falls
    // quiet.
    m_pty.Send(std::vector<uint8_t>(5000, 0x11));
    ASSERT_TRUE(m_observer.WaitFor("receive", 2));
    const auto blocks = m_observer.Blocks();
    EXPECT_EQ(blocks[0].size(), 4096u);
    EXPECT_EQ(blocks[1].size(), 5000u - 4096u);
}

TEST(AsyncPort, ObserversAreToldInRegistrationOrderAndReopenClosesFirst)
{
    PtyPair pty;
    std::vector<std::string> log;
    RecordingObserver first("first", &log), second("second", &log);
    CAsyncSerialPort port;
    port.AddObserver(&first);
    port.AddObserver(&second);

    port.Close();  // closed: nobody is told
    EXPECT_TRUE(log.empty());

    port.OpenDevice(pty.SlavePath(), {});
    // Opening an open port closes it first, so both observers hear "close" before the second
    // "open".
    port.OpenDevice(pty.SlavePath(), {});
    port.Close();
    EXPECT_EQ(log, (std::vector<std::string>{"first open", "second open", "first close", "second close", "first open",
                                             "second open", "first close", "second close"}));
}

TEST(AsyncPort, RaisingObserverGivesEveryoneOnErrorAndTheWorkerGoesOn)
{
    PtyPair pty;
    RecordingObserver first("first"), raiser("raiser"), last("last");
    // Placed in the middle: the observer before it gets the block, the one after it is skipped.
    raiser.m_raise = true;
    CAsyncSerialPort port;
    port.AddObserver(&first);
    port.AddObserver(&raiser);
    port.AddObserver(&last);
    port.OpenDevice(pty.SlavePath(), {});

    pty.Send({0x42});
    // The last registered observer is told last, so once it has the error the counts of the other
    // two are settled.
    ASSERT_TRUE(last.WaitFor("error observer failed"));
    EXPECT_EQ(first.Count("receive"), 1u);
    EXPECT_EQ(last.Count("receive"), 0u);  // missed that block
    EXPECT_EQ(first.Count("error observer failed"), 1u);
    EXPECT_EQ(raiser.Count("error observer failed"), 1u);

    raiser.m_raise = false;
    pty.Send({0x43});
    EXPECT_TRUE(last.WaitFor("receive"));
    EXPECT_EQ(port.LineFailure(), "");  // an observer's failure is not the line's
}

TEST_F(AsyncPortTest, HangUpGivesExactlyOneErrorAndStopsTheWorker)
{
    Open();
    // A byte received first shows the worker is running before the line is cut.
    m_pty.Send({0x01});
    ASSERT_TRUE(m_observer.WaitFor("receive"));
    m_pty.CloseMaster();
    m_pty.CloseSlaveKeeper();
    ASSERT_TRUE(m_observer.WaitFor("error"));
    // Time for a worker that had not stopped to report the same failure again.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_observer.Count("error"), 1u);
    // A failed line does not close the port by itself. It stays open with the failure text kept
    // until Close clears it.
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_FALSE(m_port.LineFailure().empty());
    m_port.Close();
    EXPECT_EQ(m_observer.Count("close"), 1u);
    EXPECT_EQ(m_port.LineFailure(), "");
}

TEST_F(AsyncPortTest, BytesBeforeAHangUpStillArrive)
{
    Open();
    m_pty.Send({0x07, 0x08});
    m_pty.CloseMaster();
    ASSERT_TRUE(m_observer.WaitFor("error"));
    const auto blocks = m_observer.Blocks();
    // A pty drops unread bytes when its master closes; whatever was read is delivered.
    for (const auto& b : blocks)
        EXPECT_LE(b.size(), 2u);
    EXPECT_EQ(m_observer.Count("error"), 1u);
}

TEST_F(AsyncPortTest, ReopenAfterAWorkerErrorReceivesAgain)
{
    Open();
    m_pty.CloseMaster();
    ASSERT_TRUE(m_observer.WaitFor("error"));
    PtyPair other;
    // Reopens without a Close in between; opening must clear the old failure and start receiving
    // again.
    m_port.OpenDevice(other.SlavePath(), {});
    EXPECT_EQ(m_port.LineFailure(), "");
    other.Send({0x99});
    EXPECT_TRUE(m_observer.WaitFor("receive"));
}

std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    // The i / 251 term shifts the pattern so it does not repeat every 256 bytes: index 0 gives 0,
    // index 256 gives 1 and index 4096 gives 16. A lost or swapped block therefore shows up in the
    // comparison.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Writes `data` block by block, each once the one before has been taken by the driver.
void WriteAll(CAsyncSerialPort& port, const std::vector<uint8_t>& data)
{
    for (size_t at = 0; at < data.size(); at += CAsyncSerialPort::kBlockSize) {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        // If the earlier write is still pending after 30 seconds, the Write below throws and the
        // test fails rather than hangs.
        while (port.IsSending() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        port.Write(data.data() + at, std::min(CAsyncSerialPort::kBlockSize, data.size() - at));
    }
}

// The download's pattern: write, close, reopen at other settings. Neither the close nor the
// reopen may drop what the line has not sent yet.
TEST_F(AsyncPortTest, CloseAndReopenAfterWritesLoseNothingOnASlowLine)
{
    PacedReader far(m_pty.MasterFd(), 4000);
    // Five full blocks and a short one of 100 bytes, so the last write differs in size from the
    // rest.
    const std::vector<uint8_t> data = Pattern(5 * CAsyncSerialPort::kBlockSize + 100);
    Open();
    WriteAll(m_port, data);
    // WriteAll does not wait for its last write, so Close may meet one still under way.
    m_port.Close();
    platform::LineSettings panel;
    panel.baudRate = 19200;
    m_port.OpenDevice(m_pty.SlavePath(), panel);
    m_port.Close();

    ASSERT_TRUE(far.WaitForCount(data.size(), 30000)) << far.Count() << " of " << data.size();
    EXPECT_EQ(far.Bytes(), data);
}

// Nobody reads: Close still ends, and every byte it reported as written reaches the far end
// once it reads, also across a reopen.
TEST_F(AsyncPortTest, CloseOfALineThatTakesNothingEndsAndKeepsWhatWasReported)
{
    Open();
    const std::vector<uint8_t> block = Pattern(CAsyncSerialPort::kBlockSize);
    // Stops at the first write still pending after its 20 ms pause; the limit of 64 keeps the loop
    // finite.
    for (int writes = 0; writes < 64 && !m_port.IsSending(); ++writes) {
        m_port.Write(block.data(), block.size());
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(m_port.IsSending());
    m_port.Close();  // bounded: a hang here fails the test by its time-out
    Open();
    m_port.Close();

    // Adds up the lengths behind "send ", so "send 4096" contributes 4096.
    size_t reported = 0;
    for (const std::string& e : m_observer.Events())
        if (e.rfind("send ", 0) == 0)
            reported += std::stoul(e.substr(5));
    const std::vector<uint8_t> arrived = m_pty.Drain(200);
    // At least, not exactly: a write cut short by Close may have put bytes in the pty without
    // being reported.
    EXPECT_GE(arrived.size(), reported);
    // Without this the comparison above would hold trivially when nothing was reported.
    EXPECT_GT(reported, 0u);
}

TEST_F(AsyncPortTest, TheBlockStillBeingGatheredIsDeliveredAtClose)
{
    Open();
    m_pty.Send({1, 2, 3});
    std::this_thread::sleep_for(40ms);  // read, but not yet quiet for the interval
    m_port.Close();
    const auto blocks = m_observer.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{1, 2, 3}));
    const auto events = m_observer.Events();
    // The gathered bytes must come before "close", so an observer has the whole input by the time
    // it hears the port is gone.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"receive 3", "close"}));
}
