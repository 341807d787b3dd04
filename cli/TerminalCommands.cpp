// The code download page's two halves: the DSP boot stream download and the raw terminal
// (send, and a monitor of what arrives).
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>

#include "CliConsole.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Progress.h"
#include "jobs/DownloadJob.h"
#include "jobs/SendWait.h"
#include "jobs/TerminalSend.h"
#include "platform/ConsoleText.h"
#include "platform/MessagePump.h"
#include "platform/Tick.h"
#include "serial/RuntimeException.h"

namespace cli {
namespace {

// Collects what the port receives as the terminal's hex text; in plain mode each block is
// printed as it comes. Called on the port's worker thread.
class CMonitorObserver final : public ISerialPortObserver {
public:
    explicit CMonitorObserver(bool printLive) : m_printLive(printLive) {}

    void OnOpen(CAsyncSerialPort*) override {}
    void OnClose(CAsyncSerialPort*) override {}
    void OnSend(CAsyncSerialPort*, const uint8_t*, size_t) override {}
    void OnError(CAsyncSerialPort*, const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_error = text;
    }
    void OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length) override
    {
        std::lock_guard lock(m_mutex);
        const size_t before = m_hex.size();
        AppendHexText(m_hex, data, length);
        m_bytes += length;
        if (m_printLive) {
            std::fwrite(m_hex.data() + before, 1, m_hex.size() - before, stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    }

    std::string Hex() const
    {
        std::lock_guard lock(m_mutex);
        return m_hex;
    }
    size_t Bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::string Error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    const bool m_printLive;
    mutable std::mutex m_mutex;
    std::string m_hex;
    size_t m_bytes = 0;
    std::string m_error;
};

// How long the monitor sleeps between looks at the clock and the interrupt flag.
constexpr unsigned kMonitorTickMs = 50;
constexpr int64_t kMaxMonitorSeconds = 366LL * 24 * 3600;

}  // namespace

int RunDownload(CommandContext& ctx)
{
    const std::string path = ctx.args.Next("FILE");
    ctx.args.ExpectEnd();
    // A file that cannot be sent is refused before the handshake puts anything on the line.
    try {
        CDownloadJob::ReadLoaderFile(path);
    } catch (const CRuntimeException& e) {
        throw UsageError(ExceptionText(e));
    }

    // The page starts from the panel's open port; the job takes it over and gives it back.
    CCameraLink link(ctx);
    CDownloadJob job(link.console, link.handle);
    if (ctx.globals.port.device)
        job.SetDevicePath(*ctx.globals.port.device);
    CProgress progress("download");
    const CInterruptCatcher catcher;
    job.SetCallbacks({nullptr, [&](int maximum) { progress.SetRange(maximum); },
                      [&](int position) { progress.SetPosition(position); }, &CInterruptCatcher::Interrupted});
    ctx.prompter.SetFileAnswer(path);
    const CDownloadJob::Result result = job.DownloadToMemory(&CDownloadJob::ChooseLoaderFile);
    if (result.outcome == CDownloadJob::Outcome::Stopped)
        ReportStopped("download");
    if (result.outcome != CDownloadJob::Outcome::Sent)
        return kExitCamera;
    CReport r;
    r.Add("bytes", static_cast<uint64_t>(result.bytes));
    r.Add("blocks", result.writes);
    ctx.out.Print(r);
    return kExitDone;
}

int RunSend(CommandContext& ctx)
{
    const bool hex = ctx.args.TakeFlag("hex");
    const std::string text = ctx.args.Next("TEXT");
    ctx.args.ExpectEnd();
    platform::LocaleTextConverter encoder(platform::LocaleTextConverter::Direction::ToLocale);
    if (hex) {
        if (const auto refusal = HexTokenRefusal(text))
            throw UsageError("send: " + *refusal);
    }
    if (TerminalSendBytes(text, hex, encoder).size() > CAsyncSerialPort::kBlockSize)
        throw UsageError("send: the text is more than " + std::to_string(CAsyncSerialPort::kBlockSize) +
                         " bytes on the line");

    CCliConsole console(ctx);
    console.Open();
    const std::optional<size_t> written = SendTerminalText(console, text, hex, encoder);
    if (!written)
        return kExitPort;
    // "bytes" means bytes on the line, not bytes in a queue the close could still lose.
    WaitForSend(console.SharedPort(), SendStage::Sent);
    CReport r;
    r.Add("bytes", static_cast<uint64_t>(*written));
    ctx.out.Print(r);
    return kExitDone;
}

int RunMonitor(CommandContext& ctx)
{
    const auto secondsText = ctx.args.TakeOption("seconds");
    // Without --seconds it runs until interrupted.
    const uint64_t limitMs = secondsText
                                 ? static_cast<uint64_t>(ParseDecimal(*secondsText, "--seconds", 0, kMaxMonitorSeconds)) * 1000
                                 : std::numeric_limits<uint64_t>::max();
    ctx.args.ExpectEnd();

    CMonitorObserver observer(!ctx.out.Json());
    CCliConsole console(ctx);
    console.SharedPort().AddObserver(&observer);
    const CInterruptCatcher catcher;
    console.Open();
    const uint64_t start = platform::MonotonicMs();
    while (!CInterruptCatcher::Interrupted() && console.SharedPort().IsOpen() && observer.Error().empty()) {
        if (platform::MonotonicMs() - start >= limitMs)
            break;
        PumpMessages(kMonitorTickMs);
    }
    console.SharedPort().Close();
    if (const std::string error = observer.Error(); !error.empty()) {
        platform::WriteText(stderr, error + '\n');
        return kExitPort;
    }
    if (ctx.out.Json()) {
        std::string hexText = observer.Hex();
        if (!hexText.empty())
            hexText.pop_back();  // single blanks between bytes, none after the last
        CReport r;
        r.Add("hex", hexText);
        r.Add("bytes", static_cast<uint64_t>(observer.Bytes()));
        ctx.out.Print(r);
    }
    return kExitDone;
}

}  // namespace cli
