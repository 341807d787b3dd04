/*
 * Keeps the station's records in an SQLite file and numbers each change, so that a reader can ask
 * for what is newer than a number it knows. The constructor opens the file, sets up the
 * connection, migrates the schema and loads the station's id, in that order. The recording methods
 * pass a body to Write, which runs it in one transaction with the next sequence number;
 * ChangesSince takes the same lock to read a consistent snapshot. CStatement prepares, binds,
 * steps and finalizes the statements that carry values, and failures come out as StoreError.
 */
#include "SqliteStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <unistd.h>

namespace {

// Each record carries the sequence number of its latest change, so a shared store can be
// sent exactly what it has not seen, in order.
// Each entry takes the schema from the version before it to its own number (its index + 1).
// Records carry the station's id beside their own number, so a line's shared store can take
// them from many stations and recognise one it already has.
const char* const kMigrations[] = {
    R"(CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
       INSERT INTO meta (key, value) VALUES ('seq', 0);
       CREATE TABLE station_runs (
         id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, station TEXT NOT NULL, recipe_name TEXT NOT NULL, recipe TEXT NOT NULL,
         recipe_hash TEXT NOT NULL, operator TEXT NOT NULL, started TEXT NOT NULL, ended TEXT);
       CREATE TABLE camera_results (
         id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, run INTEGER NOT NULL REFERENCES station_runs(id), port TEXT NOT NULL,
         device TEXT NOT NULL, label TEXT NOT NULL, verdict TEXT);
       CREATE TABLE step_results (
         id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, camera INTEGER NOT NULL REFERENCES camera_results(id),
         step_index INTEGER NOT NULL, step TEXT NOT NULL, "values" TEXT NOT NULL, failures TEXT NOT NULL,
         message TEXT NOT NULL, verdict TEXT NOT NULL, started TEXT NOT NULL, ended TEXT NOT NULL);
       CREATE INDEX camera_results_label ON camera_results(label);
       CREATE INDEX step_results_started ON step_results(started);
       CREATE INDEX station_runs_seq ON station_runs(seq);
       CREATE INDEX camera_results_seq ON camera_results(seq);
       CREATE INDEX step_results_seq ON step_results(seq);)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// The host's name and a random part made once per file, so two stores on one host (or a
// store made anew) never reuse each other's numbers.
std::string NewStationId()
{
    // Zeroed and filled to at most one byte short of its size, so a cut-off name still ends in a
    // null.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        std::snprintf(host, sizeof host, "station");
    std::random_device random;
    char suffix[16];
    // Padded to eight digits: host cam3 and the value 0x1a2b give "cam3-00001a2b".
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return std::string(host) + "-" + suffix;
}

}  // namespace

// One prepared statement, finalized at the end of its scope. It refers to the store for its
// connection and error messages, so it must not outlive it; SQLite also refuses to close a
// connection that still has statements.
class CSqliteStore::CStatement {
public:
    CStatement(const CSqliteStore& store, const char* sql) : m_store(store)
    {
        if (sqlite3_prepare_v2(store.m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            store.Fail("cannot prepare a statement");
    }
    ~CStatement() { sqlite3_finalize(m_statement); }

    CStatement& Bind(const std::string& text)
    {
        // SQLite's parameters count from 1, so m_bound is raised before use. SQLITE_TRANSIENT
        // makes SQLite copy the text, so the argument may be a temporary.
        Check(sqlite3_bind_text(m_statement, ++m_bound, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    CStatement& Bind(int64_t number)
    {
        Check(sqlite3_bind_int64(m_statement, ++m_bound, number));
        return *this;
    }
    template <class T>
    CStatement& Bind(const std::optional<T>& value)
    {
        // The overload for the plain value does the counting here; an absent value still takes up
        // its position, as NULL.
        if (value)
            return Bind(*value);
        Check(sqlite3_bind_null(m_statement, ++m_bound));
        return *this;
    }
    // True while a row is there.
    bool Step()
    {
        // A plain INSERT or UPDATE runs to its end in one call and gives false; a SELECT gives
        // true for each row and false after the last.
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            m_store.Fail("cannot write");
        return false;
    }
    std::string Text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? text : "";
    }
    int64_t Number(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    void Check(int code) const
    {
        if (code != SQLITE_OK)
            m_store.Fail("cannot bind a value");
    }

    const CSqliteStore& m_store;
    sqlite3_stmt* m_statement = nullptr;
    int m_bound = 0;
};

CSqliteStore::CSqliteStore(const std::string& path) : m_path(path)
{
    // The error is not looked at: if the folder could not be made, opening the file fails and
    // reports it.
    std::error_code error;
    const std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    try {
        // SQLite usually sets m_db even when opening fails, and Fail reads the message from it.
        // FULLMUTEX lets several threads share the connection.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            Fail("cannot open");
        // Another process (a second station on the file, `results`) may hold the lock a moment.
        sqlite3_busy_timeout(m_db, 10000);
        // In WAL mode readers and the writer do not block each other. The busy timeout is set
        // first because this statement may already meet a lock.
        Execute("PRAGMA journal_mode=WAL");
        // FULL: a step result that was reported survives a power cut too, not only a crash.
        Execute("PRAGMA synchronous=FULL");
        // Applies to this connection only and is ignored inside a transaction, so it is set on
        // every open and before Migrate begins one. With it, a camera of an unknown run is
        // refused.
        Execute("PRAGMA foreign_keys=ON");
        Migrate();
        LoadStationId();
    } catch (...) {
        // No destructor runs for a constructor that throws.
        sqlite3_close(m_db);
        throw;
    }
}

CSqliteStore::~CSqliteStore() { sqlite3_close(m_db); }

void CSqliteStore::Fail(const std::string& what) const
{
    // sqlite3_errmsg describes the latest failed call, so Fail must come before the connection is
    // used again.
    throw StoreError("results store " + m_path + ": " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
}

void CSqliteStore::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "";
        sqlite3_free(message);
        throw StoreError("results store " + m_path + ": " + text);
    }
}

int CSqliteStore::SchemaVersion()
{
    CStatement version(*this, "PRAGMA user_version");
    version.Step();
    return static_cast<int>(version.Number(0));
}

void CSqliteStore::Migrate()
{
    // Immediate: two processes opening a new file at once migrate it one after the other.
    Execute("BEGIN IMMEDIATE");
    try {
        // Read after the lock is taken, so a process that waited sees the version the other one
        // left.
        const int from = SchemaVersion();
        if (from > kSchemaVersion)
            throw StoreError("results store " + m_path + ": made by a newer version (schema " + std::to_string(from) +
                             ")");
        for (int v = from; v < kSchemaVersion; ++v)
            Execute(kMigrations[v]);
        if (from != kSchemaVersion)
            Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
        Execute("COMMIT");
    } catch (...) {
        // The result is ignored and nothing is thrown, so the first error is the one that reaches
        // the caller.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void CSqliteStore::LoadStationId()
{
    // A fresh id is made at every open but kept only the first time: the primary key on `key`
    // makes later inserts do nothing. Reading back gives the stored id, also when another process
    // put it there.
    CStatement insert(*this, "INSERT OR IGNORE INTO meta (key, value) VALUES ('station', ?)");
    insert.Bind(NewStationId()).Step();
    CStatement select(*this, "SELECT value FROM meta WHERE key = 'station'");
    select.Step();
    m_stationId = select.Text(0);
}

int64_t CSqliteStore::BeginRun(const RunRecord& run)
{
    // `ended` stays NULL until EndRun. The id returned is that of the connection's latest insert;
    // Write's lock keeps other writers on this store from inserting in between.
    return Write([&](int64_t seq) {
        CStatement insert(*this, "INSERT INTO station_runs (seq, station, recipe_name, recipe, recipe_hash, operator, "
                                 "started) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // clang-format off
        insert.Bind(seq).Bind(m_stationId).Bind(run.recipeName).Bind(run.recipe).Bind(run.recipeHash)
            .Bind(run.operatorName).Bind(run.start).Step();
        // clang-format on
        return sqlite3_last_insert_rowid(m_db);
    });
}

int64_t CSqliteStore::BeginCamera(int64_t run, const CameraRecord& camera)
{
    return Write([&](int64_t seq) {
        CStatement insert(*this, "INSERT INTO camera_results (seq, run, port, device, label) VALUES (?, ?, ?, ?, ?)");
        insert.Bind(seq).Bind(run).Bind(camera.port).Bind(camera.device).Bind(camera.label).Step();
        return sqlite3_last_insert_rowid(m_db);
    });
}

void CSqliteStore::AddStep(int64_t camera, const StepRecord& step)
{
    Write([&](int64_t seq) {
        CStatement insert(*this,
                          R"(INSERT INTO step_results (seq, camera, step_index, step, "values", failures, message,
                                    verdict, started, ended) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
        // clang-format off
        insert.Bind(seq).Bind(camera).Bind(step.stepIndex).Bind(step.step).Bind(step.values).Bind(step.failures)
            .Bind(step.message).Bind(step.verdict).Bind(step.start).Bind(step.end).Step();
        // clang-format on
        return int64_t(0);
    });
}

void CSqliteStore::EndCamera(int64_t camera, const std::string& verdict)
{
    // Giving the row the new number makes ChangesSince report it again. A camera begun as 2 and
    // ended as 4 is sent once more to a server whose mark is 3.
    Write([&](int64_t seq) {
        CStatement update(*this, "UPDATE camera_results SET verdict = ?, seq = ? WHERE id = ?");
        update.Bind(verdict).Bind(seq).Bind(camera).Step();
        return int64_t(0);
    });
}

void CSqliteStore::EndRun(int64_t run, const std::string& end)
{
    Write([&](int64_t seq) {
        CStatement update(*this, "UPDATE station_runs SET ended = ?, seq = ? WHERE id = ?");
        update.Bind(end).Bind(seq).Bind(run).Step();
        return int64_t(0);
    });
}

int64_t CSqliteStore::Write(const std::function<int64_t(int64_t)>& body)
{
    // A connection holds one transaction at a time, so threads take turns here. The body must not
    // begin one itself.
    const std::lock_guard lock(m_transactionLock);
    Execute("BEGIN IMMEDIATE");
    try {
        int64_t seq = 0;
        {
            // Counted inside the transaction, so a rollback takes the number back too. The block
            // finalizes this statement before COMMIT, which SQLite refuses while a writing
            // statement is still open; this one is stepped to its row but not to its end.
            CStatement next(*this, "UPDATE meta SET value = value + 1 WHERE key = 'seq' RETURNING value");
            next.Step();
            seq = next.Number(0);
        }
        const int64_t result = body(seq);
        Execute("COMMIT");
        return result;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

StoreChanges CSqliteStore::ChangesSince(int64_t seq)
{
    StoreChanges changes;
    const std::lock_guard lock(m_transactionLock);
    // One read transaction: the three tables as of one moment.
    Execute("BEGIN");
    try {
        // Each record comes once, with its latest state and number, however often it changed. A
        // missing end becomes an empty string, since the server's column is NOT NULL.
        CStatement runs(*this,
                        "SELECT id, seq, recipe_name, recipe, recipe_hash, operator, started, coalesce(ended, '') "
                        "FROM station_runs WHERE seq > ? ORDER BY seq");
        runs.Bind(seq);
        while (runs.Step()) {
            // The inner braces fill RunRecord in the order its fields are declared, so the
            // selected columns must follow that order.
            changes.runs.push_back({runs.Number(0),
                                    runs.Number(1),
                                    {runs.Text(2), runs.Text(3), runs.Text(4), runs.Text(5), runs.Text(6)},
                                    runs.Text(7)});
        }
        CStatement cameras(*this, "SELECT id, seq, run, port, device, label, coalesce(verdict, '') FROM camera_results "
                                  "WHERE seq > ? ORDER BY seq");
        cameras.Bind(seq);
        while (cameras.Step()) {
            changes.cameras.push_back({cameras.Number(0),
                                       cameras.Number(1),
                                       cameras.Number(2),
                                       {cameras.Text(3), cameras.Text(4), cameras.Text(5)},
                                       cameras.Text(6)});
        }
        CStatement steps(*this,
                         R"(SELECT id, seq, camera, step_index, step, "values", failures, message, verdict, started,
                                   ended FROM step_results WHERE seq > ? ORDER BY seq)");
        steps.Bind(seq);
        while (steps.Step()) {
            changes.steps.push_back({steps.Number(0),
                                     steps.Number(1),
                                     steps.Number(2),
                                     {static_cast<int>(steps.Number(3)), steps.Text(4), steps.Text(5), steps.Text(6),
                                      steps.Text(7), steps.Text(8), steps.Text(9), steps.Text(10)}});
        }
        // Read in the same transaction as the rows. Taken later, it could count a change another
        // process had just committed that is not in the lists, and the server's mark would pass
        // over it.
        CStatement last(*this, "SELECT value FROM meta WHERE key = 'seq'");
        last.Step();
        changes.lastSeq = last.Number(0);
        Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return changes;
}

std::vector<ResultRow> CSqliteStore::Query(const ResultQuery& query)
{
    // Each numbered parameter appears twice but is bound once. A NULL makes its condition true for
    // every row: with only a label given, ?2 and ?3 filter nothing.
    CStatement select(*this, R"(SELECT r.id, r.station, r.recipe_name, r.recipe_hash, r.operator, r.started,
        coalesce(r.ended, ''), c.id, c.port, c.device, c.label, coalesce(c.verdict, ''), s.step_index, s.step,
        s."values", s.failures, s.message, s.verdict, s.started, s.ended, r.recipe
        FROM step_results s JOIN camera_results c ON s.camera = c.id JOIN station_runs r ON c.run = r.id
        WHERE (?1 IS NULL OR c.label = ?1) AND (?2 IS NULL OR s.started >= ?2) AND (?3 IS NULL OR r.id = ?3)
        ORDER BY r.id, c.id, s.id)");
    select.Bind(query.label).Bind(query.since).Bind(query.run);
    std::vector<ResultRow> rows;
    while (select.Step()) {
        ResultRow row;
        row.run = select.Number(0);
        row.station = select.Text(1);
        row.recipeName = select.Text(2);
        row.recipeHash = select.Text(3);
        row.operatorName = select.Text(4);
        row.runStart = select.Text(5);
        row.runEnd = select.Text(6);
        row.camera = select.Number(7);
        row.port = select.Text(8);
        row.device = select.Text(9);
        row.label = select.Text(10);
        row.cameraVerdict = select.Text(11);
        StepRecord& s = row.stepRecord;
        s.stepIndex = static_cast<int>(select.Number(12));
        s.step = select.Text(13);
        s.values = select.Text(14);
        s.failures = select.Text(15);
        s.message = select.Text(16);
        s.verdict = select.Text(17);
        s.start = select.Text(18);
        s.end = select.Text(19);
        row.recipe = select.Text(20);
        rows.push_back(std::move(row));
    }
    return rows;
}
