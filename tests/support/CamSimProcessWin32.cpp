// camsim under Wine: the Linux camsim on a pty, started through Wine's way of running a Unix
// program (CreateProcess on an ELF file) by a small shell script that waits for its announce
// line, links the pty as a Wine COM port (dosdevices/comN, N from 100 up) and removes the
// link when camsim ends. The port goes into SERIALCOMM for the console's open, and alone into
// a key of the current user for the console's list, so no other port of the machine is
// offered to a test. Needs MORVEN_CAMSIM (the camsim binary) and WINEPREFIX, Unix paths.
#include "support/CamSimProcess.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/Win32Text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Windows keeps the serial ports of the machine here, with the device as the value's name and the
// COM name as its data.
constexpr wchar_t kSerialComm[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// An empty variable counts as unset.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        throw std::runtime_error(std::string(name) + " must be set to run camsim under Wine");
    return value;
}

// The Unix path Wine maps a Windows path to.
std::string UnixPath(const std::string& windowsPath)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because only Wine's kernel32 has this function; linking to it would
    // keep the program from loading elsewhere.
    const auto toUnix =
        reinterpret_cast<ToUnix>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name"));
    if (!toUnix)
        throw std::runtime_error("camsim runs only under Wine");
    char* path = toUnix(platform::Widen(windowsPath).c_str());
    if (!path)
        throw std::runtime_error("no Unix path for " + windowsPath);
    // Copied first, because the buffer belongs to the process heap and is released on the next
    // line.
    std::string result = path;
    ::HeapFree(::GetProcessHeap(), 0, path);
    return result;
}

// Makes one shell word. Between single quotes only the quote itself is special, so it is written
// as a closing quote, an escaped quote and an opening quote: it's becomes 'it'\''s'.
std::string Quoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Starts a Unix command line (Windows quoting) and lets it run: Wine gives no handle to wait on.
void RunUnix(const std::string& commandLine)
{
    // CreateProcessW may write into its command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = platform::Widen(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + commandLine + ": error " + std::to_string(::GetLastError()));
    // Success means only that the program was started. Its outcome has to come back through files,
    // as the start script does.
    if (process.hProcess)
        ::CloseHandle(process.hProcess);
    if (process.hThread)
        ::CloseHandle(process.hThread);
}

// Waits until the file has content; a file that exists but is still empty does not count.
bool WaitForFile(const std::string& path, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ReadBytes(path).empty()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Adds or removes one port entry and creates the key if it is missing. The value's name holds the
// COM number, so several camsims can share SERIALCOMM without overwriting each other.
void SetPortValue(HKEY root, const std::wstring& key, int comNumber, bool present)
{
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open the registry key " + platform::Narrow(key));
    const std::wstring name = L"\\Device\\MorvenSim" + std::to_wstring(comNumber);
    const std::wstring port = L"COM" + std::to_wstring(comNumber);
    // The size is in bytes and includes the terminating zero: "COM100" is 7 characters of 2 bytes,
    // so 14.
    if (present)
        ::RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                         static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
    else
        ::RegDeleteValueW(handle, name.c_str());
    ::RegCloseKey(handle);
}

// One key for each COM number, so that two camsims at the same time each have a list holding just
// their own port.
std::wstring UserKey(int comNumber) { return L"Software\\MorvenTests\\camsim-COM" + std::to_wstring(comNumber); }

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
        // Ends a camsim whose process id is already known. The link needs no step here, since the
        // script removes it when camsim ends.
        Stop();
        throw;
    }
}

CamSimProcess::~CamSimProcess() { Stop(); }

void CamSimProcess::Start(const std::vector<std::string>& extraArgs, int startTimeoutMs)
{
    // Both variables are read before anything is started, so a missing one leaves nothing to clear
    // up.
    const std::string camsim = Env("MORVEN_CAMSIM");
    const std::string dosdevices = Env("WINEPREFIX") + "/dosdevices";
    const std::string folder = UnixPath(m_temp.Path());
    std::string command =
        Quoted(camsim) + " --port-dir " + Quoted(UnixPath(m_portDir)) + " --log " + Quoted(UnixPath(m_logPath));
    for (const std::string& arg : extraArgs)
        command += " " + Quoted(arg);
    // The number follows outside the quotes, so the shell can still fill in $n.
    const std::string links = Quoted(dosdevices) + "/com";
    // The script and this class talk through files in the temporary folder: pid, out, com and
    // status. The last two are written under another name and then renamed, so a reader never sees
    // half a number. The link is removed before status appears, so the COM number is free again
    // once Stop() has seen that file.
    std::ostringstream script;
    // The script waits up to 400 times 0.05 s, so 20 s, for output, and less if camsim dies. The
    // fourth word is the pty. ln -s fails on a name that exists, so trying 100, 101 and so on
    // claims a free number even with other camsims starting. Without a pty, n stays 100 and com is
    // still written, so Start() learns of the failure without using up its time.
    script << "cd " << Quoted(folder) << "\n"
           << command << " >out 2>camsim.stderr </dev/null &\n"
           << "p=$!\necho $p >pid\n"
           << "i=0\nwhile [ ! -s out ] && kill -0 $p 2>/dev/null && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
           << "pty=$(cut -d' ' -f4 out)\nn=100\n"
           << "if [ -n \"$pty\" ]; then while [ $n -lt 200 ] && ! ln -s \"$pty\" " << links
           << "$n 2>/dev/null; do n=$((n+1)); done; fi\n"
           << "echo $n >com.part && mv com.part com\n"
           << "wait $p\necho $? >status.part\nrm -f " << links << "$n\nmv status.part status\n";
    WriteBytes(m_temp.File("camsim.sh"), script.str());
    // Z: is the drive on which Wine shows the Unix root folder.
    RunUnix("Z:\\bin\\sh " + UnixPath(m_temp.File("camsim.sh")));

    if (!WaitForFile(m_temp.File("com"), startTimeoutMs))
        throw std::runtime_error("camsim did not announce its port in time: " + StderrText());
    // The script writes pid before com, so the file is complete by now.
    m_pid = std::atoi(ReadBytes(m_temp.File("pid")).c_str());
    const int number = std::atoi(ReadBytes(m_temp.File("com")).c_str());
    std::istringstream words(ReadBytes(m_temp.File("out")));
    std::string tag, com, link;
    // The link in camsim's own line is read only to get past it; the port used here is the one in
    // dosdevices.
    words >> tag >> com >> link >> m_devicePath;
    if (tag != "camsim:" || m_devicePath.empty())
        throw std::runtime_error("camsim did not start: " + StderrText());
    // The script tries 100 to 199, so 200 means that each of them was taken.
    if (number >= 200)
        throw std::runtime_error("no free Wine COM port for camsim in " + dosdevices);
    // Set only after the checks. Stop() clears the registry only for a number above 0, so a start
    // that failed earlier leaves the entries alone.
    m_comNumber = number;
    m_linkPath = dosdevices + "/com" + std::to_string(number);
    SetPortValue(HKEY_LOCAL_MACHINE, kSerialComm, m_comNumber, true);
    SetPortValue(HKEY_CURRENT_USER, UserKey(m_comNumber), m_comNumber, true);
}

platform::PortDirectory CamSimProcess::Ports() const
{
    // This form takes a registry key in place of folders, and the key lists this camsim's port
    // alone.
    return platform::PortDirectory(platform::Narrow(UserKey(m_comNumber)));
}

bool CamSimProcess::WaitForLog(const std::string& substring, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (LogText().find(substring) != std::string::npos)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string CamSimProcess::LogText() const { return ReadBytes(m_logPath); }

std::string CamSimProcess::StderrText() const { return ReadBytes(m_stderrPath); }

void CamSimProcess::Kill()
{
    // m_pid is a Unix process id, which the Windows calls do not know, so the signal goes through
    // the Unix kill program.
    if (m_pid > 0)
        RunUnix("Z:\\bin\\kill -KILL " + std::to_string(m_pid));
}

int CamSimProcess::Stop()
{
    // 0 is refused as well, because kill takes 0 to mean the whole process group.
    if (m_pid <= 0)
        return -1;
    const std::string status = m_temp.File("status");
    // A status that is already there means that camsim has ended, and its process id may belong to
    // another process by now.
    if (ReadBytes(status).empty())
        RunUnix("Z:\\bin\\kill -TERM " + std::to_string(m_pid));
    // After 10 s without a status the process is killed, and the script gets 5 s more to remove
    // the link and write the status.
    if (!WaitForFile(status, 10000)) {
        Kill();
        WaitForFile(status, 5000);
    }
    m_pid = -1;
    if (m_comNumber > 0) {
        SetPortValue(HKEY_LOCAL_MACHINE, kSerialComm, m_comNumber, false);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, UserKey(m_comNumber).c_str());
    }
    // The shell's status: an exit code, or 128 and the signal; as a wait status.
    const int code = std::atoi(ReadBytes(status).c_str());
    // Gives the same form as waitpid() on Linux: a shell status of 143 is 128 + 15 and becomes 15,
    // ended by SIGTERM, while exit code 2 becomes 512.
    return code > 128 ? code - 128 : code << 8;
}
