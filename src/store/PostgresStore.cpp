/*
 * Keeps the records of many stations in one PostgreSQL database, with one libpq connection per
 * object. The constructor connects and migrates, so the other methods can count on the tables
 * being there. They send their SQL through Execute, which turns a refusal into a StoreError.
 * Deliver compares each change's sequence number with the station's mark in `deliveries` and
 * writes only the newer ones.
 */
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <iterator>

namespace {

// As the SQLite store's migrations, numbered by position. Rows are keyed by the station's id
// and their local id there; the references between tables use those keys too.
const char* const kMigrations[] = {
    R"(CREATE TABLE station_runs (
         station TEXT NOT NULL, id BIGINT NOT NULL, seq BIGINT NOT NULL, recipe_name TEXT NOT NULL,
         recipe TEXT NOT NULL, recipe_hash TEXT NOT NULL, operator TEXT NOT NULL, started TEXT NOT NULL,
         ended TEXT NOT NULL, PRIMARY KEY (station, id));
       CREATE TABLE camera_results (
         station TEXT NOT NULL, id BIGINT NOT NULL, seq BIGINT NOT NULL, run BIGINT NOT NULL, port TEXT NOT NULL,
         device TEXT NOT NULL, label TEXT NOT NULL, verdict TEXT NOT NULL, PRIMARY KEY (station, id));
       CREATE TABLE step_results (
         station TEXT NOT NULL, id BIGINT NOT NULL, seq BIGINT NOT NULL, camera BIGINT NOT NULL,
         step_index INTEGER NOT NULL, step TEXT NOT NULL, "values" TEXT NOT NULL, failures TEXT NOT NULL,
         message TEXT NOT NULL, verdict TEXT NOT NULL, started TEXT NOT NULL, ended TEXT NOT NULL,
         PRIMARY KEY (station, id));
       CREATE TABLE deliveries (station TEXT PRIMARY KEY, seq BIGINT NOT NULL);
       CREATE INDEX camera_results_label ON camera_results(label);
       CREATE INDEX step_results_started ON step_results(started);)",
};
// The array's length is the version: with one entry it is 1. New entries go at the end, since a
// server already migrated runs only what lies past its own number.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

}  // namespace

class CPostgresLink::CResult {
public:
    explicit CResult(PGresult* result) : m_result(result) {}
    // Takes the result over and leaves null behind, which PQclear accepts, so one PGresult is
    // freed once.
    CResult(CResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    ~CResult() { PQclear(m_result); }

    bool Ok() const
    {
        const ExecStatusType status = PQresultStatus(m_result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(m_result); }
    std::string Text(int row, int column) const { return PQgetvalue(m_result, row, column); }
    // Results arrive as text. std::stoll throws on an empty value, so the columns read this way
    // are NOT NULL or wrapped in coalesce.
    int64_t Number(int row, int column) const { return std::stoll(Text(row, column)); }

private:
    PGresult* m_result;
};

CPostgresLink::CPostgresLink(const std::string& url) : m_url(url)
{
    // A server that does not answer is given a bounded time; the URL's own setting wins.
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"5", url.c_str(), nullptr};
    // The last argument, 1, lets dbname hold a whole connection URL. Later entries override
    // earlier ones, so connect_timeout has to stand before it.
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the message along with the connection.
        const std::string why = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StoreError("results store: cannot reach the server: " + why);
    }
    // The server's notices ("already exists, skipping") are no message for the user.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    try {
        Migrate();
    } catch (...) {
        PQfinish(m_conn);
        throw;
    }
}

CPostgresLink::~CPostgresLink() { PQfinish(m_conn); }

// Looks at libpq's own state without asking the server, so a broken connection shows only after a
// command on it has failed.
bool CPostgresLink::Healthy() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

CPostgresLink::CResult CPostgresLink::Execute(const std::string& sql, const std::vector<std::string>& params)
{
    std::vector<const char*> values;
    for (const std::string& p : params)
        values.push_back(p.c_str());
    // Without parameters the simple protocol, which takes a migration's several statements.
    CResult result(params.empty() ? PQexec(m_conn, sql.c_str())
                                  : PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                                 values.data(), nullptr, nullptr, 0));
    if (!result.Ok())
        throw StoreError(std::string("results store: the server refused: ") + PQerrorMessage(m_conn));
    return result;
}

void CPostgresLink::Migrate()
{
    // The lock makes stations that start together migrate one after the other.
    Execute("BEGIN");
    try {
        // Held until COMMIT or ROLLBACK. The version is read after it, so a station that waited
        // here sees the schema its predecessor made and runs no migration twice.
        Execute("SELECT pg_advisory_xact_lock(7125001)");
        Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        CResult version = Execute("SELECT coalesce(max(version), 0) FROM schema_version");
        const int from = static_cast<int>(version.Number(0, 0));
        if (from > kSchemaVersion)
            throw StoreError("results store: the server's schema " + std::to_string(from) + " is of a newer version");
        // From 0 with one migration, entry 0 runs and 1 is stored; from 1 the loop does nothing
        // and the version table is left alone.
        for (int v = from; v < kSchemaVersion; ++v)
            Execute(kMigrations[v]);
        if (from != kSchemaVersion) {
            Execute("DELETE FROM schema_version");
            Execute("INSERT INTO schema_version VALUES ($1)", {std::to_string(kSchemaVersion)});
        }
        Execute("COMMIT");
    } catch (...) {
        // Not sent through Execute: a throw here, say on a lost connection, would replace the
        // error being handled.
        PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

int64_t CPostgresLink::Delivered(const std::string& station)
{
    CResult mark = Execute("SELECT seq FROM deliveries WHERE station = $1", {station});
    // Sequence numbers start at 1, so 0 makes ChangesSince return everything.
    return mark.Rows() ? mark.Number(0, 0) : 0;
}

void CPostgresLink::Deliver(const std::string& station, const StoreChanges& changes)
{
    const auto n = [](int64_t v) { return std::to_string(v); };
    Execute("BEGIN");
    try {
        // The mark is read under a row lock: two deliveries of one station never interleave.
        Execute("INSERT INTO deliveries VALUES ($1, 0) ON CONFLICT DO NOTHING", {station});
        // FOR UPDATE can only lock a row that exists, hence the insert of a 0 mark before it.
        CResult mark = Execute("SELECT seq FROM deliveries WHERE station = $1 FOR UPDATE", {station});
        const int64_t delivered = mark.Number(0, 0);
        for (const RunChange& r : changes.runs) {
            // The changes may have been gathered against an older mark. With 39, 40 and 42 at hand
            // and a mark of 40, another link has already sent the first two and only 42 is
            // written.
            if (r.seq <= delivered)
                continue;
            // A run may come twice, once after it begins and again, with a higher number, after it
            // ends. Only its end can have changed, so the conflict branch leaves the descriptive
            // columns alone.
            Execute(R"(INSERT INTO station_runs VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)
                       ON CONFLICT (station, id) DO UPDATE SET seq = EXCLUDED.seq, ended = EXCLUDED.ended)",
                    {station, n(r.id), n(r.seq), r.run.recipeName, r.run.recipe, r.run.recipeHash, r.run.operatorName,
                     r.run.start, r.end});
        }
        for (const CameraChange& c : changes.cameras) {
            if (c.seq <= delivered)
                continue;
            Execute(R"(INSERT INTO camera_results VALUES ($1, $2, $3, $4, $5, $6, $7, $8)
                       ON CONFLICT (station, id) DO UPDATE SET seq = EXCLUDED.seq, verdict = EXCLUDED.verdict)",
                    {station, n(c.id), n(c.seq), n(c.run), c.camera.port, c.camera.device, c.camera.label, c.verdict});
        }
        for (const StepChange& s : changes.steps) {
            if (s.seq <= delivered)
                continue;
            const StepRecord& r = s.step;
            // A step is not changed once it is written, so a row already there needs nothing.
            Execute(R"(INSERT INTO step_results VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)
                       ON CONFLICT (station, id) DO NOTHING)",
                    {station, n(s.id), n(s.seq), n(s.camera), n(r.stepIndex), r.step, r.values, r.failures, r.message,
                     r.verdict, r.start, r.end});
        }
        // Moves the mark forwards only: a delivery that gathered up to 40 must not pull back one
        // that already reached 42.
        if (changes.lastSeq > delivered)
            Execute("UPDATE deliveries SET seq = $2 WHERE station = $1", {station, n(changes.lastSeq)});
        Execute("COMMIT");
    } catch (...) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

std::vector<ResultRow> CPostgresLink::Query(const ResultQuery& query)
{
    // The inner joins leave out runs and cameras that have no steps. WHERE TRUE lets each filter
    // below be added as another AND. Columns are read by position, so this list and the row code
    // must change together.
    std::string sql = R"(SELECT r.id, r.station, r.recipe_name, r.recipe_hash, r.operator, r.started, r.ended,
        c.id, c.port, c.device, c.label, c.verdict, s.step_index, s.step, s."values", s.failures, s.message,
        s.verdict, s.started, s.ended, r.recipe
        FROM step_results s JOIN camera_results c ON s.station = c.station AND s.camera = c.id
        JOIN station_runs r ON c.station = r.station AND c.run = r.id WHERE TRUE)";
    std::vector<std::string> params;
    if (query.label) {
        // The placeholder takes its number from the parameters so far: with only since and run
        // given, since is $1 and run is $2.
        params.push_back(*query.label);
        sql += " AND c.label = $" + std::to_string(params.size());
    }
    if (query.since) {
        params.push_back(*query.since);
        sql += " AND s.started >= $" + std::to_string(params.size());
    }
    if (query.run) {
        params.push_back(std::to_string(*query.run));
        sql += " AND r.id = $" + std::to_string(params.size()) + "::bigint";
    }
    // Run ids count per station, so the start time puts the runs of different stations in one
    // order; station and id settle ties.
    sql += " ORDER BY r.started, r.station, r.id, c.id, s.id";
    CResult result = Execute(sql, params);
    std::vector<ResultRow> rows;
    for (int k = 0; k < result.Rows(); ++k) {
        ResultRow row;
        row.run = result.Number(k, 0);
        row.station = result.Text(k, 1);
        row.recipeName = result.Text(k, 2);
        row.recipeHash = result.Text(k, 3);
        row.operatorName = result.Text(k, 4);
        row.runStart = result.Text(k, 5);
        row.runEnd = result.Text(k, 6);
        row.camera = result.Number(k, 7);
        row.port = result.Text(k, 8);
        row.device = result.Text(k, 9);
        row.label = result.Text(k, 10);
        row.cameraVerdict = result.Text(k, 11);
        StepRecord& s = row.stepRecord;
        s.stepIndex = static_cast<int>(result.Number(k, 12));
        s.step = result.Text(k, 13);
        s.values = result.Text(k, 14);
        s.failures = result.Text(k, 15);
        s.message = result.Text(k, 16);
        s.verdict = result.Text(k, 17);
        s.start = result.Text(k, 18);
        s.end = result.Text(k, 19);
        row.recipe = result.Text(k, 20);
        rows.push_back(std::move(row));
    }
    return rows;
}
