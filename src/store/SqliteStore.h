// The embedded store: one SQLite file in WAL mode, a transaction a record, its schema
// brought up to date by numbered migrations when it is opened.
#pragma once

#include <string>

#include "ResultStore.h"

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

private:
    class CStatement;

    void Execute(const char* sql);
    void Migrate();
    void LoadStationId();
    [[noreturn]] void Fail(const std::string& what) const;

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::string m_stationId;
};
