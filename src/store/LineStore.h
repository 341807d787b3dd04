// The store of a station on a line: every record goes to the station's own SQLite store
// first (so a server that is away loses nothing), and a thread of its own sends what the
// line's PostgreSQL server has not yet seen, now or when it is back.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "SqliteStore.h"

class CPostgresLink;

class CLineStore final : public IResultStore {
public:
    CLineStore(const std::string& url, const std::string& localPath);
    // Makes one last delivery attempt; what is still not sent waits in the local store.
    ~CLineStore() override;

    std::string StationId() const override { return m_local.StationId(); }
    int64_t BeginRun(const RunRecord& run) override;
    int64_t BeginCamera(int64_t run, const CameraRecord& camera) override;
    void AddStep(int64_t camera, const StepRecord& step) override;
    void EndCamera(int64_t camera, const std::string& verdict) override;
    void EndRun(int64_t run, const std::string& end) override;
    // The whole line's results, from the server, once this station's own have been sent.
    std::vector<ResultRow> Query(const ResultQuery& query) override;

private:
    void Wake();
    // Sends everything the server has not yet seen; StoreError when it cannot.
    void DeliverOn(CPostgresLink& link);
    void Forward();

    std::string m_url;
    CSqliteStore m_local;
    std::mutex m_lock;  // the delivery itself, and what the thread waits on
    std::condition_variable m_wake;
    bool m_pending = true;
    bool m_stop = false;
    std::thread m_thread;
};
