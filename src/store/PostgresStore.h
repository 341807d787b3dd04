// A line's shared store on a PostgreSQL server, reached through libpq. Stations write their
// own SQLite store first; what the server has not yet seen goes to it in one transaction
// that also moves the station's delivery mark, so nothing arrives twice and nothing is lost
// while the server is away.
#pragma once

#include <string>

#include "StoreChanges.h"

struct pg_conn;

class CPostgresLink {
public:
    // Connects and brings the schema up to date; StoreError when the server cannot be reached.
    explicit CPostgresLink(const std::string& url);
    ~CPostgresLink();
    CPostgresLink(const CPostgresLink&) = delete;
    CPostgresLink& operator=(const CPostgresLink&) = delete;

    // The sequence number of the station's last change the server holds (0: none).
    int64_t Delivered(const std::string& station);
    void Deliver(const std::string& station, const StoreChanges& changes);
    std::vector<ResultRow> Query(const ResultQuery& query);
    // False once the connection broke; the link is then of no further use.
    bool Healthy() const;

private:
    class CResult;

    CResult Execute(const std::string& sql, const std::vector<std::string>& params = {});
    void Migrate();

    std::string m_url;
    pg_conn* m_conn = nullptr;
};
