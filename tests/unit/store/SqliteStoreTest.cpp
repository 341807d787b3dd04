/*
 * Exercises the result store on real SQLite files in a temporary folder. Records go in as run,
 * camera and step, each insert needing the id returned by the one before, and come back as rows
 * from Query. The other tests cover files and URLs that must be refused with StoreError.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "store/SqliteStore.h"
#include "support/TempFolder.h"

namespace {

TEST(SqliteStore, NewFileIsMigratedAndKeepsItsStationIdWhenOpenedAgain)
{
    TempFolder folder;
    const std::string path = folder.File("a/b/results.sqlite");
    std::string id;
    {
        // The inner scope destroys this store before the path is opened again, so the later checks
        // read what reached the file.
        CSqliteStore store(path);
        EXPECT_EQ(store.SchemaVersion(), 1);
        id = store.StationId();
        const int64_t run = store.BeginRun({"r", "{}", RecipeHash("{}"), "op", "2027-01-01T00:00:00.000Z"});
        const int64_t camera = store.BeginCamera(run, {"COM5", "/dev/pts/9", "SN1"});
        store.AddStep(camera, {0, "params", R"({"curve_valid":1})", "[]", "", "pass", "2027-01-01T00:00:01.000Z",
                               "2027-01-01T00:00:02.000Z"});
    }
    CSqliteStore again(path);
    EXPECT_EQ(again.StationId(), id);
    const std::vector<ResultRow> rows = again.Query({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "SN1");
    EXPECT_EQ(rows[0].stepRecord.values, R"({"curve_valid":1})");
    EXPECT_TRUE(again.Query({.label = "SN2", .since = {}, .run = {}}).empty());
    // The step's times are 01.000 and 02.000. A since of 01.001 already excludes it, so the later
    // time does not keep a row in.
    EXPECT_TRUE(again.Query({.label = {}, .since = "2027-01-01T00:00:01.001", .run = {}}).empty());
}

TEST(SqliteStore, FileOfANewerSchemaIsRefusedAndLeftAlone)
{
    TempFolder folder;
    const std::string path = folder.File("results.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // user_version is an integer SQLite keeps in the database header for the application; 99 lies
    // above the schema version 1 checked earlier.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        CSqliteStore store(path);
        FAIL() << "opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
    // Read back through plain SQLite, so the store cannot influence the answer: 99 must have
    // survived the refusal.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), 99);
    // The statement goes first, since sqlite3_close refuses a connection with unfinalized
    // statements.
    sqlite3_finalize(version);
    sqlite3_close(db);
}

TEST(SqliteStore, UnknownUrlIsRefused) { EXPECT_THROW(OpenResultStore("mysql://host/db"), StoreError); }

}  // namespace
