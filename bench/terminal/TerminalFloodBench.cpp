// Floods the code download page's terminal through a pty as fast as the pty takes bytes and
// reports the intake rate, the user-interface thread's longest stall and the peak memory.
// Run without arguments it measures 1 MB and 20 MB, each in a fresh process, in both views
// and with receiving off; `bench_terminal_flood BYTES hex|text|off` runs one case.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "camera/Console.h"
#include "pages/download/CodeDownload.h"
#include "serial/AsyncSerialPort.h"
#include "resources/Dialog135CodeDownloadIds.h"

namespace {

class ReceiveCounter : public ISerialPortObserver {
public:
    void OnOpen(CAsyncSerialPort*) override {}
    void OnClose(CAsyncSerialPort*) override {}
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t) override {}
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_bytes += length; }
    void OnError(CAsyncSerialPort*, const std::string&) override {}

    std::atomic<size_t> m_bytes{0};
};

// The console's part: hosts the page and owns the port, which goes before the page.
class Host : public QWidget, public IConsole {
public:
    Host()
    {
        m_page.Create(this);
        m_port.AddObserver(&m_counter);
        resize(m_page.size());
    }
    bool EnsurePortOpen() override { return m_port.IsOpen(); }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return 0; }

    CCodeDownload m_page;
    CAsyncSerialPort m_port;
    ReceiveCounter m_counter;
};

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

enum class View { Hex, Text, Off };

int RunOne(int argc, char** argv, size_t total, View view)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication app(argc, argv);

    int master = -1;
    int slave = -1;
    char name[128] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }

    Host host;
    host.show();
    if (view == View::Text)
        host.m_page.SetCheck(resources::code_download::kReceiveHexCheck, false);
    host.m_port.OpenDevice(name, platform::LineSettings{});
    app.processEvents();
    const long baselineKb = PeakRssKb();

    // Bytes of every value in a 64 KB cycle: about one in 128 is a CR or LF, so the text view
    // gets lines, and most blocks hold bytes the charset conversion has to replace.
    std::vector<uint8_t> pattern(1 << 16);
    uint32_t seed = 12345;
    for (uint8_t& b : pattern) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<uint8_t>(seed >> 24);
    }

    // One cycle shown and cleared first: random bytes decode to characters of many scripts,
    // and the first of each drawn loads a fallback font, a one-off cost of the window that
    // is no part of the flood.
    QElapsedTimer warmUp;
    warmUp.start();
    if (::write(master, pattern.data(), pattern.size()) != static_cast<ssize_t>(pattern.size()))
        return 1;
    while (host.m_counter.m_bytes < pattern.size())
        app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();
    const qint64 warmUpNs = warmUp.nsecsElapsed();
    if (auto* clear = host.m_page.ControlAs<QPushButton>(resources::code_download::kClearButton))
        clear->click();
    if (view == View::Off)
        host.m_page.SetCheck(resources::code_download::kReceiveCheck, false);
    host.m_counter.m_bytes = 0;

    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longestStall = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastBeat);
        lastBeat = now;
    });

    clock.start();
    heartbeat.start(1);
    std::thread flood([&] {
        size_t sent = 0;
        while (sent < total) {
            const size_t chunk = std::min(pattern.size(), total - sent);
            const ssize_t n = ::write(master, pattern.data(), chunk);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
    });
    // The rate runs to the last full block: the final short one waits for the line's 100 ms
    // of quiet, as every reply does.
    const size_t fullBlocks = total - total % CAsyncSerialPort::kBlockSize - CAsyncSerialPort::kBlockSize;
    qint64 takenInNs = 0;
    while (host.m_counter.m_bytes < total) {
        app.processEvents(QEventLoop::AllEvents, 5);
        if (takenInNs == 0 && host.m_counter.m_bytes >= fullBlocks)
            takenInNs = clock.nsecsElapsed();
    }
    // The view's last batch.
    for (int i = 0; i < 3; ++i)
        app.processEvents();
    const qint64 shownNs = clock.nsecsElapsed();
    heartbeat.stop();
    flood.join();

    auto* box = host.m_page.ControlAs<QPlainTextEdit>(resources::code_download::kReceiveBox);
    std::printf("%6.1f MB  %-4s view  %8.2f MB/s taken in  %7.1f ms longest stall  %7.1f MB peak (%5.1f before)  "
                "%6.2f s  %7d lines shown  (warm-up cycle shown in %.1f ms)\n",
                static_cast<double>(total) / 1e6, view == View::Hex ? "hex" : view == View::Text ? "text" : "off",
                static_cast<double>(fullBlocks) / 1e6 / (static_cast<double>(takenInNs) / 1e9),
                static_cast<double>(longestStall) / 1e6, static_cast<double>(PeakRssKb()) / 1024.0,
                static_cast<double>(baselineKb) / 1024.0, static_cast<double>(shownNs) / 1e9,
                box ? box->document()->blockCount() : 0, static_cast<double>(warmUpNs) / 1e6);
    std::fflush(stdout);
    host.m_port.Close();
    ::close(slave);
    ::close(master);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3) {
        const size_t total = std::strtoull(argv[1], nullptr, 10);
        const View view = std::strcmp(argv[2], "text") == 0 ? View::Text
                          : std::strcmp(argv[2], "off") == 0  ? View::Off
                                                              : View::Hex;
        return RunOne(argc, argv, total, view);
    }
    // Each size in a process of its own, so the peak memory is that run's.
    // "off": "串口接收" unchecked, the port and its other observers alone, for comparison.
    for (const char* view : {"hex", "text", "off"}) {
        for (const char* size : {"1000000", "20000000"}) {
            const pid_t child = fork();
            if (child == 0) {
                execl("/proc/self/exe", argv[0], size, view, static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
    }
    return 0;
}
