// morvenctl monitor's peak memory as the flood it prints grows: each morvenctl given runs the
// plain and the --json monitor on a pty fed as fast as it takes bytes, for a short and a four
// times longer flood, its stdout thrown away; the figures are its peak resident size (wait4's
// ru_maxrss), the median of three runs, and the long run's growth over the short one's in
// bytes kept per byte received. Flat memory shows as a growth near zero.
//
// `bench_monitor_memory [MB [MORVENCTL...]]` floods MB and 4·MB megabytes (default 8) through
// each morvenctl given (default the one built beside it), side by side in the same run.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MORVENCTL_PATH
#error "MORVENCTL_PATH must name the morvenctl binary"
#endif

namespace {

constexpr int kRuns = 3;

// The peak resident size in kB of one monitor run that received `bytes`; -1 when it failed.
long MonitorPeakKb(const std::string& morvenctl, bool json, size_t bytes)
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const std::string device = ttyname(slave);

    std::vector<std::string> args = {morvenctl, "--device", device};
    if (json)
        args.push_back("--json");
    args.push_back("monitor");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        close(master);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    // Bytes sent before the port opened would be dropped: wait until the monitor holds it.
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd/";
    for (int tries = 0; tries < 1000; ++tries) {
        bool open = false;
        for (int fd = 3; fd < 32 && !open; ++fd) {
            char target[256] = {};
            const ssize_t n = readlink((fdDir + std::to_string(fd)).c_str(), target, sizeof target - 1);
            open = n > 0 && device == target;
        }
        if (open)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<unsigned char> block(65536);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    for (size_t sent = 0; sent < bytes;) {
        const ssize_t n = write(master, block.data(), std::min(block.size(), bytes - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    tcdrain(master);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last block is delivered
    kill(pid, SIGINT);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    close(master);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

long MedianPeakKb(const std::string& morvenctl, bool json, size_t bytes)
{
    std::vector<long> peaks;
    for (int run = 0; run < kRuns; ++run)
        peaks.push_back(MonitorPeakKb(morvenctl, json, bytes));
    std::sort(peaks.begin(), peaks.end());
    return peaks[kRuns / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::strtoul(argv[1], nullptr, 10)) : 8;
    std::vector<std::string> binaries(argv + std::min(argc, 2), argv + argc);
    if (binaries.empty())
        binaries.push_back(MORVENCTL_PATH);
    const size_t shortBytes = megabytes << 20;
    const size_t longBytes = 4 * shortBytes;
    std::printf("%-6s %12s %12s %16s  %s\n", "mode", "short kB", "long kB", "bytes kept/byte", "morvenctl");
    for (const std::string& binary : binaries) {
        for (const bool json : {false, true}) {
            const long shortKb = MedianPeakKb(binary, json, shortBytes);
            const long longKb = MedianPeakKb(binary, json, longBytes);
            const double kept =
                static_cast<double>(longKb - shortKb) * 1024.0 / static_cast<double>(longBytes - shortBytes);
            std::printf("%-6s %12ld %12ld %16.3f  %s\n", json ? "json" : "plain", shortKb, longKb, kept,
                        binary.c_str());
        }
    }
    return 0;
}
