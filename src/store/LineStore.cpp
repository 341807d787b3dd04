/*
 * Writes each record to the local store first and then only raises a flag, so the calling thread
 * does not wait for the server. One background thread turns that flag into deliveries: it asks the
 * server how far this station has got and sends what the local store holds beyond that. A query
 * sends what is outstanding over a connection of its own before it reads.
 */
#include "LineStore.h"

#include <chrono>
#include <memory>

#include "PostgresStore.h"

namespace {

// How often an absent server is tried again.
constexpr auto kRetry = std::chrono::seconds(1);

}  // namespace

// The thread uses the other members as soon as it starts, so m_thread must stay the last member
// declared in the class.
CLineStore::CLineStore(const std::string& url, const std::string& localPath)
    : m_url(url), m_local(localPath), m_thread([this] { Forward(); })
{
}

CLineStore::~CLineStore()
{
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

int64_t CLineStore::BeginRun(const RunRecord& run)
{
    const int64_t id = m_local.BeginRun(run);
    Wake();
    return id;
}

int64_t CLineStore::BeginCamera(int64_t run, const CameraRecord& camera)
{
    const int64_t id = m_local.BeginCamera(run, camera);
    Wake();
    return id;
}

void CLineStore::AddStep(int64_t camera, const StepRecord& step)
{
    m_local.AddStep(camera, step);
    Wake();
}

void CLineStore::EndCamera(int64_t camera, const std::string& verdict)
{
    m_local.EndCamera(camera, verdict);
    Wake();
}

void CLineStore::EndRun(int64_t run, const std::string& end)
{
    m_local.EndRun(run, end);
    Wake();
}

void CLineStore::Wake()
{
    {
        const std::lock_guard lock(m_lock);
        m_pending = true;
    }
    m_wake.notify_all();
}

void CLineStore::DeliverOn(CPostgresLink& link)
{
    // The mark read here may be out of date by the time Deliver runs, which is why Deliver reads
    // it again under a lock.
    const std::string station = m_local.StationId();
    const StoreChanges changes = m_local.ChangesSince(link.Delivered(station));
    if (!changes.Empty())
        link.Deliver(station, changes);
}

void CLineStore::Forward()
{
    // One connection while the server answers; a new one after it went away.
    std::unique_ptr<CPostgresLink> link;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait_for(lock, kRetry, [this] { return m_pending || m_stop; });
        // Read before the delivery: a stop that arrives during it leads to one more pass, so the
        // last records are tried too.
        const bool last = m_stop;
        if (m_pending || last) {
            // Cleared before the lock is released, so a record written during the delivery sets it
            // again and is not missed.
            m_pending = false;
            lock.unlock();
            bool sent = false;
            try {
                if (!link || !link->Healthy())
                    link = std::make_unique<CPostgresLink>(m_url);
                DeliverOn(*link);
                sent = true;
            } catch (const StoreError&) {
                link.reset();
            }
            lock.lock();
            if (!sent)
                m_pending = true;
        }
        if (last)
            return;
    }
}

std::vector<ResultRow> CLineStore::Query(const ResultQuery& query)
{
    CPostgresLink link(m_url);
    DeliverOn(link);
    return link.Query(query);
}
