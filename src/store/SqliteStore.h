// The embedded store: one SQLite file in WAL mode, a transaction a record, its schema
// brought up to date by numbered migrations when it is opened.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "ResultStore.h"
#include "StoreChanges.h"

struct sqlite3;
struct sqlite3_stmt;

class CSqliteStore final : public IResultStore {
public:
    // Creates the file (and its folder) when missing.
    explicit CSqliteStore(const std::string& path);
    ~CSqliteStore() override;
    CSqliteStore(const CSqliteStore&) = delete;
    CSqliteStore& operator=(const CSqliteStore&) = delete;

    std::string StationId() const override { return m_stationId; }
    int64_t BeginRun(const RunRecord& run) override;
    int64_t BeginCamera(int64_t run, const CameraRecord& camera) override;
    void AddStep(int64_t camera, const StepRecord& step) override;
    void EndCamera(int64_t camera, const std::string& verdict) override;
    void EndRun(int64_t run, const std::string& end) override;
    std::vector<ResultRow> Query(const ResultQuery& query) override;

    // The schema version the file is at.
    int SchemaVersion();
    // Every record whose latest change came after `seq`; lastSeq is the store's latest of all.
    StoreChanges ChangesSince(int64_t seq);

private:
    class CStatement;

    void Execute(const char* sql);
    // Runs `body` with the next sequence number in one transaction of its own.
    int64_t Write(const std::function<int64_t(int64_t)>& body);
    void Migrate();
    void LoadStationId();
    [[noreturn]] void Fail(const std::string& what) const;

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::string m_stationId;
    std::mutex m_transactionLock;  // one transaction at a time on the one connection
};
