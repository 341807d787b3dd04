/*
 * Runs the camsim binary as a child process and turns its first line of output into a port that a
 * test can open. The constructor chooses the paths, then Start() spawns the child and reads that
 * line from a pipe. Log and error output go to files in the temporary folder, which are read
 * afresh on each call, so they can be followed while the child runs. m_pid tells whether there is
 * a child to wait for: it is -1 before the start and after Stop(). Stop() comes before
 * RemoveLink(), so the child has ended before its link is looked at.
 */
#include "support/CamSimProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef CAMSIM_PATH
#error "CAMSIM_PATH must name the camsim binary"
#endif

// POSIX leaves this declaration to the program. It hands the test's environment on to the child.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

CamSimProcess::CamSimProcess(std::vector<std::string> extraArgs, std::string portDir, int startTimeoutMs)
{
    m_ownPortDir = portDir.empty();
    m_portDir = m_ownPortDir ? m_temp.File("ports") : portDir;
    m_logPath = m_temp.File("camsim.log");
    m_stderrPath = m_temp.File("camsim.stderr");
    try {
        Start(extraArgs, startTimeoutMs);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the child and the link have to be
        // cleared away here.
        Stop();
        RemoveLink();
        throw;
    }
}

CamSimProcess::~CamSimProcess()
{
    Stop();
    RemoveLink();
}

void CamSimProcess::Start(const std::vector<std::string>& extraArgs, int startTimeoutMs)
{
    std::vector<std::string> args = {CAMSIM_PATH, "--port-dir", m_portDir, "--log", m_logPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of child processes; the copy that adddup2 makes as stdout
    // does not carry the flag. If another child held the write end, the read below would not see
    // the end of file when camsim dies.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    m_stdout = pipeFds[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = ::posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    }

    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(startTimeoutMs);
    // One read may bring only part of the line, so pieces are collected until the line end. The
    // time left is worked out anew each round, so the limit covers the whole wait.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{m_stdout, POLLIN, 0};
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0)
            throw std::runtime_error("camsim did not announce its port in time: " + StderrText());
        char buffer[512];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        // Zero bytes means that the child closed its output, normally because it ended; its error
        // text gives the reason.
        if (n <= 0)
            throw std::runtime_error("camsim did not start: " + StderrText());
        line.append(buffer, static_cast<size_t>(n));
    }
    line.erase(line.find('\n'));

    std::istringstream words(line);
    std::string tag, com;
    // Four words are expected: "camsim: COM7 <link> <device>" gives link and device as they stand
    // and the number 7. With fewer words the device path stays empty, which the check below
    // catches.
    words >> tag >> com >> m_linkPath >> m_devicePath;
    if (tag != "camsim:" || com.rfind("COM", 0) != 0 || m_devicePath.empty())
        throw std::runtime_error("unexpected announce line from camsim: " + line);
    m_comNumber = std::stoi(com.substr(3));
}

platform::PortDirectory CamSimProcess::Ports() const
{
    // The same empty folder stands in for the other two places, so the machine's own ports do not
    // get into the list.
    const std::string empty = m_temp.Make("empty");
    return platform::PortDirectory(empty, empty, m_portDir);
}

void CamSimProcess::Kill()
{
    // The check matters because kill() with -1 would signal every process it may reach. m_pid
    // stays set, so Stop() can still collect the dead child.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

bool CamSimProcess::WaitForLog(const std::string& substring, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The log is read before the clock, so even a timeout of 0 looks once.
        if (LogText().find(substring) != std::string::npos)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string CamSimProcess::LogText() const { return ReadBytes(m_logPath); }

std::string CamSimProcess::StderrText() const { return ReadBytes(m_stderrPath); }

int CamSimProcess::Stop()
{
    if (m_pid < 0)
        return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        // An error other than EINTR also ends the wait, as there is then no child left to wait
        // for.
        if (done == m_pid || (done < 0 && errno != EINTR))
            break;
        // SIGKILL cannot be ignored, so the wait that follows it may block.
        if (Clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    if (m_stdout >= 0) {
        ::close(m_stdout);
        m_stdout = -1;
    }
    return status;
}

void CamSimProcess::RemoveLink()
{
    // Our own port folder goes with the temporary folder; a caller's folder keeps its other entries.
    char target[4096] = {};
    // readlink() adds no terminating zero, so its length is used below. An empty path means that
    // no port was announced, and so there is no link to remove.
    const ssize_t n = m_linkPath.empty() ? -1 : ::readlink(m_linkPath.c_str(), target, sizeof target - 1);
    // The link is removed only while it still points to this camsim's device; another camsim may
    // have taken the name since.
    if (!m_ownPortDir && n > 0 && m_devicePath == std::string(target, static_cast<size_t>(n)))
        ::unlink(m_linkPath.c_str());
}
