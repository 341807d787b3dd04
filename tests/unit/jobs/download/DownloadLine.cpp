#include "DownloadLine.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Generous: under the sanitizers a pty still moves megabytes a second.
constexpr auto kArrivalLimit = std::chrono::seconds(20);
}  // namespace

bool PanelConsole::EnsurePortOpen()
{
    ++m_ensureCalls;
    if (!m_panelOpen) {
        platform::ShowMessage("请先打开串行口！");
        return false;
    }
    // A port that is already open keeps its current baud rate; the panel's settings apply only on
    // a fresh open.
    if (!m_port.IsOpen())
        m_port.Open(m_portNumber, {.baudRate = kPanelBaud});
    return true;
}

BootLoaderEnd::BootLoaderEnd(PtyPair& pty)
    : m_pty(pty),
      m_lineControl(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)),
      m_thread([this] { Run(); })
{
}

BootLoaderEnd::~BootLoaderEnd()
{
    // The thread is joined before the line restarts, or it could stop the line again afterwards.
    m_stop = true;
    m_thread.join();
    RestartLine();
    ::close(m_lineControl);
}

void BootLoaderEnd::RestartLine() { ::tcflow(m_lineControl, TCOON); }

void BootLoaderEnd::SetAnswer(Bytes answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

Bytes BootLoaderEnd::Received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

Bytes BootLoaderEnd::ReceivedAtLeast(size_t count)
{
    std::unique_lock lock(m_mutex);
    // On timeout the bytes so far are returned, so the caller's comparison fails and shows them.
    m_changed.wait_for(lock, kArrivalLimit, [&] { return m_received.size() >= count; });
    return m_received;
}

void BootLoaderEnd::Run()
{
    while (!m_stop) {
        pollfd p{m_pty.MasterFd(), POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
            continue;
        uint8_t buffer[4096];
        const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
        if (n <= 0)
            continue;
        Bytes answer;
        {
            std::lock_guard lock(m_mutex);
            m_received.insert(m_received.end(), buffer, buffer + n);
            // The first read uses up the answer, even an empty one. It is copied so that Send runs
            // without the lock.
            if (!m_answered) {
                m_answered = true;
                answer = m_answer;
            }
        }
        m_changed.notify_all();
        if (!answer.empty())
            m_pty.Send(answer);
        // Stopped only after the answer is sent, so the handshake can finish and the stall hits
        // the image.
        if (!answer.empty() && m_stopLine)
            ::tcflow(m_lineControl, TCOOFF);
    }
}

LinkedPty::LinkedPty(int portNumber)
{
    fs::create_symlink(m_pty.SlavePath(), m_portFolder.File("COM" + std::to_string(portNumber)));
    ::setenv("MORVEN_PORT_DIR", m_portFolder.Path().c_str(), 1);
}

LinkedPty::~LinkedPty() { ::unsetenv("MORVEN_PORT_DIR"); }

DownloadLine::DownloadLine()
{
    m_handle.Attach(&m_console, &m_port);
    platform::InstallPrompter(&m_prompter);
}

DownloadLine::~DownloadLine()
{
    platform::InstallPrompter(nullptr);
    m_port.Close();
}

void DownloadLine::OpenPanel()
{
    m_console.m_panelOpen = true;
    m_port.Open(kPortNumber, {.baudRate = PanelConsole::kPanelBaud});
}

TempFile::TempFile(size_t bytes)
{
    char name[] = "/tmp/morven-image-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    m_path = name;
    m_content.resize(bytes);
    // i * 7 alone repeats every 256 bytes, making all blocks equal; i / 4096 adds the block
    // number, so block 0 starts with 0 and block 1 with 1.
    for (size_t i = 0; i < bytes; ++i)
        m_content[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    std::ofstream(m_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(m_content.data()), static_cast<std::streamsize>(bytes));
}

TempFile::~TempFile() { std::remove(m_path.c_str()); }
