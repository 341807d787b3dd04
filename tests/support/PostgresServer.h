// A PostgreSQL server of the test's own from the system's packages: a fresh cluster in a
// temporary folder, reached on a Unix socket only (no TCP). initdb refuses root, so under
// root the server runs as nobody in a folder that nobody owns.
#pragma once

#include <string>
#include <vector>

#include "support/TempFolder.h"

class PostgresServer {
public:
    // Whether the server's programs are installed; a test without them is skipped.
    static bool Available();

    // Makes the cluster and starts the server; throws std::runtime_error with its log.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    void Start();
    // A fast shutdown, waited for: clients' connections are cut.
    void Stop();
    // The libpq URL of the server's database.
    std::string Url() const;

private:
    void Run(const std::vector<std::string>& argv, const char* what) const;

    TempFolder m_temp{"pg-test"};
    std::string m_data;
    std::string m_socket;
    std::string m_logs;
    bool m_running = false;
};
