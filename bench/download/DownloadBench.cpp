// The DSP download over a pty drained at a fixed rate, as a slow line or a network serial
// bridge drains it. Beside it, in the same run, a plain writer that pushes the same image
// into the same kind of line with blocking writes: the rate the line itself allows.
// Two far ends: one that drains evenly, and one that frees its room in bursts a second apart
// (a network serial bridge, an adapter that reports its room coarsely). Reports, per run and
// as medians of the runs: whether the download succeeded, whether every byte arrived, the
// image's rate at the far end and its ratio to the drain rate and to the plain writer.
// Then the download to camsim on a line of 9600 baud: the time from the boot loader's answer
// to the image's last byte at the camera, beside the time the line itself needs.
// `bench_download [RATE [BYTES [RUNS]]]`, defaults 5760 49152 3.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "camera/Console.h"
#include "camera/MorvenMsgHandle.h"
#include "jobs/DownloadJob.h"
#include "platform/Prompt.h"
#include "platform/Tick.h"
#include "serial/AsyncSerialPort.h"
#include "serial/RuntimeException.h"
#include "support/CamSimProcess.h"
#include "support/PacedReader.h"
#include "support/PtyPair.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kLoaderAnswer = {0xBF, 0x6C, 0x00, 0x00};
constexpr int kArrivalLimitMs = 120000;

class FilePrompter : public platform::IPrompter {
public:
    explicit FilePrompter(std::string path) : m_path(std::move(path)) {}
    void ShowMessage(const std::string& text, const std::string&) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::string ChooseFile(const std::string&) override { return m_path; }

private:
    std::string m_path;
};

// The job's failure texts on stderr, as the prompter shows the rest.
CDownloadJob::Callbacks Reporting()
{
    CDownloadJob::Callbacks callbacks;
    callbacks.onFailure = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    return callbacks;
}

// The panel's port is the pty, opened by path.
class PtyConsole : public IConsole {
public:
    explicit PtyConsole(std::string path) : m_path(std::move(path)) {}
    bool EnsurePortOpen() override
    {
        if (!m_port.IsOpen())
            m_port.OpenDevice(m_path, platform::LineSettings{});
        return true;
    }
    CAsyncSerialPort& SharedPort() override { return m_port; }
    bool PortOpen() const override { return true; }
    int PortNumber() const override { return 0; }

private:
    std::string m_path;
    CAsyncSerialPort m_port;
};

struct Run {
    bool succeeded = false;
    bool whole = false;
    double rate = 0;  // image bytes a second at the far end, first image byte to last
};

// Image bytes a second as the far end read them; `first` is the index of the first image byte.
double FarRate(const PacedReader& far, size_t first, size_t count)
{
    const uint64_t from = far.ReadAt(first);
    const uint64_t to = far.ReadAt(first + count - 1);
    return to > from ? static_cast<double>(count - 1) * 1000.0 / static_cast<double>(to - from) : 0;
}

Run Download(size_t rate, unsigned periodMs, const Bytes& image, const std::string& file)
{
    PtyPair pty;
    PacedReader far(pty.MasterFd(), rate, periodMs);
    far.AnswerFirstByte(kLoaderAnswer);
    PtyConsole console(pty.SlavePath());
    CMorvenMsgHandle handle;
    handle.Attach(&console, &console.SharedPort());
    console.EnsurePortOpen();
    FilePrompter prompter(file);
    platform::InstallPrompter(&prompter);
    Run run;
    try {
        CDownloadJob job(console, handle);
        job.SetDevicePath(pty.SlavePath());
        job.SetCallbacks(Reporting());
        run.succeeded = job.DownloadToMemory(&CDownloadJob::ChooseLoaderFile).outcome == CDownloadJob::Outcome::Sent;
    } catch (const CRuntimeException& e) {
        std::fprintf(stderr, "download failed: %s\n", ExceptionText(e).c_str());
    }
    platform::InstallPrompter(nullptr);
    console.SharedPort().Close();
    Bytes expected{0x40};
    expected.insert(expected.end(), image.begin(), image.end());
    run.whole = far.WaitForCount(expected.size(), kArrivalLimitMs) && far.Bytes() == expected;
    run.rate = run.whole ? FarRate(far, 1, image.size()) : 0;
    return run;
}

// The same line with nothing between the file and the pty but blocking writes.
Run PlainWriter(size_t rate, unsigned periodMs, const Bytes& image)
{
    PtyPair pty;
    PacedReader far(pty.MasterFd(), rate, periodMs);
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Run run;
    size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    run.succeeded = done == image.size();
    run.whole = far.WaitForCount(image.size(), kArrivalLimitMs) && far.Bytes() == image;
    run.rate = run.whole ? FarRate(far, 0, image.size()) : 0;
    ::close(fd);
    return run;
}

// Seconds of camsim's log stamp "[seconds.millis] " on the line holding `text`; -1 when none does.
double LogStamp(const std::string& log, const std::string& text)
{
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return -1;
    const size_t begin = log.rfind('[', at);
    return begin == std::string::npos ? -1 : std::strtod(log.c_str() + begin + 1, nullptr);
}

// The image into camsim at `baud`: seconds from the handshake's answer until the last byte
// reached the camera (the stream's end is logged after its 300 ms of quiet); -1 on a failure.
double CamsimDownload(int baud, const Bytes& image, const std::string& file)
{
    constexpr double kStreamQuiet = 0.3;
    CamSimProcess sim({"--line-rate", std::to_string(baud)});
    PtyConsole console(sim.DevicePath());
    CMorvenMsgHandle handle;
    handle.Attach(&console, &console.SharedPort());
    console.EnsurePortOpen();
    FilePrompter prompter(file);
    platform::InstallPrompter(&prompter);
    bool sent = false;
    try {
        CDownloadJob job(console, handle);
        job.SetDevicePath(sim.DevicePath());
        job.SetCallbacks(Reporting());
        sent = job.DownloadToMemory(&CDownloadJob::ChooseLoaderFile).outcome == CDownloadJob::Outcome::Sent;
    } catch (const CRuntimeException& e) {
        std::fprintf(stderr, "download failed: %s\n", ExceptionText(e).c_str());
    }
    platform::InstallPrompter(nullptr);
    const std::string streamLine = "boot stream " + std::to_string(image.size()) + " bytes";
    const bool arrived = sent && sim.WaitForLog("boot stream ended", kArrivalLimitMs);
    console.SharedPort().Close();
    const std::string log = sim.LogText();
    const double answered = LogStamp(log, "boot handshake [40] answer ok");
    const double ended = LogStamp(log, streamLine);
    if (!arrived || answered < 0 || ended < 0 || log.find("boot stream ended (line quiet)") == std::string::npos) {
        std::fprintf(stderr, "download to camsim failed:\n%s", log.c_str());
        return -1;
    }
    return ended - kStreamQuiet - answered;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t rate = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5760;
    const size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 49152;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    if (rate == 0 || bytes < 2 || runs < 1) {
        std::fprintf(stderr, "usage: bench_download [RATE [BYTES [RUNS]]]\n");
        return 2;
    }
    Bytes image(bytes);
    for (size_t i = 0; i < bytes; ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const TempFolder folder("bench-download");
    const std::string file = folder.File("image.bin");
    WriteBytes(file, std::string(image.begin(), image.end()));

    bool allGood = true;
    struct Drain {
        const char* name;
        unsigned periodMs;
    };
    for (const Drain drain : {Drain{"evenly", 10}, Drain{"in bursts a second apart", 1000}}) {
        std::printf("download of %zu bytes over a pty drained at %zu B/s %s, %d runs\n", bytes, rate, drain.name, runs);
        std::vector<double> downloadRates, plainRates;
        for (int k = 0; k < runs; ++k) {
            const Run plain = PlainWriter(rate, drain.periodMs, image);
            const Run download = Download(rate, drain.periodMs, image, file);
            allGood = allGood && download.succeeded && download.whole && plain.whole;
            plainRates.push_back(plain.rate);
            downloadRates.push_back(download.rate);
            std::printf("  run %d: download %s, %s, %.0f B/s (%.3f of the drain rate); plain writer %.0f B/s (%.3f)\n",
                        k + 1, download.succeeded ? "succeeded" : "FAILED",
                        download.whole ? "every byte arrived" : "BYTES MISSING", download.rate,
                        download.rate / static_cast<double>(rate), plain.rate, plain.rate / static_cast<double>(rate));
        }
        const double dl = Median(downloadRates);
        const double pl = Median(plainRates);
        std::printf(
            "  median: download %.0f B/s = %.3f of the drain rate, %.3f of the plain writer; plain writer %.3f\n", dl,
            dl / static_cast<double>(rate), pl > 0 ? dl / pl : 0.0, pl / static_cast<double>(rate));
    }

    constexpr int kBaud = 9600;
    const Bytes lineImage(image.begin(), image.begin() + std::min<size_t>(bytes, 9600));
    const std::string lineFile = folder.File("line.bin");
    WriteBytes(lineFile, std::string(lineImage.begin(), lineImage.end()));
    // 10 bits a byte: start bit, 8 data bits, stop bit.
    const double lineSeconds = static_cast<double>(lineImage.size()) * 10 / kBaud;
    std::printf("download of %zu bytes to camsim --line-rate %d (the line needs %.3f s), %d runs\n", lineImage.size(),
                kBaud, lineSeconds, runs);
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const double took = CamsimDownload(kBaud, lineImage, lineFile);
        allGood = allGood && took > 0;
        times.push_back(took);
        std::printf("  run %d: %.3f s (%.3f of the line's time)\n", k + 1, took, took / lineSeconds);
    }
    const double median = Median(times);
    std::printf("  median: %.3f s = %.3f of the line's time\n", median, median / lineSeconds);
    return allGood ? 0 : 1;
}
