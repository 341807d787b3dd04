// Feeds the code download page's terminal through a pty, either as fast as the pty takes
// bytes or paced at a line's rate, and reports the intake rate, the CPU seconds per MB, the
// user-interface thread's longest stall and the peak memory. Beside each case the same bytes
// go to a minimal pty reader (a thread that reads and discards) in the same process, so the
// CPU figure also comes as a ratio on this machine.
//
// The traffic record is as the console keeps it: "closed" records every row with the monitor
// window closed, "monitor" shows the window too, "bare" leaves the port without it, for
// comparison. "fresh" feeds a console whose view has shown nothing yet; otherwise one cycle
// of the bytes is shown and cleared first.
//
// Without arguments every case runs five times, each in a fresh process, and the medians are
// printed. `bench_terminal_flood BYTES hex|text|off [RATE [bare|closed|monitor [fresh]]]` runs
// one case, paced at RATE bytes a second when not 0.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/TrafficModel.h"
#include "app/TrafficMonitorDlg.h"
#include "camera/Console.h"
#include "decode/TrafficRecorder.h"
#include "pages/download/CodeDownload.h"
#include "resources/Dialog135CodeDownloadIds.h"
#include "serial/AsyncSerialPort.h"

namespace {

class ReceiveCounter : public ISerialPortObserver {
public:
    void OnReceive(CAsyncSerialPort*, const uint8_t*, size_t length) override { m_bytes += length; }

    std::atomic<size_t> m_bytes{0};
};

// Counts a widget's paints.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_paints += event->type() == QEvent::Paint;
        return false;
    }

    int m_paints = 0;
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
    // The console's traffic record of what the port moves, and its window when asked.
    void Record(bool showMonitor)
    {
        m_rows.Attach(m_recorder);
        m_port.SetLineTap(&m_recorder);
        if (!showMonitor)
            return;
        m_monitor = std::make_unique<CTrafficMonitorDlg>(m_rows, nullptr);
        m_monitor->Table().viewport()->installEventFilter(&m_monitorPaints);
        m_monitor->show();
    }
    bool EnsurePortOpen() override { return m_port.IsOpen(); }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return 0; }

    CCodeDownload m_page{*this};
    CTrafficModel m_rows;
    CTrafficRecorder m_recorder{CTrafficModel::kDefaultRowCap};
    CAsyncSerialPort m_port;
    ReceiveCounter m_counter;
    std::unique_ptr<CTrafficMonitorDlg> m_monitor;
    PaintCounter m_monitorPaints;
};

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct PtyPair {
    int master = -1;
    int slave = -1;
    char name[128] = {};

    PtyPair()
    {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0)
            std::perror("openpty");
    }
    ~PtyPair()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

// Writes `total` bytes of `pattern` to `fd`, all at once or `rate` bytes a second in 10 ms
// steps, on a thread of its own; its CPU time is kept apart, as the peer's is no part of the
// figure.
class Writer {
public:
    Writer(int fd, const std::vector<uint8_t>& pattern, size_t total, size_t rate)
        : m_thread([this, fd, &pattern, total, rate] { Run(fd, pattern, total, rate); })
    {
    }
    double Join()
    {
        m_thread.join();
        return m_cpuSeconds;
    }

private:
    void Run(int fd, const std::vector<uint8_t>& pattern, size_t total, size_t rate)
    {
        const double start = ThreadCpuSeconds();
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const size_t step = rate > 0 ? std::max<size_t>(rate / 100, 1) : pattern.size();
        size_t sent = 0;
        while (sent < total) {
            const size_t offset = sent % pattern.size();
            const size_t chunk = std::min({step, pattern.size() - offset, total - sent});
            const ssize_t n = ::write(fd, pattern.data() + offset, chunk);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
            if (rate > 0) {
                next.tv_nsec += 10'000'000;
                if (next.tv_nsec >= 1'000'000'000) {
                    next.tv_nsec -= 1'000'000'000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        }
        m_cpuSeconds = ThreadCpuSeconds() - start;
    }

    double m_cpuSeconds = 0;
    std::thread m_thread;
};

struct ReaderFigures {
    double cpuPerMb = 0;
    double mbPerSecond = 0;
};

// The floor: a thread that reads the pty and throws the bytes away.
ReaderFigures RunMinimalReader(const std::vector<uint8_t>& pattern, size_t total, size_t rate)
{
    PtyPair pty;
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        std::vector<uint8_t> buffer(CAsyncSerialPort::kBlockSize);
        size_t got = 0;
        while (got < total) {
            const ssize_t n = ::read(pty.slave, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    });
    Writer writer(pty.master, pattern, total, rate);
    const double writerCpu = writer.Join();
    reader.join();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double mb = static_cast<double>(total) / 1e6;
    return {(ProcessCpuSeconds() - cpuBefore - writerCpu) / mb, mb / elapsed};
}

enum class View { Hex, Text, Off };
enum class Record { Bare, Closed, Monitor };

const char* ViewName(View view) { return view == View::Hex ? "hex" : view == View::Text ? "text" : "off"; }

int RunOne(int argc, char** argv, size_t total, View view, size_t rate, Record record, bool fresh)
{
    const bool monitor = record == Record::Monitor;
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication app(argc, argv);

    // Bytes of every value in a 64 KB cycle: about one in 128 is a CR or LF, so the text view
    // gets lines, and most blocks hold bytes the charset conversion has to replace.
    std::vector<uint8_t> pattern(1 << 16);
    uint32_t seed = 12345;
    for (uint8_t& b : pattern) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<uint8_t>(seed >> 24);
    }

    const ReaderFigures floor = RunMinimalReader(pattern, total, rate);

    PtyPair pty;
    Host host;
    host.show();
    if (record != Record::Bare)
        host.Record(monitor);
    // As a technician chooses it: a click on "HEX".
    if (auto* hex = host.m_page.ControlAs<QCheckBox>(resources::code_download::kReceiveHexCheck);
        hex && view == View::Text && hex->isChecked())
        hex->click();
    host.m_port.OpenDevice(pty.name, platform::LineSettings{});
    app.processEvents();
    const long baselineKb = PeakRssKb();

    auto* box = host.m_page.ControlAs<QPlainTextEdit>(resources::code_download::kReceiveBox);
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longestStall = 0;
    qint64 lastChange = 0;
    int updates = 0;
    // Also what wakes the waits below: they sleep until an event comes, as a real event loop does.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastBeat);
        lastBeat = now;
    });
    if (box) {
        QObject::connect(box->document(), &QTextDocument::contentsChanged, [&] {
            lastChange = clock.nsecsElapsed();
            ++updates;
        });
    }
    clock.start();
    heartbeat.start(1);
    const auto spin = [&](qint64 ms) {
        const qint64 until = clock.nsecsElapsed() + ms * 1'000'000;
        while (clock.nsecsElapsed() < until)
            app.processEvents(QEventLoop::WaitForMoreEvents);
    };

    // One cycle shown and cleared first: random bytes decode to characters of many scripts,
    // and the first of each drawn loads a fallback font, a one-off cost of the window that
    // is no part of the flood. It goes in small pieces, each shown before the next, so that
    // every line of it is drawn once whichever way the view batches what it shows.
    constexpr size_t kWarmUpPiece = 2048;
    for (size_t offset = 0; !fresh && offset < pattern.size(); offset += kWarmUpPiece) {
        if (::write(pty.master, pattern.data() + offset, kWarmUpPiece) != static_cast<ssize_t>(kWarmUpPiece))
            return 1;
        const int shown = updates;
        while (host.m_counter.m_bytes < offset + kWarmUpPiece || updates == shown)
            app.processEvents(QEventLoop::WaitForMoreEvents);
    }
    spin(fresh ? 50 : 300);
    if (auto* clear = host.m_page.ControlAs<QPushButton>(resources::code_download::kClearButton))
        clear->click();
    if (view == View::Off)
        host.m_page.SetCheck(resources::code_download::kReceiveCheck, false);
    host.m_counter.m_bytes = 0;
    spin(50);
    host.m_rows.Clear();
    updates = 0;
    host.m_monitorPaints.m_paints = 0;

    const double cpuBefore = ProcessCpuSeconds();
    clock.restart();
    lastBeat = 0;
    longestStall = 0;
    Writer writer(pty.master, pattern, total, rate);
    // The rate runs to the last full block: the final short one waits for the line's 100 ms
    // of quiet, as every reply does.
    const size_t fullBlocks = total - total % CAsyncSerialPort::kBlockSize - CAsyncSerialPort::kBlockSize;
    qint64 takenInNs = 0;
    while (host.m_counter.m_bytes < total) {
        app.processEvents(QEventLoop::WaitForMoreEvents);
        if (takenInNs == 0 && host.m_counter.m_bytes >= fullBlocks)
            takenInNs = clock.nsecsElapsed();
    }
    // The view's last update, whenever it comes; the monitor's rows up to the last byte (rows
    // hold at most kRawRowBytes each).
    spin(300);
    while (record != Record::Bare &&
           host.m_rows.rowCount() + host.m_rows.Dropped() < total / CTrafficDecoder::kRawRowBytes)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    heartbeat.stop();
    const double writerCpu = writer.Join();
    const double mb = static_cast<double>(total) / 1e6;
    // The idle tail after the last update costs next to nothing, and is in the floor too.
    const double cpuPerMb = (ProcessCpuSeconds() - cpuBefore - writerCpu) / mb;

    // One record a run: the human line, then the figures for the medians.
    std::string recorded;
    if (record != Record::Bare)
        recorded = "  record: " + std::to_string(host.m_rows.rowCount()) + " rows, " +
                   std::to_string(host.m_rows.Dropped()) + " dropped";
    if (monitor)
        recorded += ", " + std::to_string(host.m_monitorPaints.m_paints) + " monitor paints";
    std::printf("%6.1f MB  %-4s  %-9s  %8.2f MB/s taken in (reader %8.2f)  %6.3f s/MB CPU (reader %6.3f, x%5.1f)  "
                "%6.1f ms longest stall  %6.1f MB peak (%5.1f before)  %5d updates  %6.2f s to last  %7d lines%s\n",
                mb, ViewName(view), rate > 0 ? (std::to_string(rate / 1000) + " kB/s").c_str() : "unpaced",
                static_cast<double>(fullBlocks) / 1e6 / (static_cast<double>(takenInNs) / 1e9), floor.mbPerSecond,
                cpuPerMb, floor.cpuPerMb, floor.cpuPerMb > 0 ? cpuPerMb / floor.cpuPerMb : 0.0,
                static_cast<double>(longestStall) / 1e6, static_cast<double>(PeakRssKb()) / 1024.0,
                static_cast<double>(baselineKb) / 1024.0, updates, static_cast<double>(lastChange) / 1e9,
                box ? box->document()->blockCount() : 0, recorded.c_str());
    std::printf("#figures intake=%f reader_intake=%f cpu=%f reader_cpu=%f stall=%f peak=%f\n",
                static_cast<double>(fullBlocks) / 1e6 / (static_cast<double>(takenInNs) / 1e9), floor.mbPerSecond,
                cpuPerMb, floor.cpuPerMb, static_cast<double>(longestStall) / 1e6,
                static_cast<double>(PeakRssKb()) / 1024.0);
    std::fflush(stdout);
    host.m_port.Close();
    return 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs one case in a child process and returns its figures by name.
std::map<std::string, double> RunChild(const char* self, const char* size, const char* view, const char* rate,
                                       const char* record, const char* fresh)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        execl("/proc/self/exe", self, size, view, rate, record, fresh, static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);

    std::map<std::string, double> figures;
    size_t line = 0;
    while (line < output.size()) {
        const size_t end = std::min(output.find('\n', line), output.size());
        const std::string text = output.substr(line, end - line);
        if (text.rfind("#figures ", 0) == 0) {
            size_t pos = 9;
            while (pos < text.size()) {
                const size_t eq = text.find('=', pos);
                const size_t space = std::min(text.find(' ', pos), text.size());
                if (eq == std::string::npos || eq > space)
                    break;
                figures[text.substr(pos, eq - pos)] = std::strtod(text.c_str() + eq + 1, nullptr);
                pos = space + 1;
            }
        } else {
            std::printf("%s\n", text.c_str());
        }
        line = end + 1;
    }
    std::fflush(stdout);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    // The page remembers the user's choices (the "HEX" click): each run keeps them in a
    // folder of its own, so that no run starts from another's and the user's stay as they are.
    char config[] = "/tmp/bench-terminal-flood-XXXXXX";
    if (!mkdtemp(config))
        return 1;
    setenv("XDG_CONFIG_HOME", config, 1);
    const struct Cleanup {
        const char* folder;
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup{config};
    if (argc >= 3) {
        const size_t total = std::strtoull(argv[1], nullptr, 10);
        const View view = std::strcmp(argv[2], "text") == 0  ? View::Text
                          : std::strcmp(argv[2], "off") == 0 ? View::Off
                                                             : View::Hex;
        const size_t rate = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 0;
        const Record record = argc < 5                               ? Record::Bare
                              : std::strcmp(argv[4], "monitor") == 0 ? Record::Monitor
                              : std::strcmp(argv[4], "closed") == 0  ? Record::Closed
                                                                     : Record::Bare;
        const bool fresh = argc >= 6 && std::strcmp(argv[5], "fresh") == 0;
        return RunOne(argc, argv, total, view, rate, record, fresh);
    }
    // A real line's rate, then floods; "off" ("串口接收" unchecked) is the port and its other
    // observers alone, for comparison. Each recorded case follows the same feed without the
    // record, and is compared with it: its CPU as a ratio, its peak memory as the difference.
    struct Case {
        const char* size;
        const char* view;
        const char* rate;
        const char* record = "bare";
        const char* fresh = "";
    };
    const Case cases[] = {
        {"1000000", "hex", "300000"},
        {"1000000", "hex", "300000", "closed"},
        {"1000000", "hex", "300000", "monitor"},
        {"1000000", "text", "300000"},
        {"1000000", "text", "300000", "closed"},
        {"1000000", "text", "300000", "monitor"},
        {"1000000", "text", "300000", "closed", "fresh"},
        {"1000000", "off", "300000"},
        {"20000000", "hex", "0"},
        {"20000000", "hex", "0", "closed"},
        {"20000000", "hex", "0", "monitor"},
        {"20000000", "text", "0"},
        {"20000000", "text", "0", "closed"},
        {"20000000", "off", "0"},
    };
    constexpr int kRuns = 5;
    std::vector<std::string> summary;
    double bareCpu = 0;
    double barePeak = 0;
    for (const Case& c : cases) {
        std::map<std::string, std::vector<double>> runs;
        for (int run = 0; run < kRuns; ++run)
            for (const auto& [name, value] : RunChild(argv[0], c.size, c.view, c.rate, c.record, c.fresh))
                runs[name].push_back(value);
        std::vector<double> ratios;
        for (size_t i = 0; i < runs["cpu"].size() && i < runs["reader_cpu"].size(); ++i)
            ratios.push_back(runs["reader_cpu"][i] > 0 ? runs["cpu"][i] / runs["reader_cpu"][i] : 0);
        const bool bare = std::strcmp(c.record, "bare") == 0;
        if (bare) {
            bareCpu = Median(runs["cpu"]);
            barePeak = Median(runs["peak"]);
        }
        char line[320];
        std::snprintf(
            line, sizeof line, "%5.1f MB %-4s %-7s %-7s %-5s %10.2f  %11.2f  %8.3f  %11.3f  %5.1f  %8.1f  %7.1f  %s",
            std::strtod(c.size, nullptr) / 1e6, c.view,
            std::strcmp(c.rate, "0") == 0 ? "unpaced" : (std::to_string(std::atoi(c.rate) / 1000) + "k").c_str(),
            c.record, c.fresh, Median(runs["intake"]), Median(runs["reader_intake"]), Median(runs["cpu"]),
            Median(runs["reader_cpu"]), Median(ratios), Median(runs["stall"]), Median(runs["peak"]),
            bare || bareCpu <= 0 ? ""
                                 : ("x" + std::to_string(Median(runs["cpu"]) / bareCpu).substr(0, 4) + " CPU, +" +
                                    std::to_string(Median(runs["peak"]) - barePeak).substr(0, 4) + " MB")
                                       .c_str());
        summary.push_back(line);
    }
    std::printf(
        "\nmedian of %d runs                      intake MB/s  reader MB/s  CPU s/MB  reader s/MB  ratio  stall ms  "
        "peak MB  against the bare feed\n",
        kRuns);
    for (const std::string& line : summary)
        std::printf("%s\n", line.c_str());
    return 0;
}
