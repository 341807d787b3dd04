// Runs morvenctl as a process in a working folder of the test's own, with a bounded wait,
// and hands back its exit code, stdout and stderr.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"

struct CtlResult {
    int exitCode = -1;  // -1: did not exit in time (killed) or died of a signal
    std::string out;
    std::string err;
};

// One morvenctl process while it runs.
class CtlProcess {
public:
    CtlProcess(int pid, std::string outPath, std::string errPath)
        : m_pid(pid), m_outPath(std::move(outPath)), m_errPath(std::move(errPath))
    {
    }
    ~CtlProcess();
    CtlProcess(const CtlProcess&) = delete;
    CtlProcess& operator=(const CtlProcess&) = delete;

    // Waits for the exit, killing the process when it outlives `timeoutMs`.
    CtlResult Wait(int timeoutMs);
    // Polls (bounded) until the process holds `path` open.
    bool WaitUntilOpen(const std::string& path, int timeoutMs) const;
    void Signal(int signal) const;
    // Polls (bounded) until stdout holds `text`.
    bool WaitForOutput(const std::string& text, int timeoutMs) const;

private:
    int m_pid = -1;
    std::string m_outPath;
    std::string m_errPath;
};

class CtlRunner {
public:
    // `env` entries replace or add to the test's own environment.
    CtlRunner(std::string workDir, std::map<std::string, std::string> env);

    CtlResult Run(const std::vector<std::string>& args, int timeoutMs = 120000) const;
    // stdout goes to `stdoutPath` (an existing file or device, e.g. /dev/full) when one is given.
    std::unique_ptr<CtlProcess> Start(const std::vector<std::string>& args, const std::string& stdoutPath = {}) const;
    const std::string& WorkDir() const { return m_workDir; }

private:
    std::string m_workDir;
    std::map<std::string, std::string> m_env;
};
