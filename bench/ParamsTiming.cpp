// The parameter block read against a real camera line (camsim on a pty, or a COM port under
// Wine or Windows): the time each whole transaction takes, as the console and morvenctl make
// it. Prints the median, the fastest and the slowest of N rounds.
//
// Given morvenctl's path, it also times `morvenctl --device DEVICE params` from the start of
// the process to its end, beside the floor: a minimal client's round trip on the same line
// (write the request, read until the whole reply is in) plus the quiet time after the reply's
// last byte that the port waits before a transaction can see it.
//
//     bench_params DEVICE [ROUNDS [MORVENCTL]]      e.g. /dev/pts/5, or \\.\COM17 on Windows
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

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

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

#ifndef _WIN32
// The request written and its 20-byte reply read on a raw line, nothing else.
double MinimalRoundTripMs(const char* device)
{
    const int fd = ::open(device, O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    tcflush(fd, TCIFLUSH);
    static const uint8_t kRequest[] = {0x5A, 0xA5, 0x00, 0x02, 0x08, 0x0C, 0xFF};
    const auto start = std::chrono::steady_clock::now();
    size_t got = 0;
    if (::write(fd, kRequest, sizeof kRequest) == static_cast<ssize_t>(sizeof kRequest)) {
        uint8_t buffer[64];
        pollfd p{fd, POLLIN, 0};
        while (got < 20 && ::poll(&p, 1, 2000) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    const double ms = MsSince(start);
    ::close(fd);
    return got >= 20 ? ms : -1;
}

// One run of morvenctl, its output thrown away; -1 when it fails.
double MorvenctlMs(const char* morvenctl, const char* device)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(morvenctl, morvenctl, "--device", device, "params", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double ms = MsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

int TimeMorvenctl(const char* morvenctl, const char* device, int rounds)
{
    std::vector<double> floor;
    std::vector<double> wall;
    for (int i = 0; i < rounds; ++i) {
        // Each after a pause: camsim takes a moment to see the line closed and opened again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double rt = MinimalRoundTripMs(device);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double ms = MorvenctlMs(morvenctl, device);
        if (rt < 0 || ms < 0) {
            std::fprintf(stderr, "no reply on %s\n", device);
            return 1;
        }
        floor.push_back(rt + CAsyncSerialPort::kIntervalMs);
        wall.push_back(ms);
    }
    std::printf("morvenctl params: %d rounds, median %.1f ms wall clock; floor %.1f ms (round trip + %d ms quiet); "
                "x%.3f\n",
                rounds, Median(wall), Median(floor), CAsyncSerialPort::kIntervalMs, Median(wall) / Median(floor));
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_params DEVICE [ROUNDS [MORVENCTL]]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
#ifndef _WIN32
    if (argc > 3)
        return TimeMorvenctl(argv[3], argv[1], rounds);
#endif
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
    std::printf("params: %d rounds, median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", rounds, Median(ms), ms.front(),
                ms.back());
    return 0;
}
