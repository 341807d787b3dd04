// Starts camsim for a test in a port folder of its own and stops it again (SIGTERM, wait).
// Gives the port it announced and reads its log while it runs. Under Wine it is the Linux
// camsim, on a Wine COM port (CamSimProcessWin32.cpp).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/PortDirectory.h"
#include "support/TempFolder.h"

class CamSimProcess {
public:
    // Starts camsim with `extraArgs` and waits (bounded) for its announce line; throws
    // std::runtime_error with camsim's own error text when it does not start. An empty
    // portDir gives a fresh temporary folder that is removed afterwards.
    explicit CamSimProcess(std::vector<std::string> extraArgs = {}, std::string portDir = {},
                           int startTimeoutMs = 10000);
    ~CamSimProcess();
    CamSimProcess(const CamSimProcess&) = delete;
    CamSimProcess& operator=(const CamSimProcess&) = delete;

    int ComNumber() const { return m_comNumber; }
    const std::string& LinkPath() const { return m_linkPath; }
    const std::string& DevicePath() const { return m_devicePath; }
    const std::string& PortDir() const { return m_portDir; }
    const std::string& LogPath() const { return m_logPath; }
    pid_t Pid() const { return m_pid; }
    // A port list that holds camsim's port alone, for the console under test.
    platform::PortDirectory Ports() const;

    // Polls the log until it holds `substring` or the time is up.
    bool WaitForLog(const std::string& substring, int timeoutMs) const;
    std::string LogText() const;
    // What camsim wrote to stderr (usage and start-up errors; the log goes to LogPath()).
    std::string StderrText() const;

    // SIGTERM, then waits (SIGKILL after 10 s). Returns the wait status; -1 when already stopped.
    int Stop();
    // SIGKILL, no wait: the camera unplugged, its link left behind.
    void Kill();

private:
    void Start(const std::vector<std::string>& extraArgs, int startTimeoutMs);
    void RemoveLink();

    TempFolder m_temp{"camsim-test"};
    std::string m_portDir;
    bool m_ownPortDir = false;
    std::string m_logPath;
    std::string m_stderrPath;
    std::string m_linkPath;
    std::string m_devicePath;
    int m_comNumber = 0;
    pid_t m_pid = -1;
    int m_stdout = -1;
};
