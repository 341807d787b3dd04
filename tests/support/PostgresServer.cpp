/*
 * Builds a throwaway PostgreSQL cluster and drives it through initdb and pg_ctl, each run in a
 * ChildProcess and waited for. The constructor makes the folders, initialises the cluster and
 * starts the server; Stop and Start may then alternate on the same data, with m_running telling
 * whether a stop is due. Run keeps each program's output in a file under m_logs and puts it into
 * the exception when the program fails.
 */
#include "support/PostgresServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// Debian keeps the server's programs under the major version's folder.
std::string ProgramFolder()
{
    // With the error code a missing folder gives an empty loop, hence an empty result and
    // Available() false.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/initdb", error) && std::filesystem::exists(bin + "/pg_ctl", error))
            return bin;
    }
    return {};
}

}  // namespace

bool PostgresServer::Available() { return !ProgramFolder().empty(); }

PostgresServer::PostgresServer()
{
    if (!Available())
        throw std::runtime_error("PostgreSQL's server programs are not installed");
    // The server's user must reach its folders; nobody else may write there.
    ::chmod(m_temp.Path().c_str(), 0755);
    m_data = m_temp.Path() + "/data";
    m_socket = m_temp.Path() + "/socket";
    m_logs = m_temp.Path() + "/logs";
    for (const std::string& folder : {m_data, m_socket, m_logs}) {
        ::mkdir(folder.c_str(), 0700);
        // Under root the child drops to nobody before it opens its log, so m_logs needs that owner
        // as much as the data does.
        if (::geteuid() == 0 && ::chown(folder.c_str(), kNobodyUid, kNobodyGid) != 0)
            throw std::runtime_error("cannot give " + folder + " to nobody");
    }
    const std::string bin = ProgramFolder();
    Run({bin + "/initdb", "-D", m_data, "-U", "postgres", "--auth=trust", "--no-locale", "-E", "UTF8", "--no-sync"},
        "initdb");
    Start();
}

PostgresServer::~PostgresServer()
{
    try {
        Stop();
    } catch (const std::exception&) {
        // The folder goes anyway; a server left behind has lost its files.
    }
}

void PostgresServer::Run(const std::vector<std::string>& argv, const char* what) const
{
    const std::string log = m_logs + "/" + what + ".out";
    // The child's freopen would write out a copy of what the parent has not flushed yet.
    std::fflush(nullptr);
    ChildProcess child(
        [&] {
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr))
                return 126;
            ::execv(args[0], args.data());
            return 127;
        },
        ::geteuid() == 0 ? ChildProcess::As::Nobody : ChildProcess::As::Self);
    const auto code = child.Wait(std::chrono::seconds(120));
    // An empty optional also differs from 0, so a timeout or a death by signal throws like a
    // failing exit code.
    if (code != 0)
        throw std::runtime_error(std::string(what) + " failed: " + ReadBytes(log) + ReadBytes(m_logs + "/server.log"));
}

void PostgresServer::Start()
{
    Run({ProgramFolder() + "/pg_ctl", "-D", m_data, "-l", m_logs + "/server.log", "-w", "-t", "60", "-o",
         "-c listen_addresses='' -k " + m_socket + " -c fsync=off", "start"},
        "pg_ctl-start");
    m_running = true;
}

void PostgresServer::Stop()
{
    if (!m_running)
        return;
    // Cleared first, so that a failed stop is not tried again by the destructor.
    m_running = false;
    Run({ProgramFolder() + "/pg_ctl", "-D", m_data, "-m", "fast", "-w", "-t", "60", "stop"}, "pg_ctl-stop");
}

// libpq takes a host that begins with a slash as the folder of a Unix socket.
std::string PostgresServer::Url() const { return "postgresql:///postgres?host=" + m_socket + "&user=postgres"; }
