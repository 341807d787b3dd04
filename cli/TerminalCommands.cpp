// The code download page's two halves: the DSP boot stream download and the raw terminal
// (send, and a monitor of what arrives).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>

#include "CliConsole.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Progress.h"
#include "jobs/DownloadJob.h"
#include "jobs/HexText.h"
#include "jobs/SendWait.h"
#include "jobs/TerminalSend.h"
#include "platform/ConsoleText.h"
#include "platform/MessagePump.h"
#include "platform/Tick.h"
#include "serial/RuntimeException.h"

namespace cli {
namespace {

// Prints what the port receives as the terminal's hex text as it comes, and keeps only the
// count: a run of any length holds no more than one block. In plain mode a line per block;
// with --json the one object's "hex" string is written as the bytes come, so it never has to
// be held whole. Called on the port's worker thread.
class CMonitorObserver final : public ISerialPortObserver {
public:
    explicit CMonitorObserver(bool json) : m_json(json) {}

    void OnError(CAsyncSerialPort*, const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_error = text;
    }
    void OnReceive(CAsyncSerialPort*, const uint8_t* data, size_t length) override
    {
        std::lock_guard lock(m_mutex);
        if (length == 0)
            return;
        m_text.clear();
        if (m_json)
            m_text = m_bytes == 0 ? kJsonStart : " ";  // single blanks between bytes, none after the last
        AppendHexText(m_text, data, length);
        if (m_json)
            m_text.pop_back();
        else
            m_text += '\n';
        m_bytes += length;
        WriteStdout(m_text);
    }

    // The --json object's end, once the port has closed.
    void FinishJson() const
    {
        std::lock_guard lock(m_mutex);
        WriteStdout((m_bytes == 0 ? std::string(kJsonStart) : std::string()) +
                    "\", \"bytes\": " + std::to_string(m_bytes) + "}\n");
    }
    std::string Error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    // The object's keys as CJsonWriter writes them.
    static constexpr const char* kJsonStart = "{\"hex\": \"";

    const bool m_json;
    mutable std::mutex m_mutex;
    std::string m_text;  // one block's text, its room reused
    uint64_t m_bytes = 0;
    std::string m_error;
};

// The page reads "5AA5" as 5A 05; typed on a command line every token is one byte of one or
// two digits, single blanks between them.
void CheckHexTokens(std::string_view text)
{
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view token = text.substr(start, end - start);
        if (token.empty() || token.size() > 2 || HexDigitValue(token[0]) < 0 || HexDigitValue(token.back()) < 0)
            throw UsageError("send: HEX token '" + std::string(token) +
                             "' is not one or two hexadecimal digits (single blanks between bytes, as in 5A A5)");
        if (end == text.size())
            return;
        start = end + 1;
    }
}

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
        if (CDownloadJob::ReadLoaderFile(path).empty())
            throw UsageError("download: " + path + " is empty");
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
                      [&](int position) { progress.SetPosition(position); }, &CInterruptCatcher::Interrupted,
                      ctx.Failures()});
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
    if (hex)
        CheckHexTokens(text);
    if (TerminalSendBytes(text, hex, encoder).size() > CAsyncSerialPort::kBlockSize)
        throw UsageError("send: the text is more than " + std::to_string(CAsyncSerialPort::kBlockSize) +
                         " bytes on the line");

    CCliConsole console(ctx);
    console.Open();
    const std::optional<size_t> written = SendTerminalText(console, text, hex, encoder, ctx.Failures());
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
    const uint64_t limitMs =
        secondsText ? static_cast<uint64_t>(ParseDecimal(*secondsText, "--seconds", 0, kMaxMonitorSeconds)) * 1000
                    : std::numeric_limits<uint64_t>::max();
    ctx.args.ExpectEnd();

    CMonitorObserver observer(ctx.out.Json());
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
    // What came before a failure has been shown: the object is closed either way.
    if (ctx.out.Json())
        observer.FinishJson();
    if (const std::string error = observer.Error(); !error.empty()) {
        platform::WriteText(stderr, error + '\n');
        return kExitPort;
    }
    return kExitDone;
}

}  // namespace cli
