// The station's results store: station runs, each camera's result and each step's, kept for
// traceability. One interface over the engines; OpenResultStore picks one by its URL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A store that cannot be opened, read or written; the text says which and why.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Times are UTC, ISO 8601 with milliseconds ("2027-01-01T15:20:00.123Z"), so text order is
// time order and a date alone is a valid --since.
struct RunRecord {
    std::string recipeName;
    std::string recipe;      // the recipe's text as read
    std::string recipeHash;  // RecipeHash(recipe)
    std::string operatorName;
    std::string start;
};

struct CameraRecord {
    std::string port;
    std::string device;
    std::string label;
};

struct StepRecord {
    int stepIndex = 0;
    std::string step;
    std::string values;    // the command's JSON object
    std::string failures;  // JSON array of the expected keys not met
    std::string message;
    std::string verdict;
    std::string start;
    std::string end;
};

struct ResultQuery {
    std::optional<std::string> label;
    std::optional<std::string> since;  // steps that started at or after
    std::optional<int64_t> run;
};

// One step result with its camera and run, as `results` lists them.
struct ResultRow {
    int64_t run = 0;
    std::string station;
    std::string recipeName;
    std::string recipeHash;
    std::string recipe;
    std::string operatorName;
    std::string runStart;
    std::string runEnd;
    int64_t camera = 0;
    std::string port;
    std::string device;
    std::string label;
    std::string cameraVerdict;
    StepRecord stepRecord;
};

class IResultStore {
public:
    virtual ~IResultStore() = default;
    // The station's own id, the same in every record it makes.
    virtual std::string StationId() const = 0;
    // Each call is one transaction: once it returns, what it wrote survives a crash.
    virtual int64_t BeginRun(const RunRecord& run) = 0;
    virtual int64_t BeginCamera(int64_t run, const CameraRecord& camera) = 0;
    virtual void AddStep(int64_t camera, const StepRecord& step) = 0;
    virtual void EndCamera(int64_t camera, const std::string& verdict) = 0;
    virtual void EndRun(int64_t run, const std::string& end) = 0;
    // In run, camera and step order.
    virtual std::vector<ResultRow> Query(const ResultQuery& query) = 0;
};

// "" is the default SQLite file; a path or sqlite:PATH a SQLite file of one's choosing; a
// postgresql:// URL the line's server, through the default SQLite file.
std::unique_ptr<IResultStore> OpenResultStore(const std::string& url);
// $XDG_DATA_HOME/Morven/results.sqlite, else ~/.local/share/Morven/results.sqlite.
std::string DefaultStorePath();
// A stable 64-bit FNV-1a of the recipe's text, as 16 hex digits.
std::string RecipeHash(const std::string& text);
