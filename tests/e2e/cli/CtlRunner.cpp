/*
 * Forks and execs morvenctl with stdin from /dev/null and its output going to files, which are
 * read back after the child has been reaped. Start prepares arguments, environment and files, then
 * hands the pid to a CtlProcess; Run is Start followed by Wait. Wait ends the use of a CtlProcess:
 * it clears the pid and unlinks the files, so Signal, WaitUntilOpen and WaitForOutput belong
 * before it.
 */
#include "CtlRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef MORVENCTL_PATH
#error "MORVENCTL_PATH must name the morvenctl binary"
#endif

extern char** environ;

CtlRunner::CtlRunner(std::string workDir, std::map<std::string, std::string> env)
    : m_workDir(std::move(workDir)), m_env(std::move(env))
{
}

CtlResult CtlRunner::Run(const std::vector<std::string>& args, int timeoutMs) const
{
    return Start(args)->Wait(timeoutMs);
}

std::unique_ptr<CtlProcess> CtlRunner::Start(const std::vector<std::string>& args, const std::string& stdoutPath) const
{
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<std::string> argStrings = {MORVENCTL_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    // Variables that m_env sets are left out here; otherwise the child would get two entries of
    // one name.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!m_env.count(name))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : m_env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Shared by all runners, so children running at once in one folder write to different files.
    static int runCount = 0;
    const std::string stem = m_workDir + "/.ctl-run-" + std::to_string(++runCount);
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    // A given path is opened without O_CREAT, so a missing one makes Start throw.
    const int outFd = stdoutPath.empty() ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                                         : ::open(stdoutPath.c_str(), O_WRONLY | O_CLOEXEC);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int inFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (outFd < 0 || errFd < 0 || inFd < 0)
        throw std::runtime_error(std::string("cannot create the output files: ") + std::strerror(errno));

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The copies made by dup2 lack O_CLOEXEC, so 0, 1 and 2 survive execve while the opened
        // descriptors close. Relative file arguments resolve in m_workDir because of the chdir.
        if (::chdir(m_workDir.c_str()) != 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    ::close(inFd);
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    return std::make_unique<CtlProcess>(pid, outPath, errPath);
}

CtlProcess::~CtlProcess()
{
    // A zero timeout kills a child that still runs and reaps it, so a test leaving early on a
    // failed ASSERT leaves no process behind.
    if (m_pid > 0)
        Wait(0);
}

CtlResult CtlProcess::Wait(int timeoutMs)
{
    CtlResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Asked before the deadline is checked, so a child that has already ended keeps its exit
        // code even with a timeout of 0.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            // Marks the kill, so exitCode keeps its -1.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    if (status != -1 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = ReadBytes(m_outPath);
    result.err = ReadBytes(m_errPath);
    ::unlink(m_outPath.c_str());
    ::unlink(m_errPath.c_str());
    return result;
}

bool CtlProcess::WaitUntilOpen(const std::string& path, int timeoutMs) const
{
    namespace fs = std::filesystem;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string fdDir = "/proc/" + std::to_string(m_pid) + "/fd";
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // A descriptor may close between the listing and read_symlink; linkError then skips that
        // entry alone. The links hold resolved paths, so `path` must not itself go through a
        // symlink.
        for (fs::directory_iterator it(fdDir, error), end; !error && it != end; it.increment(error)) {
            std::error_code linkError;
            if (fs::read_symlink(it->path(), linkError) == path)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool CtlProcess::WaitForOutput(const std::string& text, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ReadBytes(m_outPath).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void CtlProcess::Signal(int signal) const
{
    // After Wait the pid is -1, and kill(-1) would signal every process the user may signal.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}
