// One framed round trip (the parameter block read) against a far end on a pty that answers
// at once, split into the waits the transaction must make and everything else.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "camera/MorvenMsgHandle.h"
#include "platform/MessagePump.h"
#include "serial/AsyncSerialPort.h"

namespace {

using Clock = std::chrono::steady_clock;

// The length field 0x00 0x0F announces the 15 bytes after it, 19 in all.
const std::vector<uint8_t> kParamsReply = {0x5A, 0xA5, 0x00, 0x0F, 0x08, 0x0C, 0x25, 0x80, 0x00, 0x00,
                                           0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x2C, 0x00, 0x00};
constexpr size_t kRequestLength = 7;

// Answers every complete request with the parameter reply, without delay.
class InstantCamera {
public:
    InstantCamera()
    {
        // Raw mode stops the terminal layer from echoing, translating or line-buffering the binary
        // frames.
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&m_master, &m_slaveKeeper, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_slavePath = name;
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread must have ended before the descriptors close, since it polls and reads the master
    // until then. Joining takes about one poll timeout at most when the line is idle.
    ~InstantCamera()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_master);
        ::close(m_slaveKeeper);
    }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    void Serve()
    {
        // Bytes received but not yet answered. Requests are recognised by count alone: a read of 5
        // gives no reply, and 9 more make 14, which gives two replies and leaves 0.
        size_t pending = 0;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            // The 20 ms timeout lets an idle thread notice the stop flag.
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            uint8_t buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            for (pending += static_cast<size_t>(n); pending >= kRequestLength; pending -= kRequestLength)
                if (::write(m_master, kParamsReply.data(), kParamsReply.size()) < 0)
                    return;
        }
    }

    int m_master = -1;
    // Holding the slave side open keeps the master from reporting a hangup while the port is not
    // open.
    int m_slaveKeeper = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stop{false};
    // Started last in the constructor, once the descriptors it uses are set.
    std::thread m_thread;
};

// The default sleeping pump, timed.
struct TimedPump {
    double pumpedMs = 0;
    long polls = 0;
    void operator()(unsigned ms)
    {
        const auto start = Clock::now();
        // The real elapsed time is added below, so any oversleep counts as pumped time.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms + 1));
        pumpedMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Only waits of exactly 10 ms count as polls; the others add to the pumped time alone.
        if (ms == 10)
            ++polls;
    }
};

void BM_ReadDeviceConfigRoundTrip(benchmark::State& state)
{
    // Declared first and so destroyed last, after the port that talks to it.
    InstantCamera camera;
    CAsyncSerialPort port;
    CMorvenMsgHandle handle;
    handle.Attach(nullptr, &port);
    port.OpenDevice(camera.SlavePath(), platform::LineSettings{});

    TimedPump timing;
    // Captured by reference so the totals land in this local. Installing it after the open keeps
    // any waits made there out of the totals.
    platform::InstallMessagePump([&timing](unsigned ms) { timing(ms); });
    long failures = 0;
    const auto loopStart = Clock::now();
    for (auto _ : state) {
        DeviceConfigRecord record;
        if (!handle.ReadDeviceConfig(record))
            ++failures;
        benchmark::DoNotOptimize(record);
    }
    const double loopMs = std::chrono::duration<double, std::milli>(Clock::now() - loopStart).count();
    // Replaced before the local it refers to goes out of scope.
    platform::InstallMessagePump({});
    port.Close();

    if (failures)
        state.SkipWithError("a transaction failed");
    const double n = static_cast<double>(state.iterations());
    // A fixed 50 ms a round plus 10 ms for each poll: 60 polls over 30 rounds are 2 a round,
    // giving 70 ms.
    const double mandatedMs = 50.0 + 10.0 * static_cast<double>(timing.polls) / n;
    state.counters["polls"] = static_cast<double>(timing.polls) / n;
    state.counters["mandated_ms"] = mandatedMs;
    state.counters["pumped_ms"] = timing.pumpedMs / n;
    // The per-round figure is scaled back to the whole loop: 70 ms over 30 rounds in a 3000 ms
    // loop is a share of 0.7.
    state.counters["mandated_share"] = mandatedMs * n / loopMs;
    state.counters["pumped_share"] = timing.pumpedMs / loopMs;
}

}  // namespace

// Real time is reported because the round trip is mostly sleeping, which CPU time would hardly
// show.
BENCHMARK(BM_ReadDeviceConfigRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

BENCHMARK_MAIN();
