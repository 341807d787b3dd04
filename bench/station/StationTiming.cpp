// The station on many camsims at once: the per-camera time of a recipe with 1, 4, 16 and 64
// cameras beside one camera alone in the same run, and what the results store costs a step
// result (SQLite on its own, and a line's PostgreSQL server behind it) beside a step's own time.
//
//     bench_station [MAX_CAMERAS] [ROUNDS]     (defaults 64 and 3; medians over the rounds)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ChildCommand.h"
#include "store/LineStore.h"
#include "store/SqliteStore.h"
#include "support/CamSimProcess.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Above the numbers of the system's own serial, USB and ACM devices.
constexpr int kFirstCom = 120;

constexpr const char* kRecipe = R"({"name": "bench", "steps": [
  {"step": "params", "expect": {"curve_valid": 1}},
  {"step": "calibrate-offset", "args": {"min": -3, "max": 3, "near": true, "far": true, "write": true}},
  {"step": "offset read"}, {"step": "limits"}]})";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct StationTimes {
    double perCamera = 0;  // median over the cameras of the recipe's time on each
    double step = 0;       // median time of one "params" step
};

// One station run on `cameras` camsims; the per-camera recipe times from its JSON lines.
StationTimes RunStation(int cameras, const std::string& data)
{
    TempFolder work("bench-station");
    const std::string ports = work.Make("ports");
    WriteBytes(work.File("recipe.json"), kRecipe);
    std::vector<std::unique_ptr<CamSimProcess>> sims;
    std::string list;
    for (int k = 0; k < cameras; ++k) {
        // camsim picks its own numbers from COM200 up, which holds 57: 64 need numbers given.
        sims.push_back(std::make_unique<CamSimProcess>(
            std::vector<std::string>{"--near-offset", "1", "--com", std::to_string(kFirstCom + k)}, ports));
        list += (list.empty() ? "COM" : ",COM") + std::to_string(sims.back()->ComNumber());
    }
    setenv("MORVEN_PORT_DIR", ports.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const platform::ChildOutcome outcome =
        platform::RunChildCommand({MORVENCTL_PATH, "station", "--recipe", work.File("recipe.json"), "--ports", list});
    if (outcome.exitCode != 0) {
        std::fprintf(stderr, "station with %d cameras: exit %d\n%s\n", cameras, outcome.exitCode, outcome.err.c_str());
        std::exit(1);
    }
    std::map<std::string, double> perPort;
    std::vector<double> steps;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json result = nlohmann::json::parse(line);
        perPort[result["port"]] += result["seconds"].get<double>();
        if (result["step"] == "params")
            steps.push_back(result["seconds"].get<double>());
    }
    std::vector<double> times;
    for (const auto& [port, seconds] : perPort)
        times.push_back(seconds);
    return {Median(times), Median(steps)};
}

StepRecord SomeStep(int k)
{
    return {k,
            "params",
            R"({"baud":9600,"curve_valid":1,"curve_length":1001})",
            "[]",
            "",
            "pass",
            "2027-01-01T00:00:00.000Z",
            "2027-01-01T00:00:00.150Z"};
}

// The caller's cost of one step result, median over `count` of them.
double StoreCost(IResultStore& store, int count)
{
    const int64_t run = store.BeginRun({"bench", kRecipe, RecipeHash(kRecipe), "bench", "2027-01-01T00:00:00.000Z"});
    const int64_t camera = store.BeginCamera(run, {"COM200", "/dev/pts/0", "SN"});
    std::vector<double> costs;
    for (int k = 0; k < count; ++k) {
        const auto start = Clock::now();
        store.AddStep(camera, SomeStep(k));
        costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(costs);
}

}  // namespace

int main(int argc, char** argv)
{
    const int maxCameras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    TempFolder data("bench-station-data");

    std::printf("cameras  per-camera recipe (s)  alone (s)  ratio\n");
    std::vector<double> stepTimes;
    for (int cameras = 1; cameras <= maxCameras; cameras *= 4) {
        // One camera alone and the N cameras, in turn, so that both see the same machine.
        std::vector<double> alone, many;
        for (int r = 0; r < rounds; ++r) {
            const StationTimes one = RunStation(1, data.Path());
            alone.push_back(one.perCamera);
            stepTimes.push_back(one.step);
            many.push_back(cameras == 1 ? one.perCamera : RunStation(cameras, data.Path()).perCamera);
        }
        std::printf("%7d  %21.3f  %9.3f  %5.3f\n", cameras, Median(many), Median(alone), Median(many) / Median(alone));
        std::fflush(stdout);
    }

    const double step = Median(stepTimes) * 1000;
    constexpr int kRecords = 200;
    {
        CSqliteStore store(data.File("cost.sqlite"));
        const double cost = StoreCost(store, kRecords);
        std::printf("store per step result: SQLite %.3f ms beside a params step of %.1f ms (%.2f%%)\n", cost, step,
                    100 * cost / step);
    }
    if (PostgresServer::Available()) {
        PostgresServer server;
        const auto start = Clock::now();
        double cost = 0;
        {
            CLineStore store(server.Url(), data.File("line.sqlite"));
            cost = StoreCost(store, kRecords);
        }  // the store's end waits for its last delivery
        const double delivered = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRecords;
        std::printf("store per step result: PostgreSQL line store %.3f ms to the caller (%.2f%% of the step), "
                    "%.3f ms each until the server had all %d\n",
                    cost, 100 * cost / step, delivered, kRecords);
    }
    return 0;
}
