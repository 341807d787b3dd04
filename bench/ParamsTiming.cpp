// The parameter block read against a real camera line (camsim on a pty, or a COM port under
// Wine or Windows): the time each whole transaction takes, as the console and morvenctl make
// it. Prints the median, the fastest and the slowest of N rounds.
//
//     bench_params DEVICE [ROUNDS]      e.g. /dev/pts/5, or \\.\COM17 on Windows
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"

namespace {

class BenchConsole final : public IConsole {
public:
    bool EnsurePortOpen() override { return m_port.IsOpen(); }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return 0; }

private:
    CAsyncSerialPort m_port;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_params DEVICE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    CMorvenMsgHandle handle;
    BenchConsole console;
    handle.Attach(&console, &console.SharedPort());
    try {
        console.SharedPort().OpenDevice(argv[1], platform::LineSettings{});
    } catch (const CRuntimeException& e) {
        std::fprintf(stderr, "%s\n", ExceptionText(e).c_str());
        return 3;
    }
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        DeviceConfigRecord record;
        const auto start = std::chrono::steady_clock::now();
        if (!handle.ReadDeviceConfig(record))
            return 1;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("params: %d rounds, median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", rounds, ms[ms.size() / 2],
                ms.front(), ms.back());
    return 0;
}
